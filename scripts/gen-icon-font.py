#!/usr/bin/python3
"""Builds the program's icon font, Resources/baseconfig/korvelimiconfont.ttf: one simple
glyph at every private-use code point the program shows. Glyphs at U+Exxx are drawn as
outlines with a centre mark, their "selected" twins at U+Fxxx filled; a few code points
have a shape of their own (close, minimise, dot, eye, warning).

Needs Debian's fontTools (a developer tool only; the font is committed):

    apt-get install python3-fonttools
    /usr/bin/python3 scripts/gen-icon-font.py

Add a code point to CODE_POINTS when the program starts to show a new glyph.
The output is the same on every run.
"""

import math
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET = os.path.join(HERE, "..", "Resources", "baseconfig", "korvelimiconfont.ttf")
FAMILY = "korvelimiconfont"

CODE_POINTS = [
    0xE601, 0xE602, 0xE605, 0xE607, 0xE609, 0xE615, 0xE618, 0xE61A, 0xE622, 0xE624,
    0xE625, 0xE626, 0xE627, 0xE628, 0xE629, 0xE62A, 0xE62B, 0xE62C, 0xE62D, 0xE630,
    0xE631, 0xE633, 0xE635, 0xE637, 0xE639, 0xE63A, 0xE63B, 0xE677, 0xE683, 0xE685,
    0xE690, 0xE691, 0xE698, 0xE699, 0xE69E, 0xE6A1, 0xE6C4, 0xE6D4, 0xE6D9, 0xE6F1,
    0xE6FC, 0xE6FD, 0xE703, 0xE718, 0xE719, 0xE71A, 0xE729, 0xE733, 0xE73E, 0xE740,
    0xE741, 0xE742, 0xE743,
    0xF605, 0xF615, 0xF618, 0xF624, 0xF630, 0xF636, 0xF639, 0xF650, 0xF657, 0xF659,
    0xF65A, 0xF66F, 0xF671, 0xF672, 0xF677, 0xF685, 0xF6A0, 0xF6EA, 0xF6ED, 0xF6EF,
    0xF6FC, 0xF6FD, 0xF703, 0xF733, 0xF73E, 0xF740, 0xF741, 0xF742, 0xF743,
]

UPM = 1024
ASCENT, DESCENT = 896, 128
# Qt centres a line box (ascent + descent) in the target rectangle, so a glyph drawn
# around this point sits in the middle of an icon.
CX, CY = UPM // 2, (ASCENT - DESCENT) // 2
R = 400  # half the size of a glyph

# ---------------------------------------------------------------- contours
# TrueType fills with the non-zero rule: outer contours clockwise, holes anticlockwise
# (y grows upwards).


def circle(cx, cy, r, hole=False, steps=48):
    pts = [(cx + r * math.sin(2 * math.pi * i / steps), cy + r * math.cos(2 * math.pi * i / steps))
           for i in range(steps)]
    return pts[::-1] if hole else pts


def box(x0, y0, x1, y1, hole=False):
    pts = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
    return pts[::-1] if hole else pts


def bar(ax, ay, bx, by, width):
    """A straight stroke from a to b."""
    dx, dy = bx - ax, by - ay
    length = math.hypot(dx, dy)
    nx, ny = -dy / length * width / 2, dx / length * width / 2
    pts = [(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)]
    return clockwise(pts)


def regular(cx, cy, r, sides, turn=0.0, hole=False):
    pts = [(cx + r * math.sin(turn + 2 * math.pi * i / sides), cy + r * math.cos(turn + 2 * math.pi * i / sides))
           for i in range(sides)]
    return pts[::-1] if hole else pts


def clockwise(pts):
    area = sum(pts[i][0] * pts[(i + 1) % len(pts)][1] - pts[(i + 1) % len(pts)][0] * pts[i][1]
               for i in range(len(pts)))
    return pts if area < 0 else pts[::-1]


def lens(cx, cy, w, h, hole=False, steps=24):
    """An eye shape: two circular arcs meeting at (cx -+ w, cy)."""
    radius = (w * w + h * h) / (2 * h)
    half = math.asin(w / radius)
    top = [(cx + radius * math.sin(a), cy - (radius - h) + radius * math.cos(a) - 0)
           for a in [-half + 2 * half * i / steps for i in range(steps + 1)]]
    bottom = [(x, 2 * cy - y) for x, y in top[::-1]][1:-1]
    pts = clockwise(top + bottom)
    return pts[::-1] if hole else pts


# ---------------------------------------------------------------- shapes

SPECIAL = {
    0xE62C: lambda: [bar(CX - 300, CY - 300, CX + 300, CY + 300, 90),
                     bar(CX - 300, CY + 300, CX + 300, CY - 300, 90)],          # close
    0xE62A: lambda: [box(CX - 320, CY - 45, CX + 320, CY + 45)],                  # minimise
    0xE629: lambda: [circle(CX - 70, CY + 70, 260), circle(CX - 70, CY + 70, 180, hole=True),
                     bar(CX + 110, CY - 110, CX + 330, CY - 330, 90)],            # search
    0xF6ED: lambda: [circle(CX, CY, 170)],                                        # title-bar dot
    0xF671: lambda: [lens(CX, CY, 400, 230), lens(CX, CY, 330, 160, hole=True),
                     circle(CX, CY, 120)],                                        # eye, shown
    0xF66F: lambda: [lens(CX, CY, 400, 230), lens(CX, CY, 330, 160, hole=True),
                     circle(CX, CY, 120), bar(CX - 330, CY - 330, CX + 330, CY + 330, 70)],  # eye, hidden
    0xF657: lambda: [regular(CX, CY + 40, 440, 3), regular(CX, CY + 40, 300, 3, hole=True),
                     box(CX - 40, CY - 60, CX + 40, CY + 170), box(CX - 40, CY - 170, CX + 40, CY - 100)],  # warning
}


def outline_shape(index):
    """Outline with a centre mark, for the resting glyphs."""
    kind = index % 5
    if kind == 0:
        return [circle(CX, CY, R), circle(CX, CY, R - 80, hole=True), circle(CX, CY, 110)]
    if kind == 1:
        return [box(CX - R + 30, CY - R + 30, CX + R - 30, CY + R - 30),
                box(CX - R + 110, CY - R + 110, CX + R - 110, CY + R - 110, hole=True),
                box(CX - 90, CY - 90, CX + 90, CY + 90)]
    if kind == 2:
        return [regular(CX, CY, R, 4), regular(CX, CY, R - 110, 4, hole=True), regular(CX, CY, 120, 4)]
    if kind == 3:
        return [box(CX - R, CY - 55, CX + R, CY + 55), box(CX - 55, CY - R, CX + 55, CY - 55),
                box(CX - 55, CY + 55, CX + 55, CY + R)]
    return [regular(CX, CY - 30, R + 40, 3), regular(CX, CY - 30, R - 110, 3, hole=True),
            circle(CX, CY, 100)]


def filled_shape(index):
    kind = index % 5
    if kind == 0:
        return [circle(CX, CY, R)]
    if kind == 1:
        return [box(CX - R + 30, CY - R + 30, CX + R - 30, CY + R - 30)]
    if kind == 2:
        return [regular(CX, CY, R, 4)]
    if kind == 3:
        return [box(CX - R, CY - 90, CX + R, CY + 90), box(CX - 90, CY - R, CX + 90, CY + R)]
    return [regular(CX, CY - 30, R + 40, 3)]


def contours_for(code):
    if code in SPECIAL:
        return SPECIAL[code]()
    index = code & 0xFFF
    return filled_shape(index) if code >= 0xF000 else outline_shape(index)


def glyph_of(contours):
    pen = TTGlyphPen(None)
    for pts in contours:
        pts = [(int(round(x)), int(round(y))) for x, y in pts]
        pen.moveTo(pts[0])
        for p in pts[1:]:
            pen.lineTo(p)
        pen.closePath()
    return pen.glyph()


def main():
    names = [".notdef", "space"] + ["uni%04X" % c for c in CODE_POINTS]
    glyphs = {".notdef": glyph_of([box(100, 0, 600, 700), box(160, 60, 540, 640, hole=True)]),
              "space": glyph_of([])}
    xmins = {".notdef": 100, "space": 0}
    for code in CODE_POINTS:
        contours = contours_for(code)
        glyphs["uni%04X" % code] = glyph_of(contours)
        xmins["uni%04X" % code] = int(round(min(x for pts in contours for x, _ in pts)))

    fb = FontBuilder(UPM, isTTF=True)
    fb.setupGlyphOrder(names)
    cmap = {0x20: "space"}
    cmap.update({c: "uni%04X" % c for c in CODE_POINTS})
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (UPM if n != "space" else UPM // 3, xmins[n]) for n in names})
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    fb.setupNameTable({"familyName": FAMILY, "styleName": "Regular",
                       "uniqueFontIdentifier": FAMILY + " Regular", "fullName": FAMILY,
                       "psName": FAMILY, "version": "Version 1.000"})
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
                usWinAscent=ASCENT, usWinDescent=DESCENT, achVendID="NONE")
    fb.setupPost()
    # Fixed stamps keep the file identical from run to run.
    fb.updateHead(created=0, modified=0)
    os.makedirs(os.path.dirname(TARGET), exist_ok=True)
    fb.save(TARGET)


if __name__ == "__main__":
    main()
