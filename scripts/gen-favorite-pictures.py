#!/usr/bin/python3
"""Draws the pictures of the saved favorites pages: the delivered marks under
Resources/html/messagetemplate/images/, the hot-topic avatar under
Resources/images/dynamic/ and the video window's pause and play buttons under
Resources/images/chatdialog/ (Resources/images/ChatDialog links to it); and those of
the favorites list: the waiting and failed pictures and the video mark under
Resources/images/favorite/, the service avatar under Resources/images/frienddetail/ and
the empty-list picture Resources/images/default.png (read as Resources/image/, a link).
The pictures are committed; run this only to redraw them
(Debian's python3-pil):

    /usr/bin/python3 scripts/gen-favorite-pictures.py

The output is the same on every run.
"""

import math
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


PALE = (236, 238, 240, 255)
LINE = (196, 200, 206, 255)
FAVORITE = os.path.join(HERE, "..", "Resources", "images", "favorite")
FRIENDDETAIL = os.path.join(HERE, "..", "Resources", "images", "frienddetail")
IMAGES = os.path.join(HERE, "..", "Resources", "images")


def landscape(draw, box, colour):
    """A framed hill and sun inside box (left, top, right, bottom)."""
    left, top, right, bottom = box
    w, h = right - left, bottom - top
    draw.rounded_rectangle(box, radius=w // 12, outline=colour, width=max(2, w // 20))
    draw.polygon([(left + w * 0.12, bottom - h * 0.12), (left + w * 0.42, top + h * 0.45),
                  (left + w * 0.62, top + h * 0.68), (left + w * 0.74, top + h * 0.56),
                  (right - w * 0.12, bottom - h * 0.12)], fill=colour)
    draw.ellipse([left + w * 0.66, top + h * 0.16, left + w * 0.82, top + h * 0.32], fill=colour)


def waiting_picture():
    """A picture not yet downloaded: a faint landscape on pale grey."""
    big = 4 * 120
    image = Image.new("RGBA", (big, big), PALE)
    landscape(ImageDraw.Draw(image), [120, 140, 360, 340], LINE)
    return image.resize((120, 120), Image.LANCZOS)


def failed_picture():
    """A service picture that could not be fetched: the landscape torn by a white gap."""
    big = 4 * 120
    image = Image.new("RGBA", (big, big), PALE)
    draw = ImageDraw.Draw(image)
    landscape(draw, [120, 140, 360, 340], LINE)
    draw.line([(250, 120), (222, 200), (262, 260), (230, 360)], fill=PALE, width=18)
    return image.resize((120, 120), Image.LANCZOS)


def video_mark():
    """Corner mark of a video favorite: a white play sign on a dark disc."""
    big = 128
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse([2, 2, big - 3, big - 3], fill=(0, 0, 0, 150), outline=WHITE, width=8)
    draw.polygon([(50, 36), (50, 92), (94, 64)], fill=WHITE)
    return image.resize((32, 32), Image.LANCZOS)


def service_avatar():
    """Avatar of a service number without its own: a white bell on a green disc."""
    big = 360
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse([0, 0, big - 1, big - 1], fill=GREEN)
    draw.pieslice([100, 80, 260, 240], start=180, end=360, fill=WHITE)
    draw.rectangle([100, 160, 260, 240], fill=WHITE)
    draw.rounded_rectangle([80, 232, 280, 256], radius=12, fill=WHITE)
    draw.ellipse([160, 252, 200, 292], fill=WHITE)
    draw.ellipse([168, 62, 192, 86], fill=WHITE)
    return image.resize((90, 90), Image.LANCZOS)


def empty_favorites():
    """The favorites page before anything is listed: a star on a card."""
    big_w, big_h = 4 * 240, 4 * 189
    image = Image.new("RGBA", (big_w, big_h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([240, 180, 720, 600], radius=40, fill=PALE, outline=LINE, width=14)
    points = []
    for i in range(10):
        radius = 150 if i % 2 == 0 else 62
        angle = math.pi / 2 + i * math.pi / 5
        points.append((480 + radius * math.cos(angle), 400 - radius * math.sin(angle)))
    draw.polygon(points, fill=(255, 196, 64, 255))
    return image.resize((240, 189), Image.LANCZOS)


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
    os.makedirs(FAVORITE, exist_ok=True)
    waiting_picture().save(os.path.join(FAVORITE, "icon_default.png"), optimize=True)
    failed_picture().save(os.path.join(FAVORITE, "serviceMsgPicFailed.png"), optimize=True)
    video_mark().save(os.path.join(FAVORITE, "iconVedio.png"), optimize=True)
    service_avatar().save(os.path.join(FRIENDDETAIL, "ic_portrait_server_90.png"), optimize=True)
    empty_favorites().save(os.path.join(IMAGES, "default.png"), optimize=True)
    link = os.path.join(HERE, "..", "Resources", "image")
    if not os.path.lexists(link):
        os.symlink("images", link)


if __name__ == "__main__":
    main()
