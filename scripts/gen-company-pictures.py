#!/usr/bin/python3
"""Draws the company picture of the company list and switch dialog under
Resources/images/loginwindow/. The picture is committed; run this only to redraw it
(Debian's python3-pil):

    /usr/bin/python3 scripts/gen-company-pictures.py

The output is the same on every run.
"""

import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET = os.path.join(HERE, "..", "Resources", "images", "loginwindow", "icon_company.png")

BLUE = (43, 131, 253, 255)
WHITE = (255, 255, 255, 255)


def company():
    """An office block on a round field, drawn large and scaled down for smooth edges."""
    big = 360
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse([0, 0, big - 1, big - 1], fill=BLUE)
    draw.rectangle([112, 88, 248, 276], fill=WHITE)
    for row in range(4):
        for col in range(3):
            x = 130 + col * 40
            y = 106 + row * 36
            draw.rectangle([x, y, x + 20, y + 18], fill=BLUE)
    draw.rectangle([160, 236, 200, 276], fill=BLUE)
    draw.rectangle([88, 270, 272, 284], fill=WHITE)
    return image.resize((90, 90), Image.LANCZOS)


def main():
    os.makedirs(os.path.dirname(TARGET), exist_ok=True)
    company().save(TARGET, optimize=True)


if __name__ == "__main__":
    main()
