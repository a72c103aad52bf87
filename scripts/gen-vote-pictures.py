#!/usr/bin/python3
"""Draws the pictures of the votes under Resources/images/ (lower-case folders).
The pictures are committed; run this only to redraw them (Debian's python3-pil):

    /usr/bin/python3 scripts/gen-vote-pictures.py

The output is the same on every run.
"""

import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
IMAGES = os.path.join(HERE, "..", "Resources", "images")

GREEN = (52, 187, 156, 255)
BLUE = (43, 131, 253, 255)
GREY = (170, 170, 170, 255)
RED = (230, 81, 61, 255)
WHITE = (255, 255, 255, 255)


def status(colour, mark):
    """Corner badge of a vote card: a round seal with a mark (tick, bar or cross)."""
    size = 64
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse([4, 4, 59, 59], outline=colour, width=4)
    draw.ellipse([13, 13, 50, 50], fill=colour)
    if mark == "tick":
        draw.line([(21, 32), (29, 40), (43, 24)], fill=WHITE, width=5)
    elif mark == "bar":
        draw.line([(21, 32), (43, 32)], fill=WHITE, width=5)
    else:
        draw.line([(23, 23), (41, 41)], fill=WHITE, width=5)
        draw.line([(41, 23), (23, 41)], fill=WHITE, width=5)
    return image


def check(colour, filled):
    """Check mark of an option: a ring, filled with a white tick when chosen."""
    size = 36
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    if filled:
        draw.ellipse([1, 1, 34, 34], fill=colour)
        draw.line([(9, 18), (15, 24), (27, 12)], fill=WHITE, width=4)
    else:
        draw.ellipse([2, 2, 33, 33], fill=WHITE, outline=colour, width=3)
    return image


def placeholder():
    """Picture area of an option without a picture: a framed landscape on pale grey."""
    size = 142
    image = Image.new("RGBA", (size, size), (236, 238, 240, 255))
    draw = ImageDraw.Draw(image)
    draw.rectangle([41, 46, 101, 96], outline=(196, 200, 206, 255), width=3)
    draw.polygon([(46, 91), (64, 68), (78, 84), (86, 76), (96, 91)], fill=(196, 200, 206, 255))
    draw.ellipse([80, 54, 90, 64], fill=(196, 200, 206, 255))
    return image


def no_application():
    """Deleted vote: an empty tray with a faint cross above it."""
    image = Image.new("RGBA", (240, 186), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([40, 100, 200, 160], radius=10, outline=(200, 204, 210, 255), width=5)
    draw.line([(40, 120), (90, 120), (100, 135), (140, 135), (150, 120), (200, 120)], fill=(200, 204, 210, 255),
              width=5)
    draw.line([(100, 30), (140, 70)], fill=(214, 218, 224, 255), width=7)
    draw.line([(140, 30), (100, 70)], fill=(214, 218, 224, 255), width=7)
    return image


def failed():
    """A load that failed: a cloud with a broken link."""
    image = Image.new("RGBA", (360, 280), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    cloud = (210, 214, 220, 255)
    draw.ellipse([90, 90, 190, 190], fill=cloud)
    draw.ellipse([150, 60, 270, 180], fill=cloud)
    draw.rounded_rectangle([80, 140, 290, 210], radius=35, fill=cloud)
    draw.line([(150, 175), (175, 150)], fill=WHITE, width=9)
    draw.line([(195, 150), (220, 125)], fill=WHITE, width=9)
    return image


def calendar():
    """Drop-down mark of the end-time box: a small calendar leaf."""
    image = Image.new("RGBA", (36, 36), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([4, 7, 31, 31], radius=3, outline=GREY, width=3)
    draw.rectangle([4, 7, 31, 13], fill=GREY)
    draw.line([(11, 3), (11, 10)], fill=GREY, width=3)
    draw.line([(24, 3), (24, 10)], fill=GREY, width=3)
    for row in range(2):
        for col in range(3):
            x = 10 + col * 7
            y = 18 + row * 6
            draw.rectangle([x, y, x + 3, y + 3], fill=GREY)
    return image


PICTURES = [
    ("vote/vote_status_underway.png", lambda: status(GREEN, "tick")),
    ("vote/vote_status_over.png", lambda: status(GREY, "bar")),
    ("vote/vote_status_deleted.png", lambda: status(RED, "cross")),
    ("icon/kvim_ic_vote_normal.png", lambda: check(GREY, False)),
    ("icon/kvim_ic_vote_hover.png", lambda: check(GREEN, False)),
    ("icon/kvim_ic_vote_hover02.png", lambda: check(BLUE, False)),
    ("icon/kvim_ic_vote_pressed.png", lambda: check(GREEN, True)),
    ("icon/kvim_ic_vote_pressed02.png", lambda: check(BLUE, True)),
    ("icon/kvim_ic_vote_background.png", placeholder),
    ("frienddetail/noapplication.png", no_application),
    ("frienddetail/failed.png", failed),
    ("icon/ic_btn_votecalendar.png", calendar),
]


def main():
    for name, draw in PICTURES:
        path = os.path.join(IMAGES, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        draw().save(path, optimize=True)


if __name__ == "__main__":
    main()
