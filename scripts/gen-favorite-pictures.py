#!/usr/bin/python3
"""Draws the pictures of the saved favorites pages: the delivered marks under
Resources/html/messagetemplate/images/, the hot-topic avatar under
Resources/images/dynamic/ and the video window's pause and play buttons under
Resources/images/chatdialog/ (Resources/images/ChatDialog links to it). The pictures are committed; run this only to redraw them
(Debian's python3-pil):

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
ORANGE = (255, 138, 52, 255)
DYNAMIC = os.path.join(HERE, "..", "Resources", "images", "dynamic")
CHATDIALOG = os.path.join(HERE, "..", "Resources", "images", "chatdialog")
GREY = (90, 94, 102, 255)


def delivered(colour):
    """A round seal with a tick, drawn large and scaled down for smooth edges."""
    big = 64
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse([2, 2, big - 3, big - 3], fill=colour)
    draw.line([(17, 33), (28, 44), (47, 22)], fill=WHITE, width=7)
    return image.resize((16, 16), Image.LANCZOS)


def hot_topic():
    """Avatar of a topic without one: a hash sign on a rounded square."""
    big = 360
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([0, 0, big - 1, big - 1], radius=72, fill=ORANGE)
    for x in (140, 210):
        draw.line([(x + 12, 84), (x - 12, 276)], fill=WHITE, width=26)
    for y in (145, 215):
        draw.line([(92, y), (268, y)], fill=WHITE, width=26)
    return image.resize((90, 90), Image.LANCZOS)


def video_button(playing, colour):
    """A round button: two bars (pause) while a video plays, else a triangle (play)."""
    big = 208
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse([4, 4, big - 5, big - 5], fill=colour)
    if playing:
        for x in (70, 118):
            draw.rounded_rectangle([x, 60, x + 20, 148], radius=6, fill=WHITE)
    else:
        draw.polygon([(80, 56), (80, 152), (156, 104)], fill=WHITE)
    return image.resize((26, 26), Image.LANCZOS)


def main():
    os.makedirs(TARGET, exist_ok=True)
    delivered(GREEN).save(os.path.join(TARGET, "ic_chat_success.png"), optimize=True)
    delivered(BLUE).save(os.path.join(TARGET, "ic_chat_success_blue.png"), optimize=True)
    os.makedirs(DYNAMIC, exist_ok=True)
    hot_topic().save(os.path.join(DYNAMIC, "head_icon_hot_topic.png"), optimize=True)
    os.makedirs(CHATDIALOG, exist_ok=True)
    for name, playing in (("pause", True), ("play", False)):
        video_button(playing, GREY).save(os.path.join(CHATDIALOG, name + ".png"), optimize=True)
        video_button(playing, GREEN).save(os.path.join(CHATDIALOG, name + "Hover.png"), optimize=True)
    link = os.path.join(HERE, "..", "Resources", "images", "ChatDialog")
    if not os.path.lexists(link):
        os.symlink("chatdialog", link)


if __name__ == "__main__":
    main()
