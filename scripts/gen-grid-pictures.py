#!/usr/bin/python3
"""Draws the emoticon grid's pictures under Resources/images/ (lower-case folders): the
download placeholder, the failed-download mark and the cloud group's add tile.
The pictures are committed; run this only to redraw them (Debian's python3-pil):

    /usr/bin/python3 scripts/gen-grid-pictures.py

The output is the same on every run.
"""

import math
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
IMAGES = os.path.join(HERE, "..", "Resources", "images")

BLUE = (43, 131, 253)
GREY = (190, 190, 190)
RED = (230, 81, 61, 255)
WHITE = (255, 255, 255, 255)


def spinner_frame(step, steps=8, size=24):
    """Eight dots on a ring; the dot at step is darkest, the ones behind it fade."""
    image = Image.new("RGB", (size, size), (255, 255, 255))
    draw = ImageDraw.Draw(image)
    centre, radius, dot = size / 2.0, size / 2.0 - 4, 2.2
    for n in range(steps):
        angle = 2 * math.pi * n / steps - math.pi / 2
        x, y = centre + radius * math.cos(angle), centre + radius * math.sin(angle)
        fade = ((step - n) % steps) / float(steps)
        colour = tuple(int(c + (255 - c) * fade) for c in BLUE)
        draw.ellipse([x - dot, y - dot, x + dot, y + dot], fill=colour)
    return image


def loading(path):
    frames = [spinner_frame(s).quantize(32) for s in range(8)]
    frames[0].save(path, "GIF", save_all=True, append_images=frames[1:], duration=100, loop=0)


def failed(path, size=24, scale=1):
    """A red round mark with an exclamation point; scale draws it on a finer grid (the
    double-size twin for scaled screens)."""
    def box(x0, y0, x1, y1):
        return [x0 * scale, y0 * scale, (x1 + 1) * scale - 1, (y1 + 1) * scale - 1]

    image = Image.new("RGBA", (size * scale, size * scale), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse(box(1, 1, size - 2, size - 2), fill=RED)
    draw.rectangle(box(11, 5, 12, 14), fill=WHITE)
    draw.rectangle(box(11, 17, 12, 18), fill=WHITE)
    image.save(path, "PNG", optimize=True)


def add_tile(path, size=40):
    """A dashed grey square with a plus in its middle."""
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    grey = GREY + (255,)
    for start in range(1, size - 1, 6):
        end = min(start + 3, size - 2)
        for edge in (1, size - 2):
            draw.line([(start, edge), (end, edge)], fill=grey)
            draw.line([(edge, start), (edge, end)], fill=grey)
    mid = size // 2
    draw.rectangle([mid - 1, 10, mid, size - 11], fill=grey)
    draw.rectangle([10, mid - 1, size - 11, mid], fill=grey)
    image.save(path, "PNG", optimize=True)


def main():
    os.makedirs(os.path.join(IMAGES, "searchfriend"), exist_ok=True)
    loading(os.path.join(IMAGES, "searchfriend", "kvim_Loading.gif"))
    failed(os.path.join(IMAGES, "icon", "failed.png"))
    failed(os.path.join(IMAGES, "icon", "failed@2x.png"), scale=2)
    add_tile(os.path.join(IMAGES, "icon", "addImage.png"))
    link = os.path.join(IMAGES, "SearchFriend")
    if not os.path.lexists(link):
        os.symlink("searchfriend", link)


if __name__ == "__main__":
    main()
