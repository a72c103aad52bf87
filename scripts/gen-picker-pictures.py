#!/usr/bin/python3
"""Draws the emoticon picker's set-bar pictures under Resources/images/ (lower-case folders):
the buttons of the built-in sets, the add-packet button and the cover of a packet that
failed to download. The pictures are committed; run this only to redraw them (Debian's
python3-pil):

    /usr/bin/python3 scripts/gen-picker-pictures.py

The output is the same on every run.
"""

import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
IMAGES = os.path.join(HERE, "..", "Resources", "images")

# Drawn this many times larger, then scaled down for smooth edges.
SCALE = 8

INK = (64, 52, 40, 255)
GREY = (160, 164, 170, 255)
LIGHT = (222, 224, 228, 255)
RED = (230, 81, 61, 255)
WHITE = (255, 255, 255, 255)


def canvas(size):
    big = size * SCALE
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    return image, ImageDraw.Draw(image)


def box(cx, cy, rx, ry=None):
    """The bounding box of an ellipse around (cx, cy), in the large drawing's units."""
    ry = rx if ry is None else ry
    return [(cx - rx) * SCALE, (cy - ry) * SCALE, (cx + rx) * SCALE, (cy + ry) * SCALE]


def finish(image, size, path):
    """Writes the picture and its double-size twin "<name>@2x.png" for scaled screens."""
    image.resize((size, size), Image.LANCZOS).save(path, "PNG", optimize=True)
    stem, suffix = os.path.splitext(path)
    image.resize((2 * size, 2 * size), Image.LANCZOS).save(stem + "@2x" + suffix, "PNG", optimize=True)


def face(draw, cx, cy, eye_dx=4.5, eye_y=-2.0, smile=5.0):
    """Two round eyes and a smiling mouth around (cx, cy)."""
    for dx in (-eye_dx, eye_dx):
        draw.ellipse(box(cx + dx, cy + eye_y, 1.4, 1.8), fill=INK)
    draw.arc(box(cx, cy + 1.5, smile, 3.8), 20, 160, fill=INK, width=int(1.3 * SCALE))


def emoji_set(path, size=40):
    """A round yellow smiling face."""
    image, draw = canvas(size)
    c = size / 2
    draw.ellipse(box(c, c, 13), fill=(255, 200, 40, 255), outline=(226, 160, 20, 255), width=SCALE)
    face(draw, c, c)
    finish(image, size, path)


def bun_set(path, size=40):
    """A steamed bun with pleats on top and a smiling face: the default set."""
    image, draw = canvas(size)
    c = size / 2
    draw.ellipse(box(c, c + 2, 14, 11), fill=(255, 246, 228, 255), outline=(214, 190, 150, 255), width=SCALE)
    for dx in (-4, 0, 4):
        draw.arc(box(c + dx, c - 7, 2.5, 3), 200, 340, fill=(214, 190, 150, 255), width=SCALE)
    draw.ellipse(box(c - 8, c + 4, 2.2, 1.4), fill=(255, 170, 170, 255))
    draw.ellipse(box(c + 8, c + 4, 2.2, 1.4), fill=(255, 170, 170, 255))
    face(draw, c, c + 3, eye_dx=4, eye_y=-1.5, smile=3.5)
    finish(image, size, path)


def dragon_set(path, size=40):
    """A green round head with two horns and nostrils."""
    image, draw = canvas(size)
    c = size / 2
    horn = (250, 210, 90, 255)
    for side in (-1, 1):
        x = c + side * 7
        draw.polygon([((x - 2.5) * SCALE, (c - 8) * SCALE), ((x + 2.5) * SCALE, (c - 8) * SCALE),
                      ((x + side * 3) * SCALE, (c - 15) * SCALE)], fill=horn)
    draw.ellipse(box(c, c + 1, 13, 12), fill=(96, 190, 110, 255), outline=(60, 140, 76, 255), width=SCALE)
    draw.ellipse(box(c, c + 6, 7, 4.5), fill=(170, 226, 170, 255))
    for dx in (-2.5, 2.5):
        draw.ellipse(box(c + dx, c + 5.5, 0.9, 0.9), fill=INK)
    for dx in (-5, 5):
        draw.ellipse(box(c + dx, c - 3, 1.5, 2), fill=INK)
    finish(image, size, path)


def cat_set(path, size=40):
    """A pink cat face with pointed ears and whiskers."""
    image, draw = canvas(size)
    c = size / 2
    pink = (255, 160, 190, 255)
    edge = (220, 110, 150, 255)
    for side in (-1, 1):
        draw.polygon([((c + side * 12) * SCALE, (c - 2) * SCALE), ((c + side * 3) * SCALE, (c - 10) * SCALE),
                      ((c + side * 12) * SCALE, (c - 15) * SCALE)], fill=edge)
    draw.ellipse(box(c, c + 2, 13, 11), fill=pink, outline=edge, width=SCALE)
    face(draw, c, c + 2, eye_dx=5, eye_y=-2, smile=2.5)
    for side in (-1, 1):
        for dy in (-1, 1.5):
            draw.line([((c + side * 8) * SCALE, (c + 4) * SCALE), ((c + side * 14) * SCALE, (c + 4 + dy) * SCALE)],
                      fill=INK, width=int(0.7 * SCALE))
    finish(image, size, path)


def add_packet(path, size=40):
    """A grey plus on a light round field."""
    image, draw = canvas(size)
    c = size / 2
    draw.ellipse(box(c, c, 12), fill=LIGHT)
    draw.rectangle(box(c, c, 1, 7), fill=GREY)
    draw.rectangle(box(c, c, 7, 1), fill=GREY)
    finish(image, size, path)


def failed_cover(path, size=60):
    """A grey picture frame with hills and a sun, and a red round mark at its corner."""
    image, draw = canvas(size)
    draw.rounded_rectangle([6 * SCALE, 10 * SCALE, 50 * SCALE, 46 * SCALE], radius=4 * SCALE, fill=WHITE,
                           outline=GREY, width=2 * SCALE)
    draw.ellipse(box(18, 20, 3.5), fill=LIGHT)
    draw.polygon([(10 * SCALE, 42 * SCALE), (22 * SCALE, 28 * SCALE), (30 * SCALE, 36 * SCALE),
                  (36 * SCALE, 30 * SCALE), (46 * SCALE, 42 * SCALE)], fill=GREY)
    draw.ellipse(box(48, 44, 9), fill=RED, outline=WHITE, width=2 * SCALE)
    draw.rectangle(box(48, 41.5, 1.1, 4), fill=WHITE)
    draw.rectangle(box(48, 48.5, 1.1, 1.1), fill=WHITE)
    finish(image, size, path)


def main():
    icon = os.path.join(IMAGES, "icon")
    emotion = os.path.join(IMAGES, "emotion")
    os.makedirs(icon, exist_ok=True)
    os.makedirs(emotion, exist_ok=True)
    emoji_set(os.path.join(icon, "01emoji.png"))
    cat_set(os.path.join(icon, "03mwtr.png"))
    dragon_set(os.path.join(icon, "04dragon.png"))
    bun_set(os.path.join(icon, "05baozi.png"))
    add_packet(os.path.join(emotion, "addImage.png"))
    failed_cover(os.path.join(emotion, "emotionFailed.png"))


if __name__ == "__main__":
    main()
