#!/usr/bin/python3
"""What a shell user reads besides the programs agrees with their own help, read at test time:
`PROGRAM --help`, and for sorvane-tool `sorvane-tool help COMMAND` for each command it lists.

    check_tool_help.py man PROGRAM PAGE.1     the manual page (roff) names every command in its
                                              COMMANDS and every option in its OPTIONS
    check_tool_help.py completion TOOL SCRIPT the bash completion completes the commands, each
                                              command's options, Palm users and files

Exit 77 (skipped) when bash is missing.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
# An option as help prints it: "-h", "--user", not the "-home" of "jpilot-home".
OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][A-Za-z0-9-]*)")


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def run(command, env=None):
    result = subprocess.run(command, capture_output=True, text=True, env=env)
    if result.returncode != 0:
        fail("%s exited with %d:\n%s%s" % (" ".join(command), result.returncode, result.stdout,
                                           result.stderr))
    return result.stdout


def read_help(program):
    """The commands of `--help` (the first word of each line under "commands:"), the options of
    `--help` and of `help COMMAND` for each of them, and each command's own options, where
    `help COMMAND` prints that command's usage rather than the whole help. A program without
    commands has its options only."""
    text = run([program, "--help"])
    if "commands:" not in text:
        options = set(OPTION.findall(text))
        if not options:
            fail("no options read from %s --help:\n%s" % (program, text))
        return [], options, {}
    # The indented lines under "commands:", up to the next heading; of those, the least
    # indented are the commands' (a summary may follow on lines indented further).
    listing = []
    for line in text.split("commands:", 1)[1].splitlines()[1:]:
        if line.strip() and not line.startswith(" "):
            break
        if line.strip():
            listing.append(line)
    indent = min((len(line) - len(line.lstrip()) for line in listing), default=0)
    commands = [line.split()[0] for line in listing if not line[indent].isspace()]
    options = set(OPTION.findall(text))
    per_command = {}
    for command in commands:
        usage = run([program, "help", command])
        per_command[command] = set(OPTION.findall(usage)) if usage != text else set()
        options |= per_command[command]
    if not commands or not options:
        fail("no commands or no options read from sorvane-tool help:\n" + text)
    return commands, options, per_command


def roff_sections(path):
    """The page's sections by name, each as its roff lines with "\\-" read as "-"."""
    sections, name = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n").replace("\\-", "-")
            if line.startswith(".SH "):
                name = line[4:].strip().strip('"')
                sections[name] = []
            elif name:
                sections[name].append(line)
    return {k: "\n".join(v) for k, v in sections.items()}


def check_man(program, page):
    if not os.path.isfile(page):
        fail("%s was not made" % page)
    commands, options, _ = read_help(program)
    sections = roff_sections(page)
    missing = ["command " + c for c in commands
               if "\\fB%s\\fR" % c not in sections.get("COMMANDS", "")]
    missing += ["option " + o for o in sorted(options)
                if "\\fB%s\\fR" % o not in sections.get("OPTIONS", "")]
    for name in ("NAME", "SYNOPSIS", "EXIT STATUS", "ENVIRONMENT", "FILES"):
        if name not in sections:
            missing.append("section " + name)
    if missing:
        fail("%s lacks what %s --help names:\n  %s" % (page, os.path.basename(program),
                                                       "\n  ".join(missing)))
    print("%s names %d commands and %d options" % (os.path.basename(page), len(commands),
                                                   len(options)))
    return 0


# Completes the words given in the environment's WORDS (one a line, the last the one being
# completed), with the completion the script registered for sorvane-tool, and prints the
# candidates one a line.
COMPLETE = r'''
source "$SCRIPT" || exit 3
registered=$(complete -p sorvane-tool) || exit 4
function=$(sed -n 's/.*-F \([^ ]*\) .*/\1/p' <<<"$registered")
mapfile -t COMP_WORDS <<<"$WORDS"
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE="${COMP_WORDS[*]}"
COMP_POINT=${#COMP_LINE}
"$function" sorvane-tool "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
printf '%s\n' "${COMPREPLY[@]}"
'''


def check_completion(tool, script):
    bash = shutil.which("bash")
    if not bash:
        print("bash missing: skipped")
        return SKIP
    commands, options, per_command = read_help(tool)
    if not commands:
        fail("%s --help lists no commands" % tool)
    with tempfile.TemporaryDirectory(prefix="sorvane-completion-") as scratch:
        # A queue folder with three Palm users, one with blanks in its name, and a hidden
        # folder that is no user; files and a folder to complete in the working directory.
        queue = os.path.join(scratch, "hotsync")
        for user in ("Alice", "Alice Smith", "Bob", ".hidden"):
            os.makedirs(os.path.join(queue, user, "install"))
        work = os.path.join(scratch, "work")
        os.makedirs(os.path.join(work, "Jazz"))
        for name in ("song.mid", "dump.syx"):
            open(os.path.join(work, name), "wb").close()
        env = {k: v for k, v in os.environ.items() if not k.startswith("SORVANE_")}
        env.update({"SORVANE_HOTSYNC_DIR": queue, "HOME": scratch,
                    "SORVANE_REGISTRY_FILE": os.path.join(scratch, "no-registry.ini"),
                    "SCRIPT": script})
        # The users the tool itself lists: the completion offers exactly those.
        listed = run([tool, "users"], env).splitlines()
        if sorted(listed) != ["Alice", "Alice Smith", "Bob"]:
            fail("sorvane-tool users listed %s" % listed)

        def complete(words):
            result = subprocess.run([bash, "--norc", "--noprofile", "-c", COMPLETE],
                                    capture_output=True, text=True, cwd=work,
                                    env=dict(env, WORDS="\n".join([tool] + words)))
            if result.returncode != 0 or result.stderr:
                fail("completing %s: status %d\n%s" % (words, result.returncode, result.stderr))
            return sorted(line for line in result.stdout.splitlines() if line)

        cases = [
            (["ins"], ["inspect", "install"]),
            (["install", "Jazz", "--user", "Al"], ["Alice", "Alice\\ Smith"]),
            (["hotsync", "--user", "=", "B"], ["Bob"]),
            (["hotsync", "--user="], ["Alice", "Alice\\ Smith", "Bob"]),
            # bash hands the words over split at ":" and "=", and replaces only what follows
            # the last colon.
            (["hotsync", "--port", "net", ":", "a"], ["any"]),
            (["hotsync", "--port", "=", "net", ":", "l"], ["localhost"]),
            (["targets", "--add", "jp"], ["jpilot-home"]),
            (["build", ""], ["Jazz"]),
            (["convert", ""], ["Jazz", "dump.syx", "song.mid"]),
            (["help", "h"], ["help", "hotsync"]),
        ]
        for words, expected in cases:
            got = complete(words)
            if got != expected:
                fail("completing %s gave %s, not %s" % (words, got, expected))
        # Every command the help lists, and each command's own options.
        offered = complete([""])
        if [c for c in commands if c not in offered]:
            fail("the commands offered %s lack some of the help's %s" % (offered, commands))
        for command, own in per_command.items():
            got = complete([command, "-"])
            lacking = sorted(o for o in own if o.startswith("--") and o not in got)
            if lacking:
                fail("%s - offers %s, without %s" % (command, got, lacking))
        all_offered = set(offered)
        for command in commands:
            all_offered |= set(complete([command, "-"]))
        if sorted(options - all_offered):
            fail("options of the help never offered: %s" % sorted(options - all_offered))
    print("completion: %d commands, %d options, %d cases" % (len(commands), len(options),
                                                             len(cases)))
    return 0


def main(argv):
    if len(argv) != 4 or argv[1] not in ("man", "completion"):
        sys.exit(__doc__)
    program, path = os.path.abspath(argv[2]), os.path.abspath(argv[3])
    return check_man(program, path) if argv[1] == "man" else check_completion(program, path)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
