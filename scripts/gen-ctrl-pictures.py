#!/usr/bin/python3
"""Draws the pictures of the widget library under Resources/images/ (lower-case folders).
The pictures are committed; run this only to redraw them (Debian's python3-pil):

    /usr/bin/python3 scripts/gen-ctrl-pictures.py

The output is the same on every run. Add a picture by adding a row to PICTURES.
"""

import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
IMAGES = os.path.join(HERE, "..", "Resources", "images")


def bg_main():
    """Tile under the content of the frameless dialogs: near-white paper with a faint
    diagonal weave, light enough for any skin colour to show through at 230/255."""
    size = 64
    image = Image.new("RGBA", (size, size), (252, 252, 252, 255))
    draw = ImageDraw.Draw(image)
    for offset in range(-size, size, 8):
        draw.line([(offset, 0), (offset + size, size)], fill=(246, 246, 246, 255), width=1)
        draw.line([(offset + size, 0), (offset, size)], fill=(249, 249, 249, 255), width=1)
    return image


# (path below Resources/images, size the code expects, drawing function)
PICTURES = [
    ("commonctrls/bg_main.png", (64, 64), bg_main),
]


def main():
    for relative, size, draw in PICTURES:
        image = draw()
        assert image.size == size, relative
        path = os.path.join(IMAGES, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        image.save(path, "PNG", optimize=True)
        print(os.path.relpath(path, os.path.join(HERE, "..")))


if __name__ == "__main__":
    main()
