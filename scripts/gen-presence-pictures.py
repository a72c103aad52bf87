#!/usr/bin/python3
"""Draws the presence icons of the main window's head picture under
Resources/images/mainwindow/ (which the program reads as Resources/Images/MainWindow/):
kvOnline_<theme>.png, kvAway_<theme>.png, kvBusy_<theme>.png and kvOffline_<theme>.png for
the three built-in themes (the themes of the theme file use the green ones). The pictures
are committed; run this only to redraw them (Debian's python3-pil):

    /usr/bin/python3 scripts/gen-presence-pictures.py

The output is the same on every run.
"""

import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET = os.path.join(HERE, "..", "Resources", "images", "mainwindow")

# The left column's colour of each theme rings the dot, so it sits cleanly on the column.
THEMES = {
    "ThemeGreen": (52, 187, 156, 255),
    "ThemeBlue": (43, 131, 253, 255),
    "ThemeGrey": (60, 61, 64, 255),
}

WHITE = (255, 255, 255, 255)
STATES = {
    "kvOnline": (82, 196, 26, 255),
    "kvAway": (250, 173, 20, 255),
    "kvBusy": (245, 34, 45, 255),
    "kvOffline": (170, 174, 179, 255),
}

SIZE = 12
SCALE = 16


def icon(state, ring):
    """A status dot in a ring of the theme colour, drawn large and scaled down."""
    big = SIZE * SCALE
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse([0, 0, big - 1, big - 1], fill=ring)
    inset = int(1.6 * SCALE)
    draw.ellipse([inset, inset, big - 1 - inset, big - 1 - inset], fill=STATES[state])
    centre = big // 2
    if state == "kvAway":
        # A clock's hands.
        draw.rectangle([centre - SCALE // 2, int(3.4 * SCALE), centre + SCALE // 2, centre], fill=WHITE)
        draw.rectangle([centre - SCALE // 2, centre - SCALE // 2, int(8.4 * SCALE), centre + SCALE // 2], fill=WHITE)
    elif state == "kvBusy":
        # A bar: do not disturb.
        draw.rectangle([int(3.6 * SCALE), centre - int(0.7 * SCALE), big - int(3.6 * SCALE), centre + int(0.7 * SCALE)],
                       fill=WHITE)
    elif state == "kvOffline":
        # A hollow dot.
        hole = int(3.7 * SCALE)
        draw.ellipse([hole, hole, big - 1 - hole, big - 1 - hole], fill=WHITE)
    return image.resize((SIZE, SIZE), Image.LANCZOS)


def main():
    os.makedirs(TARGET, exist_ok=True)
    for theme, ring in THEMES.items():
        for state in STATES:
            icon(state, ring).save(os.path.join(TARGET, "%s_%s.png" % (state, theme)), optimize=True)


if __name__ == "__main__":
    main()
