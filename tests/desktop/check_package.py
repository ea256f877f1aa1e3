#!/usr/bin/python3
"""Builds the Debian package into a scratch folder and checks what a person would install.

    check_package.py BUILD_DIR HAS_WINDOW

The control fields, every file the desktop needs (programs, install libraries, desktop entry,
icons, metainfo, manual, manual pages, completion, copyright and changelog), lintian's verdict
(no error, no warning, none of the hardening and documentation tags it informs of), and then the
package at work: unpacked into a scratch root, its manual page reads with man, its sorvane-tool
lists a Palm user through the install libraries of that root, not of the build, and its window
opens offscreen on a fresh home.
Exit 77 (skipped) when dpkg-deb or cpack is not installed, or, after every other check passed,
when lintian is not.
"""
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
APP_ID = "org.sorvane.SongLoader"


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def run(command, **kw):
    result = subprocess.run(command, capture_output=True, text=True, **kw)
    if result.returncode != 0:
        fail("%s exited with %d\n%s%s" % (" ".join(command), result.returncode, result.stdout,
                                          result.stderr))
    return result.stdout


def check_window(root, scratch, env):
    """The installed window starts offscreen on a fresh home, makes its first Book there and
    saves a picture of itself (its own screenshot hook), then closes."""
    home = os.path.join(scratch, "home")
    shot = os.path.join(scratch, "window.png")
    os.makedirs(home)
    env = dict(env, SORVANE_HOME=home, SORVANE_SCREENSHOT=shot, QT_QPA_PLATFORM="offscreen")
    env.pop("LD_DEBUG", None)
    try:
        result = subprocess.run([os.path.join(root, "usr", "bin", "sorvane-loader")],
                                capture_output=True, text=True, env=env, timeout=60)
    except subprocess.TimeoutExpired:
        fail("the installed sorvane-loader did not close within 60 seconds")
    if not os.path.isfile(shot):
        fail("the installed sorvane-loader showed no window (status %d):\n%s" % (
            result.returncode, result.stderr[-3000:]))
    with open(shot, "rb") as f:
        if f.read(8) != b"\x89PNG\r\n\x1a\n":
            fail("the window's picture is no PNG file")
    if not os.path.isdir(os.path.join(home, "Book1")):
        fail("the installed sorvane-loader made no Book1 in its home: %s" % os.listdir(home))


# The tags lintian only informs of that still name a fault of ours: a binary built without the
# hardening flags, a document outside /usr/share/doc.
FAULT_INFO_TAGS = ("hardening-", "package-contains-documentation-outside-usr-share-doc")


def check_lintian(deb):
    """Whether lintian ran: it gives no error or warning line, and no informational line of
    FAULT_INFO_TAGS."""
    lintian = shutil.which("lintian")
    if not lintian:
        return False
    result = subprocess.run([lintian, "--display-info", deb], capture_output=True, text=True)
    lines = result.stdout.splitlines()
    faults = [line for line in lines if line.startswith(("E:", "W:")) or (
        line.startswith("I:") and any(" %s" % tag in line for tag in FAULT_INFO_TAGS))]
    if faults or result.returncode != 0:
        fail("lintian (status %d):\n%s\n%s" % (result.returncode, "\n".join(lines),
                                                result.stderr[-2000:]))
    if lines:
        print("lintian informs:\n  " + "\n  ".join(lines))
    return True


def check_manual_page(root):
    """The installed page reads with man: its name and its sections."""
    man = shutil.which("man")
    if not man:
        return
    page = os.path.join(root, "usr", "share", "man", "man1", "sorvane-tool.1.gz")
    text = run([man, "-l", page], env=dict(os.environ, MANWIDTH="80"))
    for part in ("sorvane-tool", "SYNOPSIS", "COMMANDS", "EXIT STATUS"):
        if part not in text:
            fail("man -l %s shows no %s:\n%s" % (page, part, text[:2000]))


def main(build, has_window):
    cpack = shutil.which("cpack")
    if not shutil.which("dpkg-deb") or not cpack:
        print("dpkg-deb or cpack missing: skipped")
        return SKIP
    with tempfile.TemporaryDirectory(prefix="sorvane-package-") as scratch:
        run([cpack, "-G", "DEB", "-B", scratch, "--config",
             os.path.join(build, "CPackConfig.cmake")], cwd=build)
        debs = [n for n in os.listdir(scratch) if n.endswith(".deb")]
        if len(debs) != 1:
            fail("expected one .deb in %s, found %s" % (scratch, debs))
        deb = os.path.join(scratch, debs[0])

        fields = {}
        for line in run(["dpkg-deb", "-f", deb]).splitlines():
            if line and not line.startswith(" ") and ":" in line:
                key, value = line.split(":", 1)
                fields[key] = value.strip()
        expected = {"Package": "sorvane-loader", "Section": "sound", "Priority": "optional"}
        for key, value in expected.items():
            if fields.get(key) != value:
                fail("control field %s is %r, not %r" % (key, fields.get(key), value))
        for key in ("Version", "Architecture", "Maintainer", "Description", "Depends"):
            if not fields.get(key):
                fail("control field %s is missing" % key)
        if not debs[0].startswith("sorvane-loader_%s_" % fields["Version"]):
            fail("file name %s does not carry the version %s" % (debs[0], fields["Version"]))
        depends = [d.strip().split(" ")[0] for d in fields["Depends"].split(",")]
        needed = ["libc6", "libstdc++6"]
        if has_window:
            needed += ["libqt6core6", "libqt6gui6", "libqt6widgets6"]
        for package in needed:
            if package not in depends:
                fail("Depends %r lacks %s" % (fields["Depends"], package))

        listing = run(["dpkg-deb", "-c", deb])
        # A link's line ends "PATH -> TARGET".
        files = {line.split(" -> ")[0].split()[-1].lstrip(".") for line in listing.splitlines()
                 if line.strip()}
        wanted = [
            "/usr/bin/sorvane-tool",
            "/usr/lib/sorvane-loader/libCondMgr.so",
            "/usr/lib/sorvane-loader/libInstAide.so",
            "/usr/share/applications/%s.desktop" % APP_ID,
            "/usr/share/metainfo/%s.metainfo.xml" % APP_ID,
            "/usr/share/icons/hicolor/scalable/apps/%s.svg" % APP_ID,
            "/usr/share/sorvane-loader/manual.html",
            "/usr/share/doc/sorvane-loader/manual.html",
            "/usr/share/doc/sorvane-loader/copyright",
            "/usr/share/doc/sorvane-loader/changelog.Debian.gz",
            "/usr/share/man/man1/sorvane-tool.1.gz",
            "/usr/share/man/man1/sorvane-loader.1.gz",
            "/usr/share/bash-completion/completions/sorvane-tool",
        ] + ["/usr/share/icons/hicolor/%dx%d/apps/%s.png" % (s, s, APP_ID)
             for s in (16, 32, 48, 64, 128, 256)]
        if has_window:
            wanted.append("/usr/bin/sorvane-loader")
        missing = [w for w in wanted if w not in files]
        if missing:
            fail("the package lacks:\n  " + "\n  ".join(missing) + "\nit holds:\n" + listing)
        # Nothing of the build or the tests may travel with it.
        strays = [f for f in files if not f.endswith("/") and not any(
            f.startswith(p) for p in ("/usr/bin/", "/usr/lib/sorvane-loader/", "/usr/share/"))]
        strays += [f for f in files if "test" in os.path.basename(f) or f.endswith(".a")]
        if strays:
            fail("unexpected files in the package: %s" % sorted(strays))
        linted = check_lintian(deb)

        # The package at work, from a scratch root: the tool finds the install libraries of
        # the root beside it, and they find the user's queue folder.
        root = os.path.join(scratch, "root")
        run(["dpkg-deb", "-x", deb, root])
        # The window's Help finds the manual where it looks, through the link to the one copy.
        if not os.path.isfile(os.path.join(root, "usr", "share", "sorvane-loader", "manual.html")):
            fail("/usr/share/sorvane-loader/manual.html leads to no manual")
        check_manual_page(root)
        # The changelog's latest entry is this version's (lintian does not compare them).
        changelog = os.path.join(root, "usr", "share", "doc", "sorvane-loader", "changelog.Debian.gz")
        with gzip.open(changelog, "rt", encoding="utf-8") as f:
            top = f.readline()
        if not top.startswith("sorvane-loader (%s) " % fields["Version"]):
            fail("the changelog's latest entry %r is not of version %s" % (top, fields["Version"]))
        hotsync = os.path.join(scratch, "hotsync")
        os.makedirs(os.path.join(hotsync, "Alice", "install"))
        env = {k: v for k, v in os.environ.items() if not k.startswith("SORVANE_")}
        env.update({"SORVANE_HOTSYNC_DIR": hotsync, "LD_DEBUG": "libs",
                    "SORVANE_REGISTRY_FILE": os.path.join(scratch, "no-registry.ini")})
        tool = os.path.join(root, "usr", "bin", "sorvane-tool")
        result = subprocess.run([tool, "users"], capture_output=True, text=True, env=env)
        if result.returncode != 0 or result.stdout != "Alice\n":
            fail("the installed sorvane-tool users gave %d:\n%s%s" % (
                result.returncode, result.stdout, result.stderr[-3000:]))
        loaded = [line for line in result.stderr.splitlines() if "calling init:" in line and
                  ("libCondMgr" in line or "libInstAide" in line)]
        for name in ("libCondMgr.so", "libInstAide.so"):
            paths = [line.split("calling init:")[1].strip() for line in loaded if name in line]
            if not paths or not all(os.path.realpath(p).startswith(os.path.realpath(root))
                                    for p in paths):
                fail("%s was not loaded from the unpacked package: %s" % (name, paths))
        result = subprocess.run([tool, "help"], capture_output=True, text=True, env=env)
        if result.returncode != 0 or "usage: sorvane-tool" not in result.stdout:
            fail("the installed sorvane-tool help gave %d" % result.returncode)
        if has_window:
            check_window(root, scratch, env)
    print("package ok: %s, Depends: %s" % (debs[0], fields["Depends"]))
    if not linted:
        print("lintian is not installed: the package was not linted")
        return SKIP
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    window = sys.argv[2].upper() in ("1", "ON", "TRUE", "YES")
    sys.exit(main(os.path.abspath(sys.argv[1]), window))
