#!/usr/bin/python3
"""Draws the pictures of the compiled-in skin bundle (src/constants/skinthemes/): the ten
navigation icons, the preview, the nail button and the backgrounds of every skin folder,
as simple shapes in each skin's colours, and lists every file of the folder (pictures
and the hand-written SkinTheme*.json documents) in src/constants/skinthemes.qrc.
Standard library only; the output is committed, so run this only to redraw it:

    /usr/bin/python3 scripts/gen-skin-pictures.py

The output is the same on every run (no randomness, no time stamps).
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET = os.path.join(HERE, "..", "src", "constants", "skinthemes")

# ---------------------------------------------------------------- PNG writer


def pack_row(row, depth):
    if depth == 8:
        return bytes(row)
    per = 8 // depth
    padded = bytes(row) + bytes((-len(row)) % per)
    out = bytearray(len(padded) // per)
    for i in range(len(out)):
        value = 0
        for k in range(per):
            value = (value << depth) | padded[i * per + k]
        out[i] = value
    return bytes(out)


def write_png(path, width, height, palette, pixels):
    """Indexed PNG with the smallest bit depth that holds the palette; entries are (r, g, b, a)."""
    assert len(pixels) == width * height and len(palette) <= 256
    depth = next(d for d in (1, 2, 4, 8) if len(palette) <= (1 << d))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    packed = {}
    for y in range(height):
        row = bytes(pixels[y * width:(y + 1) * width])
        if row not in packed:
            packed[row] = pack_row(row, depth)
        raw.append(0)
        raw += packed[row]
    plte = b"".join(bytes(c[:3]) for c in palette)
    alphas = bytes(c[3] for c in palette)
    while alphas and alphas[-1] == 255:
        alphas = alphas[:-1]
    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, 3, 0, 0, 0))
    data += chunk(b"PLTE", plte)
    if alphas:
        data += chunk(b"tRNS", alphas)
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    data += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- shapes as row spans
# Each shape answers the x intervals it covers on the horizontal line at height y.


def rect(x0, y0, x1, y1):
    return lambda y: [(x0, x1)] if y0 <= y < y1 else []


def ellipse(cx, cy, rx, ry):
    def spans(y):
        d = (y - cy) / ry
        if abs(d) >= 1:
            return []
        half = rx * math.sqrt(1 - d * d)
        return [(cx - half, cx + half)]
    return spans


def circle(cx, cy, r):
    return ellipse(cx, cy, r, r)


def rounded_rect(x0, y0, x1, y1, r):
    def spans(y):
        if not (y0 <= y < y1):
            return []
        inset = 0.0
        if y < y0 + r:
            d = y0 + r - y
            inset = r - math.sqrt(max(0.0, r * r - d * d))
        elif y > y1 - r:
            d = y - (y1 - r)
            inset = r - math.sqrt(max(0.0, r * r - d * d))
        return [(x0 + inset, x1 - inset)]
    return spans


def polygon(points):
    def spans(y):
        xs = []
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay <= y < by) or (by <= y < ay):
                xs.append(ax + (y - ay) * (bx - ax) / (by - ay))
        xs.sort()
        return [(xs[i], xs[i + 1]) for i in range(0, len(xs) - 1, 2)]
    return spans


class Canvas:
    """Palette-index raster; scale > 1 draws at a finer grid for anti-aliased masks."""

    def __init__(self, width, height, fill=0, scale=1):
        self.w, self.h, self.s = width * scale, height * scale, scale
        self.px = bytearray([fill]) * (self.w * self.h)

    def draw(self, shape, value):
        s = self.s
        for row in range(self.h):
            for a, b in shape((row + 0.5) / s):
                x0 = max(0, int(round(a * s)))
                x1 = min(self.w, int(round(b * s)))
                if x1 > x0:
                    start = row * self.w
                    self.px[start + x0:start + x1] = bytes([value]) * (x1 - x0)


def mask_picture(path, width, height, colour, ops, levels=16):
    """One colour on a transparent ground, anti-aliased from a 4x4 grid."""
    s = 4
    canvas = Canvas(width, height, 0, s)
    for shape, add in ops:
        canvas.draw(shape, 1 if add else 0)
    out = bytearray(width * height)
    wide = canvas.w
    for y in range(height):
        rows = [canvas.px[(y * s + k) * wide:(y * s + k + 1) * wide] for k in range(s)]
        for x in range(width):
            total = 0
            for row in rows:
                total += sum(row[x * s:x * s + s])
            out[y * width + x] = total * levels // (s * s)
    r, g, b, a = colour
    palette = [(r, g, b, a * i // levels) for i in range(levels + 1)]
    write_png(path, width, height, palette, out)


def flat_picture(path, width, height, palette, ops):
    """Several colours, hard edges; ops are (shape, palette index)."""
    canvas = Canvas(width, height, 0, 1)
    for shape, index in ops:
        canvas.draw(shape, index)
    write_png(path, width, height, palette, canvas.px)


# ---------------------------------------------------------------- colours


def rgb(text, alpha=255):
    text = text.lstrip("#")
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), alpha)


def mix(colour, other, t):
    return tuple(int(round(c + (o - c) * t)) for c, o in zip(colour, other))


WHITE = (255, 255, 255, 255)
BLACK = (0, 0, 0, 255)
CLEAR = (0, 0, 0, 0)

# Per folder: left bar, theme, chat ground, list ground, icon colour at rest, nail ground.
SKINS = {
    "ThemeGreen": ("#34BB9C", "#34BB9C", "#f7f7f7", "#ffffff", None, "#ebfaeb"),
    "ThemeBlue": ("#3d8be8", "#3d8be8", "#f5f8fc", "#ffffff", None, "#e6f0fc"),
    "ThemeGrey": ("#5f6b7a", "#5f6b7a", "#f5f5f6", "#ffffff", None, "#eceef1"),
    "Anniversary": ("#fa392d", "#f4a01a", "#f7f7f7", "#ffffff", None, "#dbf1ff"),
    "NewYear": ("#BD2130", "#e24223", "#bf3806", "#ffffff", None, "#dbf1ff"),
    "LittleCat": ("#fe8074", "#fe8074", "#fddad7", "#fff4f0", "#ffffff", "#ffe9e4"),
    "Taohua": ("#e05e69", "#ff737f", "#fcdce2", "#fff1f0", "#ffffff", "#ffe5db"),
    "MediterraneanSea": ("#4f98e3", "#4f98e3", "#ebf5fb", "#e6eaf2", "#b5ddff", "#dbf1ff"),
}

# Extra pictures per folder with their sizes. Anniversary/bg_left.png and the nail
# buttons of Anniversary and NewYear are named by the skin documents, so they are drawn too.
EXTRAS = {
    "ThemeGreen": {},
    "ThemeBlue": {"nail_on.png": (80, 24)},
    "ThemeGrey": {"nail_on.png": (80, 24)},
    "Anniversary": {"nail_on.png": (80, 24), "bg_left.png": (70, 610),
                    "bg_left_pattern.png": (70, 610), "bg_chat.png": (2400, 1600),
                    "bg_chat_pattern.png": (2400, 1600)},
    "NewYear": {"nail_on.png": (80, 24), "bg_left.png": (64, 200),
                "bg_left_pattern.png": (70, 610), "bg_chat.png": (1000, 800)},
    "LittleCat": {"nail_on.png": (80, 24), "bg_left.png": (68, 609), "bg_chat.png": (858, 808)},
    "Taohua": {"nail_on.png": (80, 24), "bg_left.png": (104, 371), "bg_chat.png": (660, 610)},
    "MediterraneanSea": {"nail_on.png": (80, 24), "bg_chat.png": (858, 808)},
}

# ---------------------------------------------------------------- navigation icons (160 x 160)


def icon_ops(kind):
    if kind == "message":
        return [(rounded_rect(26, 34, 134, 112, 20), True),
                (polygon([(46, 104), (74, 104), (40, 134)]), True),
                (circle(56, 73, 8), False), (circle(80, 73, 8), False), (circle(104, 73, 8), False)]
    if kind == "contact":
        return [(circle(80, 56, 24), True),
                (ellipse(80, 132, 46, 44), True), (rect(0, 126, 160, 160), False)]
    if kind == "appmanage":
        return [(rounded_rect(32, 32, 74, 74, 9), True), (rounded_rect(86, 32, 128, 74, 9), True),
                (rounded_rect(32, 86, 74, 128, 9), True), (circle(107, 107, 21), True)]
    if kind == "dynamic":
        return [(circle(80, 80, 50), True), (circle(80, 80, 36), False), (circle(80, 80, 16), True)]
    if kind == "appNew":
        return [(rounded_rect(30, 30, 130, 130, 22), True), (rounded_rect(42, 42, 118, 118, 14), False),
                (rect(74, 54, 86, 106), True), (rect(54, 74, 106, 86), True)]
    raise ValueError(kind)


ICONS = ("message", "contact", "appmanage", "dynamic", "appNew")


def draw_icons(folder, rest_colour):
    rest = rgb(rest_colour, 255) if rest_colour else (255, 255, 255, 170)
    for kind in ICONS:
        ops = icon_ops(kind)
        mask_picture(os.path.join(folder, "icon_%s.png" % kind), 160, 160, rest, ops)
        mask_picture(os.path.join(folder, "icon_%s_hover.png" % kind), 160, 160, WHITE, ops)


# ---------------------------------------------------------------- other pictures


def draw_preview(path, left, theme, chat, listground, k=1):
    """k = 2 draws the double-size twin that scaled screens use."""
    palette = [rgb(chat), rgb(left), rgb(listground), WHITE, rgb(theme), mix(rgb(chat), BLACK, 0.08)]
    flat_picture(path, 180 * k, 150 * k, palette, [
        (rect(0, 0, 28 * k, 150 * k), 1),
        (circle(14 * k, 16 * k, 7 * k), 3),
        (rect(28 * k, 0, 78 * k, 150 * k), 2),
        (rect(34 * k, 10 * k, 72 * k, 22 * k), 5), (rect(34 * k, 30 * k, 72 * k, 42 * k), 5),
        (rect(34 * k, 50 * k, 72 * k, 62 * k), 5),
        (rounded_rect(86 * k, 24 * k, 140 * k, 44 * k, 6 * k), 3),
        (rounded_rect(116 * k, 56 * k, 172 * k, 76 * k, 6 * k), 4),
        (rounded_rect(86 * k, 88 * k, 150 * k, 108 * k, 6 * k), 3),
    ])


def draw_nail(path, ground, theme):
    palette = [CLEAR, rgb(ground), rgb(theme)]
    flat_picture(path, 80, 24, palette, [
        (rounded_rect(0, 0, 80, 24, 12), 1),
        (circle(13, 12, 6), 2),
        (rect(26, 10, 68, 14), 2),
    ])


def scatter(width, height, count, seed, rmin, rmax):
    """Evenly spread circles from a fixed sequence (no random module: same every run)."""
    out = []
    golden = 0.6180339887498949
    for i in range(count):
        fx = ((i + seed) * golden) % 1.0
        fy = ((i * 7 + seed * 3) * 0.7548776662466927) % 1.0
        r = rmin + (rmax - rmin) * (((i * 3 + seed) * golden) % 1.0)
        out.append((fx * width, fy * height, r))
    return out


def draw_chat(path, width, height, chat, theme):
    ground = rgb(chat)
    palette = [ground, mix(ground, WHITE, 0.35), mix(ground, rgb(theme), 0.12)]
    ops = []
    for i, (x, y, r) in enumerate(scatter(width, height, 14, 3, width / 30, width / 12)):
        ops.append((circle(x, y, r), 1 + i % 2))
    flat_picture(path, width, height, palette, ops)


def dot_rows(width, height, step):
    """A grid of small dots, one span function for all of them."""
    radius = step / 8

    def spans(y):
        cy = (y // step) * step + step / 2
        d = abs(y - cy)
        if d >= radius:
            return []
        half = math.sqrt(radius * radius - d * d)
        return [(cx - half, cx + half) for cx in range(step // 2, width, step)]
    return spans


def draw_left(path, width, height, left):
    ground = rgb(left)
    palette = [ground, mix(ground, WHITE, 0.18), mix(ground, BLACK, 0.1)]
    ops = []
    for i, (x, y, r) in enumerate(scatter(width, height, 6, 5, width / 5, width / 2.5)):
        ops.append((circle(x, y, r), 1 + i % 2))
    flat_picture(path, width, height, palette, ops)


def draw_left_pattern(path, width, height, left):
    palette = [CLEAR, mix(rgb(left), WHITE, 0.3)[:3] + (90,)]
    ops = []
    for y in range(30, height, 60):
        ops.append((polygon([(width / 2, y - 16), (width / 2 + 16, y), (width / 2, y + 16),
                             (width / 2 - 16, y)]), 1))
    flat_picture(path, width, height, palette, ops)


def write_qrc():
    files = []
    for root, _, names in os.walk(TARGET):
        for name in names:
            files.append(os.path.relpath(os.path.join(root, name), TARGET).replace(os.sep, "/"))
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">',
             '    <!-- Skin pictures and skin-pack documents, stored uncompressed. -->',
             '    <qresource prefix="/MainWindow">']
    for name in sorted(files):
        lines.append('        <file compression-algorithm="none" alias="Resources/NewThemes/%s">skinthemes/%s</file>'
                     % (name, name))
    lines += ['    </qresource>', '</RCC>', '']
    with open(os.path.join(TARGET, "..", "skinthemes.qrc"), "w", newline="\n") as f:
        f.write("\n".join(lines))


def main():
    for name, (left, theme, chat, listground, rest, nail) in SKINS.items():
        folder = os.path.join(TARGET, name)
        draw_icons(folder, rest)
        draw_preview(os.path.join(folder, "bg_preview.png"), left, theme, chat, listground)
        draw_preview(os.path.join(folder, "bg_preview@2x.png"), left, theme, chat, listground, 2)
        for file_name, (w, h) in EXTRAS[name].items():
            path = os.path.join(folder, file_name)
            if file_name == "nail_on.png":
                draw_nail(path, nail, theme)
            elif file_name == "bg_chat.png":
                draw_chat(path, w, h, chat, theme)
            elif file_name == "bg_chat_pattern.png":
                flat_picture(path, w, h, [CLEAR, rgb(theme, 40)], [(dot_rows(w, h, 80), 1)])
            elif file_name == "bg_left.png":
                draw_left(path, w, h, left)
            elif file_name == "bg_left_pattern.png":
                draw_left_pattern(path, w, h, left)
            else:
                raise ValueError(file_name)
    write_qrc()


if __name__ == "__main__":
    main()
