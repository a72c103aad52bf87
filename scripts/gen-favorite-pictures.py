#!/usr/bin/python3
"""Draws the delivered-mark pictures of the saved chat-record page under
Resources/html/messagetemplate/images/. The pictures are committed; run this only to
redraw them (Debian's python3-pil):

    /usr/bin/python3 scripts/gen-favorite-pictures.py

The output is the same on every run.
"""

import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET = os.path.join(HERE, "..", "Resources", "html", "messagetemplate", "images")

GREEN = (52, 187, 156, 255)
BLUE = (43, 131, 253, 255)
WHITE = (255, 255, 255, 255)


def delivered(colour):
    """A round seal with a tick, drawn large and scaled down for smooth edges."""
    big = 64
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse([2, 2, big - 3, big - 3], fill=colour)
    draw.line([(17, 33), (28, 44), (47, 22)], fill=WHITE, width=7)
    return image.resize((16, 16), Image.LANCZOS)


def main():
    os.makedirs(TARGET, exist_ok=True)
    delivered(GREEN).save(os.path.join(TARGET, "ic_chat_success.png"), optimize=True)
    delivered(BLUE).save(os.path.join(TARGET, "ic_chat_success_blue.png"), optimize=True)


if __name__ == "__main__":
    main()
