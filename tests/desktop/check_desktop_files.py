#!/usr/bin/python3
"""Checks of the files a desktop reads, one check per command (exit 77: skipped).

    check_desktop_files.py entry DESKTOP_FILE
    check_desktop_files.py metainfo METAINFO_FILE DESKTOP_FILE
    check_desktop_files.py icons ICON_SCRIPT SVG_FILE PNG_FOLDER
"""
import configparser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SKIP = 77


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def validate(tool, args):
    path = shutil.which(tool)
    if not path:
        return False
    result = subprocess.run([path] + args, capture_output=True, text=True)
    if result.returncode != 0 or (tool == "desktop-file-validate" and result.stdout.strip()):
        fail("%s %s:\n%s%s" % (tool, " ".join(args), result.stdout, result.stderr))
    return True


def read_entry(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


def check_entry(desktop):
    entry = read_entry(desktop)
    app_id = os.path.basename(desktop)[:-len(".desktop")]
    # The files a desktop opens with the program are its arguments, each one its own (%F).
    expected = {"Type": "Application", "Exec": "sorvane-loader %F", "Icon": app_id,
                "Categories": "AudioVideo;Audio;", "MimeType": "audio/midi;", "Terminal": "false"}
    for key, value in expected.items():
        if entry.get(key) != value:
            fail("%s is %r, not %r" % (key, entry.get(key), value))
    # A reverse-DNS name: at least three dot-separated parts, none empty.
    if len([p for p in app_id.split(".") if p]) < 3:
        fail("%s is not a reverse-DNS name" % app_id)
    if not validate("desktop-file-validate", [desktop]):
        print("desktop-file-validate is not installed: the entry's own checks passed, "
              "validation skipped")
        return SKIP
    return 0


def check_metainfo(metainfo, desktop):
    root = ET.parse(metainfo).getroot()
    app_id = os.path.basename(desktop)[:-len(".desktop")]
    entry = read_entry(desktop)
    if root.findtext("id") != app_id:
        fail("metainfo id %r is not %r" % (root.findtext("id"), app_id))
    if root.findtext("launchable") != os.path.basename(desktop):
        fail("metainfo launchable %r is not the desktop entry" % root.findtext("launchable"))
    if root.findtext("icon") != entry.get("Icon"):
        fail("metainfo icon %r differs from the entry's %r" % (root.findtext("icon"),
                                                               entry.get("Icon")))
    binaries = [b.text for b in root.iter("binary")]
    if entry.get("Exec", "").split(" ")[0] not in binaries:
        fail("metainfo provides %s, not the entry's program" % binaries)
    # What software centres show beside the description: the licence, the developer, the home
    # page, and a screenshot that is one of ours, kept in desktop/screenshots/.
    if root.findtext("project_license") != "GPL-2.0-or-later":
        fail("metainfo project_license is %r" % root.findtext("project_license"))
    if not root.findtext("developer/name") or not root.findtext("url[@type='homepage']"):
        fail("metainfo lacks a developer's name or a home page")
    images = [i.text or "" for i in root.iter("image")]
    if not images:
        fail("metainfo has no screenshot")
    for image in images:
        picture = os.path.join(os.path.dirname(os.path.abspath(desktop)), "screenshots",
                               image.rsplit("/", 1)[-1])
        if not image.startswith(root.findtext("url[@type='homepage']") + "/screenshots/") or \
                not os.path.isfile(picture):
            fail("screenshot %s is not one of desktop/screenshots/ under the home page" % image)
        png_size(picture)
    release = root.find("releases/release")
    if release is None or "@" in release.get("version", "@") or not release.get("date"):
        fail("the release entry lacks a version or a date")
    if not validate("appstreamcli", ["validate", "--no-net", metainfo]):
        print("appstreamcli is not installed: the cross-checks passed, validation skipped")
        return SKIP
    return 0


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        fail("%s is not a PNG file" % path)
    return struct.unpack(">II", head[16:24])


def check_icons(script, svg, png_folder):
    # The committed SVG is what the script draws, so the PNGs and the SVG show one picture.
    with tempfile.TemporaryDirectory() as scratch:
        fresh = os.path.join(scratch, "icon.svg")
        subprocess.run([sys.executable, script, "svg", fresh], check=True)
        with open(fresh, encoding="utf-8") as a, open(svg, encoding="utf-8") as b:
            if a.read() != b.read():
                fail("%s is not what %s draws: run '%s svg %s'" % (svg, script, script, svg))
    ET.parse(svg)
    sizes = [16, 32, 48, 64, 128, 256]
    for size in sizes:
        path = os.path.join(png_folder, "%dx%d" % (size, size), os.path.basename(svg)[:-4] +
                            ".png")
        if not os.path.isfile(path):
            fail("%s is missing" % path)
        if png_size(path) != (size, size):
            fail("%s is %dx%d" % ((path,) + png_size(path)))
    return 0


def main(argv):
    if len(argv) == 3 and argv[1] == "entry":
        return check_entry(argv[2])
    if len(argv) == 4 and argv[1] == "metainfo":
        return check_metainfo(argv[2], argv[3])
    if len(argv) == 5 and argv[1] == "icons":
        return check_icons(argv[2], argv[3], argv[4])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
