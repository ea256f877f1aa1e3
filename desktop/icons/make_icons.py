#!/usr/bin/python3
"""Draws the program's icon: a handheld with a note on its screen.

One list of shapes gives both the scalable icon (SVG) and the PNG sizes of the hicolor theme,
so the two never differ. Only the standard library is used: the PNGs are rendered from signed
distances (one evaluation per pixel and shape gives smooth edges) and written with zlib.

    make_icons.py svg OUT.svg
    make_icons.py png SIZE OUT.png
"""
import math
import struct
import sys
import zlib

VIEW = 64.0  # the drawing's own units; every size is scaled from them

# Back to front: (kind, colour, parameters). Colours are #rrggbb.
SHAPES = [
    # the handheld's body, with a darker rim
    ("rrect", "#26323e", (12.0, 3.0, 40.0, 58.0, 7.0)),
    ("rrect", "#3d5266", (13.5, 4.5, 37.0, 55.0, 5.8)),
    # the screen
    ("rrect", "#9fbf8a", (18.0, 9.0, 28.0, 31.0, 2.0)),
    ("rrect", "#b9d6a2", (19.0, 10.0, 26.0, 29.0, 1.4)),
    # an eighth note: head, stem, flag
    ("ellipse", "#1f3320", (27.5, 33.0, 4.6, 3.4, -22.0)),
    ("rrect", "#1f3320", (30.4, 14.0, 2.2, 19.0, 0.0)),
    ("polygon", "#1f3320", ((32.6, 14.0), (40.5, 20.0), (40.5, 25.5), (32.6, 19.5))),
    # the four application buttons and the scroll rocker
    ("circle", "#9db2c6", (19.5, 50.0, 3.0)),
    ("circle", "#9db2c6", (44.5, 50.0, 3.0)),
    ("rrect", "#9db2c6", (26.5, 46.0, 11.0, 8.0, 4.0)),
    ("circle", "#c7d6e4", (32.0, 50.0, 1.6)),
]


def svg_text():
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">']
    for kind, colour, p in SHAPES:
        if kind == "rrect":
            x, y, w, h, r = p
            out.append(f'  <rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" rx="{r:g}" '
                       f'fill="{colour}"/>')
        elif kind == "circle":
            cx, cy, r = p
            out.append(f'  <circle cx="{cx:g}" cy="{cy:g}" r="{r:g}" fill="{colour}"/>')
        elif kind == "ellipse":
            cx, cy, rx, ry, angle = p
            out.append(f'  <ellipse cx="0" cy="0" rx="{rx:g}" ry="{ry:g}" fill="{colour}" '
                       f'transform="translate({cx:g} {cy:g}) rotate({angle:g})"/>')
        elif kind == "polygon":
            points = " ".join(f"{x:g},{y:g}" for x, y in p)
            out.append(f'  <polygon points="{points}" fill="{colour}"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


# Signed distances in drawing units: negative inside.

def sd_rrect(px, py, p):
    x, y, w, h, r = p
    qx = abs(px - (x + w / 2)) - (w / 2 - r)
    qy = abs(py - (y + h / 2)) - (h / 2 - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def sd_circle(px, py, p):
    cx, cy, r = p
    return math.hypot(px - cx, py - cy) - r


def sd_ellipse(px, py, p):
    cx, cy, rx, ry, angle = p
    a = math.radians(-angle)
    dx, dy = px - cx, py - cy
    x = dx * math.cos(a) - dy * math.sin(a)
    y = dx * math.sin(a) + dy * math.cos(a)
    k0 = math.hypot(x / rx, y / ry)
    k1 = math.hypot(x / (rx * rx), y / (ry * ry))
    if k1 == 0:
        return -min(rx, ry)
    return k0 * (k0 - 1.0) / k1


def sd_polygon(px, py, points):
    d = float("inf")
    inside = False
    n = len(points)
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        wx, wy = px - ax, py - ay
        t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
        d = min(d, math.hypot(wx - ex * t, wy - ey * t))
        if (ay > py) != (by > py) and px < ax + (py - ay) * ex / ey:
            inside = not inside
    return -d if inside else d


DISTANCE = {"rrect": sd_rrect, "circle": sd_circle, "ellipse": sd_ellipse,
            "polygon": sd_polygon}


def bounds(kind, p):
    if kind == "rrect":
        return p[0], p[1], p[0] + p[2], p[1] + p[3]
    if kind == "circle":
        return p[0] - p[2], p[1] - p[2], p[0] + p[2], p[1] + p[2]
    if kind == "ellipse":
        r = max(p[2], p[3])
        return p[0] - r, p[1] - r, p[0] + r, p[1] + r
    xs = [x for x, _ in p]
    ys = [y for _, y in p]
    return min(xs), min(ys), max(xs), max(ys)


def rgb(colour):
    return tuple(int(colour[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


def render(size):
    """RGBA rows, premultiplied while painting, straight alpha at the end."""
    unit = VIEW / size  # drawing units per pixel
    pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]
    for kind, colour, p in SHAPES:
        r, g, b = rgb(colour)
        sd = DISTANCE[kind]
        x0, y0, x1, y1 = bounds(kind, p)
        for j in range(max(0, int(y0 / unit) - 1), min(size, int(y1 / unit) + 2)):
            py = (j + 0.5) * unit
            for i in range(max(0, int(x0 / unit) - 1), min(size, int(x1 / unit) + 2)):
                px = (i + 0.5) * unit
                cover = max(0.0, min(1.0, 0.5 - sd(px, py, p) / unit))
                if cover <= 0.0:
                    continue
                q = pixels[j * size + i]
                keep = 1.0 - cover
                q[0] = r * cover + q[0] * keep
                q[1] = g * cover + q[1] * keep
                q[2] = b * cover + q[2] * keep
                q[3] = cover + q[3] * keep
    rows = []
    for j in range(size):
        row = bytearray([0])  # filter type: none
        for i in range(size):
            pr, pg, pb, a = pixels[j * size + i]
            if a > 0:
                pr, pg, pb = pr / a, pg / a, pb / a
            row += bytes(round(max(0.0, min(1.0, v)) * 255) for v in (pr, pg, pb, a))
        rows.append(bytes(row))
    return b"".join(rows)


def png_bytes(size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(render(size), 9)) + chunk(b"IEND", b""))


def main(argv):
    if len(argv) == 3 and argv[1] == "svg":
        with open(argv[2], "w", encoding="utf-8") as f:
            f.write(svg_text())
        return 0
    if len(argv) == 4 and argv[1] == "png" and argv[2].isdigit() and 0 < int(argv[2]) <= 1024:
        data = png_bytes(int(argv[2]))
        with open(argv[3] + ".part", "wb") as f:
            f.write(data)
        import os
        os.replace(argv[3] + ".part", argv[3])
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
