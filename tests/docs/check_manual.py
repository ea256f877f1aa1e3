#!/usr/bin/python3
"""Checks that the manual covers what the program says and does.

    check_manual.py SOURCE_DIR [TOOL]   check docs/manual.html against src/ and TOOL's help
    check_manual.py SOURCE_DIR --list   print the message texts found in src/

Every message box of the program must have its troubleshooting entry: an element
<dt class="msg"> whose text begins with the message's fixed text (a message joined from fixed
texts and names, such as "Could not copy '" + file + "' to Book '" + book + "'.", matches when
its fixed parts appear in the entry in their order, the first at its start). The texts are read
from the sources, so a message cannot change without its entry:

  - the first argument of every ui::MessageBox (and ui::MessageBoxWithDetail) call in src/:
    string literals in it, or, when it is a name, the literals the function assembles under
    that name before the call, or the literals of the function whose result it is;
  - calls of a file's own helpers that pass one of their parameters on as that argument
    (void Report(const std::string& text, ...) { ui::MessageBox(text, ...); });
  - constants named k...Message: texts the window shows that are made elsewhere (the preview
    player's).

Every command of sorvane-tool, as the built TOOL's help lists it with its synopsis, must have its
entry too: a <dt class="cmd"> that reads "sorvane-tool NAME SYNOPSIS" as the help does. And the manual must be self-contained:
no script, no style sheet, image or frame from elsewhere.
"""
import html.parser
import os
import re
import subprocess
import sys

SKIP_DIRS = {os.path.join("src", "ui")}  # the framework itself: it shows, it says nothing
KEEP_DIRS = {os.path.join("src", "ui", "qt")}  # the window says things of its own


# ---- reading C++ just well enough -------------------------------------------------------------

TOKEN = re.compile(r'''
    (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<string>(?:u8|u|U|L)?"(?:[^"\\\n]|\\.)*")
  | (?P<char>'(?:[^'\\\n]|\\.)+')
  | (?P<name>[A-Za-z_]\w*(?:::[A-Za-z_]\w*)*)
  | (?P<number>\d[\w.']*)
  | (?P<space>\s+)
  | (?P<op>::|->|\+=|==|!=|<=|>=|&&|\|\||.)
''', re.S | re.X)

ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "\\": "\\", '"': '"', "'": "'", "0": "\0",
           "a": "\a", "b": "\b", "f": "\f", "v": "\v", "?": "?"}


def unescape(literal):
    body = literal[literal.index('"') + 1:-1]
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            e = body[i + 1]
            if e == "x":
                m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
                out.append(chr(int(m.group(0), 16)))
                i += 2 + len(m.group(0))
                continue
            out.append(ESCAPES.get(e, e))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


class Tok:
    def __init__(self, kind, text, line):
        self.kind, self.text, self.line = kind, text, line

    def __repr__(self):
        return "%s:%r" % (self.kind, self.text)


def tokenize(source):
    toks, line = [], 1
    for m in TOKEN.finditer(source):
        kind = m.lastgroup
        if kind not in ("comment", "space"):
            # Adjacent string literals are one literal, as the compiler joins them.
            if kind == "string" and toks and toks[-1].kind == "string":
                toks[-1].text = toks[-1].text[:-1] + m.group(0)[m.group(0).index('"') + 1:]
            else:
                toks.append(Tok(kind, m.group(0), line))
        line += m.group(0).count("\n")
    return toks


def matching(toks, i):
    """Index of the bracket closing the one at toks[i]."""
    pairs = {"(": ")", "{": "}", "[": "]"}
    open_, close, depth = toks[i].text, pairs[toks[i].text], 0
    for j in range(i, len(toks)):
        if toks[j].text == open_:
            depth += 1
        elif toks[j].text == close:
            depth -= 1
            if depth == 0:
                return j
    return len(toks) - 1


def arguments(toks, open_index):
    """The argument token lists of the call whose "(" is at open_index."""
    close = matching(toks, open_index)
    args, current, depth = [], [], 0
    for t in toks[open_index + 1:close]:
        if t.text in "([{":
            depth += 1
        elif t.text in ")]}":
            depth -= 1
        if t.text == "," and depth == 0:
            args.append(current)
            current = []
        else:
            current.append(t)
    if current:
        args.append(current)
    return args


class Function:
    def __init__(self, name, params, body_start, body_end):
        self.name, self.params = name, params
        self.body_start, self.body_end = body_start, body_end


def functions(toks):
    """Function definitions: a name, a parameter list and a body."""
    found = []
    for i, t in enumerate(toks):
        if t.kind != "name" or i + 1 >= len(toks) or toks[i + 1].text != "(":
            continue
        close = matching(toks, i + 1)
        j = close + 1
        while j < len(toks) and toks[j].text in ("const", "noexcept", "override", "final"):
            j += 1
        if j < len(toks) and toks[j].text == "{" and t.text not in (
                "if", "for", "while", "switch", "catch", "return"):
            params = []
            for arg in arguments(toks, i + 1):
                names = [a.text for a in arg if a.kind == "name"]
                if names:
                    params.append(names[-1].split("::")[-1])
            found.append(Function(t.text.split("::")[-1], params, j, matching(toks, j)))
    return found


def enclosing(funcs, index):
    best = None
    for f in funcs:
        if f.body_start < index < f.body_end and (best is None or f.body_start > best.body_start):
            best = f
    return best


class Message:
    def __init__(self, fragments, anchored, where):
        self.fragments, self.anchored, self.where = fragments, anchored, where

    def text(self):
        return " ... ".join(self.fragments)


def fragments_of(tokens):
    return [unescape(t.text) for t in tokens if t.kind == "string"]


def constant_functions(all_files):
    """Functions anywhere in src/ whose results are made of k...Message constants, by name:
    their texts are checked where the constants are defined."""
    result = set()
    for path, toks, funcs in all_files:
        for f in funcs:
            body = toks[f.body_start:f.body_end]
            if any(t.text == "return" for t in body) and any(
                    re.fullmatch(r"(\w+::)*k\w*Message", t.text) for t in body):
                result.add(f.name.split("::")[-1])
    return result


def literal_functions(all_files):
    """Functions anywhere in src/ that return text made of literals, by name."""
    result = {}
    for path, toks, funcs in all_files:
        for f in funcs:
            body = toks[f.body_start:f.body_end]
            if any(t.text == "return" for t in body):
                lits = fragments_of(body)
                if lits:
                    result.setdefault(f.name, []).append(lits)
    return result


def resolve(arg, toks, funcs, call_index, returning, path):
    """The fixed texts of a message argument: (fragments, anchored) or None."""
    if not arg:
        return None
    if any(t.kind == "string" for t in arg):
        return fragments_of(arg), arg[0].kind == "string" or (
            len(arg) > 3 and arg[0].text.startswith("std::string") and arg[2].kind == "string")
    # A member of a result (problem->text) is read as the result itself.
    if (len(arg) == 3 and arg[0].kind == "name" and arg[1].text in (".", "->")
            and arg[2].kind == "name"):
        arg = arg[:1]
    if len(arg) == 1 and arg[0].kind == "name":
        name = arg[0].text
        f = enclosing(funcs, call_index)
        if f is None:
            return None
        # Assembled under that name in this function before the call.
        pieces, anchored, covered = [], None, False
        i = f.body_start
        while i < call_index:
            t = toks[i]
            if (t.text == name and i + 1 < len(toks) and toks[i + 1].text in ("=", "+=")
                    and (i == 0 or toks[i - 1].text not in (".", "->"))):
                j = i + 2
                while j < len(toks) and toks[j].text != ";":
                    if toks[j].text in "([{":
                        j = matching(toks, j)
                    j += 1
                rhs = toks[i + 2:j]
                if anchored is None:
                    anchored = bool(rhs) and rhs[0].kind == "string"
                pieces += fragments_of(rhs)
                if not fragments_of(rhs) and len(rhs) >= 2 and rhs[0].kind == "name" and \
                        rhs[1].text == "(":
                    for lits in returning.get(rhs[0].text.split("::")[-1].split(".")[-1], []):
                        pieces += lits
                # The result of an object's function that answers with k...Message texts.
                if (len(rhs) >= 4 and rhs[0].kind == "name" and rhs[1].text in (".", "->")
                        and rhs[2].kind == "name" and rhs[3].text == "("
                        and rhs[2].text in CONSTANT_FUNCTIONS):
                    covered = True
                i = j
            i += 1
        if pieces:
            return pieces, bool(anchored)
        if covered:
            return [], True
        return None
    if len(arg) >= 2 and arg[0].kind == "name" and arg[1].text == "(":
        options = returning.get(arg[0].text.split("::")[-1], [])
        if len(options) == 1:
            return options[0], True
    return None


CONSTANT_FUNCTIONS = set()


def source_files(root):
    for folder, dirs, files in os.walk(os.path.join(root, "src")):
        rel = os.path.relpath(folder, root)
        if rel in SKIP_DIRS and rel not in KEEP_DIRS:
            dirs[:] = [d for d in dirs if os.path.join(rel, d) in KEEP_DIRS]
            continue
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(folder, name)


# The framework's message boxes; the text is the first argument of each (a detail follows it).
FRAMEWORK_SINKS = ("MessageBox", "MessageBoxWithDetail")


def program_messages(root):
    parsed = []
    for path in source_files(root):
        with open(path, encoding="utf-8") as f:
            toks = tokenize(f.read())
        parsed.append((path, toks, functions(toks)))
    returning = literal_functions(parsed)
    CONSTANT_FUNCTIONS.update(constant_functions(parsed))
    messages, problems = [], []
    for path, toks, funcs in parsed:
        rel = os.path.relpath(path, root)
        # The sinks of this file: the framework's message boxes, and helpers that hand a
        # parameter on to a sink.
        sinks = dict.fromkeys(FRAMEWORK_SINKS, 0)
        changed = True
        while changed:
            changed = False
            for i, t in enumerate(toks):
                short = t.text.split("::")[-1]
                if short not in sinks or i + 1 >= len(toks) or toks[i + 1].text != "(":
                    continue
                args = arguments(toks, i + 1)
                if len(args) <= sinks[short] or len(args[sinks[short]]) != 1:
                    continue
                f = enclosing(funcs, i)
                name = args[sinks[short]][0].text
                if f and name in f.params and f.name not in sinks:
                    sinks[f.name] = f.params.index(name)
                    changed = True
        for i, t in enumerate(toks):
            short = t.text.split("::")[-1]
            if short not in sinks or i + 1 >= len(toks) or toks[i + 1].text != "(":
                continue
            # A declaration or definition of the sink itself, not a call of it.
            if i > 0 and toks[i - 1].kind == "name" and toks[i - 1].text not in ("return",):
                continue
            args = arguments(toks, i + 1)
            if len(args) <= sinks[short]:
                continue
            arg = args[sinks[short]]
            f = enclosing(funcs, i)
            if (short not in FRAMEWORK_SINKS and f and f.name == short) or (
                    len(arg) == 1 and f and arg[0].text in f.params and f.name in sinks):
                continue  # the helper passing its parameter on
            where = "%s:%d" % (rel, t.line)
            found = resolve(arg, toks, funcs, i, returning, path)
            if found is None:
                problems.append("%s: cannot read the text of this message (%s); pass the text "
                                "as literals, or name a constant k...Message" %
                                (where, " ".join(a.text for a in arg)))
                continue
            fragments, anchored = found
            if fragments:
                messages.append(Message(fragments, anchored, where))
        # Named texts shown elsewhere.
        for i, t in enumerate(toks):
            if (t.kind == "name" and re.fullmatch(r"k\w*Message", t.text) and i + 1 < len(toks)
                    and toks[i + 1].text in ("=", "[")):
                j = i + 1
                while j < len(toks) and toks[j].text != ";":
                    j += 1
                lits = fragments_of(toks[i:j])
                if lits:
                    messages.append(Message(lits, True, "%s:%d" % (rel, t.line)))
    return messages, problems


def tool_commands(tool):
    """The commands of `tool help`, each with its synopsis: "build BOOKDIR"."""
    help_text = subprocess.run([tool, "help"], capture_output=True, text=True,
                               check=True).stdout
    listing = help_text.split("\ncommands:\n", 1)[1].split("\n\n", 1)[0]
    return [line.strip() for line in listing.splitlines()
            if line.startswith("  ") and not line.startswith("   ")]


# ---- reading the manual ------------------------------------------------------------------------

class ManualParser(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.entries = {"msg": [], "cmd": []}
        self.external = []
        self.ids = set()
        self._open = None  # (class, [text])
        self._depth = 0

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids.add(a["id"])
        if tag == "script" or (tag == "link" and "stylesheet" in a.get("rel", "")):
            self.external.append(tag)
        for key in ("src", "href"):
            value = a.get(key) or ""
            if tag in ("img", "iframe", "link", "script", "embed", "object") and value and \
                    not value.startswith(("#", "data:")):
                self.external.append("%s %s=%s" % (tag, key, value))
        if tag == "dt" and a.get("class") in self.entries:
            self._open = (a["class"], [])
            self._depth = 1
        elif self._open and tag == "dt":
            self._depth += 1

    def handle_endtag(self, tag):
        if self._open and tag == "dt":
            self._depth -= 1
            if self._depth == 0:
                kind, parts = self._open
                self.entries[kind].append(normal("".join(parts)))
                self._open = None

    def handle_data(self, data):
        if self._open:
            self._open[1].append(data)


def normal(text):
    return " ".join(text.split())


def matches(message, entry):
    fragments = [normal(f) for f in message.fragments if normal(f)]
    if not fragments:
        return False
    pos = 0
    for n, fragment in enumerate(fragments):
        found = entry.find(fragment, pos)
        if found < 0 or (n == 0 and message.anchored and found != 0):
            return False
        pos = found + len(fragment)
    return True


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    root = argv[1]
    messages, problems = program_messages(root)
    if argv[2:] == ["--list"]:
        for m in sorted(messages, key=lambda m: m.text()):
            print("%-40s %s" % (m.where, m.text().replace("\n", "\\n")))
        for p in problems:
            print("?? " + p)
        return 0

    parser = ManualParser()
    with open(os.path.join(root, "docs", "manual.html"), encoding="utf-8") as f:
        parser.feed(f.read())
    missing = [m for m in messages if not any(matches(m, e) for e in parser.entries["msg"])]
    failures = list(problems)
    for m in missing:
        failures.append("%s: no troubleshooting entry (<dt class=\"msg\">) for %r" %
                        (m.where, m.text()))
    commands = tool_commands(argv[2]) if len(argv) == 3 else []
    for command in commands:
        if "sorvane-tool " + command not in parser.entries["cmd"]:
            failures.append("sorvane-tool %s has no entry (<dt class=\"cmd\">) that reads so"
                            % command)
    for e in parser.external:
        failures.append("the manual refers to something outside itself: %s" % e)
    if len(messages) < 10:
        failures.append("only %d messages were found in the sources: the reading is broken" %
                        len(messages))
    if len(argv) == 3 and len(commands) < 5:
        failures.append("only %d commands of sorvane-tool were found: the reading is broken" %
                        len(commands))
    if failures:
        print("\n".join("FAIL: " + f for f in failures))
        return 1
    print("manual ok: %d messages, %d tool commands, %d troubleshooting entries" %
          (len(messages), len(commands), len(parser.entries["msg"])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
