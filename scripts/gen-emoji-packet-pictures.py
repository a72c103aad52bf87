#!/usr/bin/python3
"""Draws the pictures of the emoji packet windows under Resources/images/ (lower-case
folders). The pictures are committed; run this only to redraw them (Debian's python3-pil):

    /usr/bin/python3 scripts/gen-emoji-packet-pictures.py

The output is the same on every run.
"""

import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
IMAGES = os.path.join(HERE, "..", "Resources", "images")

GREEN = (52, 187, 156, 255)
PALE_GREEN = (214, 242, 235, 255)
GREY = (187, 187, 187, 255)
PALE = (242, 242, 242, 255)
WHITE = (255, 255, 255, 255)


def _face(draw, box, colour, width):
    """A round smiling face inside box, drawn in outline."""
    x0, y0, x1, y1 = box
    size = x1 - x0
    draw.ellipse(box, outline=colour, width=width)
    eye = max(2, size // 12)
    for cx in (x0 + size * 0.35, x0 + size * 0.65):
        cy = y0 + size * 0.4
        draw.ellipse([cx - eye, cy - eye, cx + eye, cy + eye], fill=colour)
    draw.arc([x0 + size * 0.28, y0 + size * 0.38, x1 - size * 0.28, y1 - size * 0.22], 20, 160,
             fill=colour, width=width)


def detail_background(scale=1):
    """Banner of a packet's detail page before its own picture arrives: a soft green
    ground with a row of pale faces. scale draws it on a finer grid, for scaled screens."""
    width, height = 520 * scale, 240 * scale
    image = Image.new("RGBA", (width, height), PALE_GREEN)
    draw = ImageDraw.Draw(image)
    for row in range(height):
        shade = int(18 * row / height)
        draw.line([(0, row), (width, row)], fill=(214 - shade, 242 - shade // 2, 235 - shade, 255))
    for n in range(5):
        x = 40 + n * 96
        _face(draw, [x * scale, 80 * scale, (x + 72) * scale, 152 * scale], WHITE, 5 * scale)
    return image


def cover_default():
    """Cover of a packet whose own cover is missing: a grey face on a pale tile."""
    size = 60
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([0, 0, size - 1, size - 1], radius=6, fill=PALE)
    _face(draw, [12, 12, 48, 48], GREY, 3)
    return image


def cancel_download(scale=1):
    """Cancel mark beside a download's progress bar: a grey cross in a light circle. scale
    draws it on a finer grid, for scaled screens."""
    size = 20 * scale
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)

    def at(x, y):
        # The centre of a pixel of the plain picture, on the finer grid.
        return (x * scale + (scale - 1) / 2, y * scale + (scale - 1) / 2)

    draw.ellipse([2 * scale, 2 * scale, 18 * scale - 1, 18 * scale - 1], fill=(224, 224, 224, 255))
    draw.line([at(7, 7), at(13, 13)], fill=(120, 120, 120, 255), width=2 * scale)
    draw.line([at(13, 7), at(7, 13)], fill=(120, 120, 120, 255), width=2 * scale)
    return image


def no_content():
    """Empty-list picture: an open box with a faint face above it."""
    width, height = 180, 140
    image = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    box = (221, 227, 234, 255)
    draw.polygon([(40, 80), (140, 80), (128, 130), (52, 130)], fill=box)
    draw.polygon([(40, 80), (20, 64), (72, 64), (90, 80)], fill=(206, 214, 223, 255))
    draw.polygon([(140, 80), (160, 64), (108, 64), (90, 80)], fill=(206, 214, 223, 255))
    _face(draw, [70, 8, 110, 48], GREY, 3)
    return image


PICTURES = [
    ("emotion/emotionDetailBackGroup.png", detail_background),
    ("emotion/emotionDetailBackGroup@2x.png", lambda: detail_background(2)),
    ("icon/promotiondefault.png", cover_default),
    ("icon/ic_main_delete1.png", cancel_download),
    ("icon/ic_main_delete1@2x.png", lambda: cancel_download(2)),
    ("frienddetail/nocontent.png", no_content),
]


def main():
    for relative, draw in PICTURES:
        path = os.path.join(IMAGES, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        draw().save(path, "PNG", optimize=True)
        print(os.path.relpath(path, os.path.join(HERE, "..")))


if __name__ == "__main__":
    main()
