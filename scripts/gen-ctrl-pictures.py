#!/usr/bin/python3
"""Draws the pictures of the widget library under Resources/images/ (lower-case folders).
The pictures are committed; run this only to redraw them (Debian's python3-pil):

    /usr/bin/python3 scripts/gen-ctrl-pictures.py

The output is the same on every run. Add a picture by adding a row to PICTURES.
"""

import math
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


def default_head():
    """Head picture of a contact without one: a pale silhouette on a grey-blue ground.
    Shown cut to a circle, so the figure stays inside the inscribed circle."""
    size = 100
    image = Image.new("RGBA", (size, size), (221, 227, 234, 255))
    draw = ImageDraw.Draw(image)
    figure = (186, 195, 206, 255)
    draw.ellipse([32, 18, 68, 54], fill=figure)
    draw.ellipse([16, 60, 84, 128], fill=figure)
    return image


def mini_to_taskbar():
    """Window icon of the small dialogs: a white speech bubble on a green tile."""
    size = 32
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([1, 1, 30, 30], radius=7, fill=(52, 187, 156, 255))
    draw.rounded_rectangle([7, 8, 25, 21], radius=5, fill=(255, 255, 255, 255))
    draw.polygon([(11, 20), (11, 26), (17, 20)], fill=(255, 255, 255, 255))
    return image


def _dot_ring(size, radius, dot, palette):
    """Eight dots on a ring, a bright one running round clockwise with a fading tail:
    frames of an endlessly looping GIF. palette: transparent, then faint to bright."""
    dots = 8
    flat = [channel for colour in palette for channel in colour]
    frames = []
    for step in range(dots):
        frame = Image.new("P", (size, size), 0)
        frame.putpalette(flat)
        draw = ImageDraw.Draw(frame)
        for i in range(dots):
            angle = 2 * math.pi * i / dots - math.pi / 2
            x = size / 2 + radius * math.cos(angle)
            y = size / 2 + radius * math.sin(angle)
            age = (step - i) % dots
            colour = 4 - age if age < 3 else 1
            draw.ellipse([round(x - dot), round(y - dot), round(x + dot), round(y + dot)], fill=colour)
        frames.append(frame)
    return frames


def repair_loading():
    """Loading animation of the wait window, in the accent colour on white."""
    return _dot_ring(24, 8, 2, [(255, 255, 255), (214, 218, 222), (160, 214, 199), (98, 201, 173), (52, 187, 156)])


def captcha_loading():
    """Loading animation of the captcha window, larger, in the accent colour on white."""
    return _dot_ring(120, 40, 9, [(255, 255, 255), (214, 218, 222), (160, 214, 199), (98, 201, 173), (52, 187, 156)])


def mask_loading():
    """Loading animation of the loading mask: white dots on its dark shade."""
    return _dot_ring(40, 13, 3, [(0, 0, 0), (120, 120, 120), (170, 170, 170), (215, 215, 215), (255, 255, 255)])


SUPER = 4  # status pictures are drawn this many times larger, then reduced: smooth edges
WHITE = (255, 255, 255, 255)


def _status_canvas(size):
    image = Image.new("RGBA", (size * SUPER, size * SUPER), (0, 0, 0, 0))
    return image, ImageDraw.Draw(image)


def _status_reduce(image, size):
    return image.resize((size, size), Image.LANCZOS)


def _round_sign(colour, mark):
    """A disc in a status colour with a white mark drawn by mark(draw, unit)."""
    size = 48
    image, draw = _status_canvas(size)
    u = SUPER
    draw.ellipse([2 * u, 2 * u, (size - 2) * u, (size - 2) * u], fill=colour)
    mark(draw, u)
    return _status_reduce(image, size)


def _mark_cross(draw, u):
    draw.line([(16 * u, 16 * u), (32 * u, 32 * u)], fill=WHITE, width=4 * u)
    draw.line([(32 * u, 16 * u), (16 * u, 32 * u)], fill=WHITE, width=4 * u)


def _mark_info(draw, u):
    draw.ellipse([21.5 * u, 12 * u, 26.5 * u, 17 * u], fill=WHITE)
    draw.rectangle([22 * u, 20 * u, 26 * u, 36 * u], fill=WHITE)


def _mark_question(draw, u):
    draw.arc([16 * u, 10 * u, 32 * u, 26 * u], start=180, end=90, fill=WHITE, width=4 * u)
    draw.rectangle([22 * u, 24 * u, 26 * u, 30 * u], fill=WHITE)
    draw.ellipse([21.5 * u, 32 * u, 26.5 * u, 37 * u], fill=WHITE)


def _mark_check(draw, u):
    draw.line([(14 * u, 25 * u), (21 * u, 32 * u), (34 * u, 17 * u)], fill=WHITE, width=4 * u,
              joint="curve")


def dialog_fail():
    """Status picture of the generic dialog, failure: white cross on red."""
    return _round_sign((230, 81, 61, 255), _mark_cross)


def dialog_info():
    """Status picture, notice: white "i" on blue."""
    return _round_sign((42, 150, 240, 255), _mark_info)


def dialog_question():
    """Status picture, question: white "?" on blue."""
    return _round_sign((42, 150, 240, 255), _mark_question)


def dialog_success():
    """Status picture, success: white tick on the green of the default skin."""
    return _round_sign((52, 187, 156, 255), _mark_check)


def dialog_warning():
    """Status picture, warning: white "!" on an amber triangle."""
    size = 48
    image, draw = _status_canvas(size)
    u = SUPER
    draw.polygon([(24 * u, 3 * u), (46 * u, 43 * u), (2 * u, 43 * u)], fill=(245, 166, 35, 255))
    draw.rectangle([22 * u, 16 * u, 26 * u, 31 * u], fill=WHITE)
    draw.ellipse([21.5 * u, 34 * u, 26.5 * u, 39 * u], fill=WHITE)
    return _status_reduce(image, size)


def logo_graphic():
    """Picture of the tip dialogs: the program's mark, a white speech bubble with three
    dots on a green rounded square."""
    size = 90
    image, draw = _status_canvas(size)
    s = size * SUPER
    green = (52, 187, 156, 255)
    draw.rounded_rectangle([0, 0, s - 1, s - 1], radius=s * 0.22, fill=green)
    draw.rounded_rectangle([s * 0.20, s * 0.24, s * 0.80, s * 0.66], radius=s * 0.12, fill=WHITE)
    draw.polygon([(s * 0.32, s * 0.62), (s * 0.28, s * 0.80), (s * 0.48, s * 0.64)], fill=WHITE)
    for x in (0.36, 0.50, 0.64):
        r = s * 0.045
        draw.ellipse([s * x - r, s * 0.45 - r, s * x + r, s * 0.45 + r], fill=green)
    return _status_reduce(image, size)


ACCENT = (52, 187, 156, 255)
ACCENT_DARK = (41, 160, 132, 255)
# The blue theme's checked boxes and radio buttons.
BLUE = (43, 131, 253, 255)
BLUE_DARK = (31, 111, 224, 255)
BORDER = (200, 200, 200, 255)
BORDER_HOVER = (52, 187, 156, 255)
DISABLED_FILL = (238, 238, 238, 255)
DISABLED_MARK = (190, 190, 190, 255)


def list_selected():
    """Check mark of the checked menu items: a green tick, no ground."""
    size = 15
    image, draw = _status_canvas(size)
    u = SUPER
    draw.line([(2.5 * u, 7.5 * u), (6 * u, 11 * u), (12.5 * u, 3.5 * u)], fill=ACCENT, width=2 * u,
              joint="curve")
    return _status_reduce(image, size)


def _check_box(border, fill, tick):
    """Check box of the skin's style sheet: rounded square, ticked when tick is a colour."""
    size = 16
    image, draw = _status_canvas(size)
    u = SUPER
    draw.rounded_rectangle([0.5 * u, 0.5 * u, 15.5 * u, 15.5 * u], radius=2 * u, fill=fill or WHITE,
                           outline=border, width=u)
    if tick:
        draw.line([(4 * u, 8 * u), (7 * u, 11 * u), (12 * u, 5 * u)], fill=tick, width=int(1.8 * u),
                  joint="curve")
    return _status_reduce(image, size)


def _radio(border, dot, fill=None):
    """Radio button of the skin's style sheet: a ring, with a dot when chosen."""
    size = 16
    image, draw = _status_canvas(size)
    u = SUPER
    draw.ellipse([0.5 * u, 0.5 * u, 15.5 * u, 15.5 * u], fill=fill or WHITE, outline=border, width=u)
    if dot:
        draw.ellipse([4.5 * u, 4.5 * u, 11.5 * u, 11.5 * u], fill=dot)
    return _status_reduce(image, size)


def topic_mask():
    """Mask of the topic pictures of the moments views: black is kept, white cut away.
    A rounded square whose lower right corner bends into a small tail."""
    size = 100
    image = Image.new("RGB", (size, size), (255, 255, 255))
    draw = ImageDraw.Draw(image)
    draw.rounded_rectangle([0, 0, 91, 91], radius=14, fill=(0, 0, 0))
    draw.polygon([(70, 88), (99, 99), (88, 70)], fill=(0, 0, 0))
    return image


def file_page(size, fold):
    """A sheet of paper with a folded corner, the ground of the file-type icons."""
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    left, top, right, bottom = 6, 2, size - 7, size - 3
    sheet = [(left, top), (right - fold, top), (right, top + fold), (right, bottom),
             (left, bottom)]
    draw.polygon(sheet, fill=(255, 255, 255, 255), outline=(176, 184, 194, 255))
    draw.polygon([(right - fold, top), (right - fold, top + fold), (right, top + fold)],
                 fill=(221, 227, 234, 255), outline=(176, 184, 194, 255))
    return image, draw


def file_unknown():
    """Icon of a file of unknown type: a blank sheet with a grey question mark."""
    image, draw = file_page(32, 7)
    grey = (150, 158, 168, 255)
    draw.arc([11, 9, 20, 18], start=180, end=90, fill=grey, width=2)
    draw.line([(16, 18), (16, 21)], fill=grey, width=2)
    draw.rectangle([15, 24, 16, 25], fill=grey)
    return image


def file_program():
    """Icon of a program file: a sheet with a blue window frame on it."""
    image, draw = file_page(32, 7)
    blue = (64, 132, 214, 255)
    draw.rectangle([10, 12, 21, 23], outline=blue, width=1)
    draw.rectangle([10, 12, 21, 14], fill=blue)
    return image


def notice_background():
    """Body of the system notice: a white card with rounded corners, a light border and an
    accent band along the top, drawn larger and reduced for smooth corners."""
    width, height = 266, 164
    image = Image.new("RGBA", (width * SUPER, height * SUPER), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    radius = 6 * SUPER
    draw.rounded_rectangle([0, 0, width * SUPER - 1, height * SUPER - 1], radius=radius,
                           fill=WHITE, outline=(214, 214, 214, 255), width=SUPER)
    band = Image.new("RGBA", image.size, (0, 0, 0, 0))
    ImageDraw.Draw(band).rounded_rectangle([0, 0, width * SUPER - 1, 4 * SUPER], radius=radius, fill=ACCENT)
    band.paste((0, 0, 0, 0), (0, 3 * SUPER, width * SUPER, height * SUPER))
    image.alpha_composite(band)
    return image.resize((width, height), Image.LANCZOS)


def load_failed_bare():
    """A load that failed, without a ground: a grey cloud with a broken link."""
    width, height = 180, 140
    image = Image.new("RGBA", (width * SUPER, height * SUPER), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    u = SUPER
    cloud = (205, 210, 217, 255)
    draw.ellipse([45 * u, 45 * u, 95 * u, 95 * u], fill=cloud)
    draw.ellipse([75 * u, 30 * u, 135 * u, 90 * u], fill=cloud)
    draw.rounded_rectangle([40 * u, 70 * u, 145 * u, 105 * u], radius=17 * u, fill=cloud)
    draw.line([(75 * u, 88 * u), (88 * u, 75 * u)], fill=WHITE, width=5 * u)
    draw.line([(98 * u, 75 * u), (111 * u, 62 * u)], fill=WHITE, width=5 * u)
    return image.resize((width, height), Image.LANCZOS)


def add_company():
    """Invitation to add members: three figures round a building, in the accent colour."""
    width, height = 190, 170
    u = SUPER
    image = Image.new("RGBA", (width * u, height * u), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    pale = (214, 240, 233, 255)
    accent = (52, 187, 156, 255)
    draw.ellipse([20 * u, 10 * u, 170 * u, 160 * u], fill=pale)
    draw.rectangle([75 * u, 45 * u, 115 * u, 125 * u], fill=accent)
    for row in range(3):
        for col in range(2):
            x, y = 83 + col * 16, 55 + row * 20
            draw.rectangle([x * u, y * u, (x + 8) * u, (y + 10) * u], fill=WHITE)
    for cx in (45, 145):
        draw.ellipse([(cx - 10) * u, 82 * u, (cx + 10) * u, 102 * u], fill=accent)
        draw.pieslice([(cx - 18) * u, 106 * u, (cx + 18) * u, 142 * u], 180, 360, fill=accent)
    return image.resize((width, height), Image.LANCZOS)


def voip_calling():
    """Incoming voice call: a white handset on a green disc."""
    size = 16
    image = Image.new("RGBA", (size * SUPER, size * SUPER), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.ellipse([0, 0, size * SUPER - 1, size * SUPER - 1], fill=(65, 178, 78, 255))
    u = SUPER
    draw.arc([3 * u, 3 * u, 13 * u, 13 * u], start=100, end=170, fill=WHITE, width=2 * u)
    draw.ellipse([3 * u, 4 * u, 6 * u, 7 * u], fill=WHITE)
    draw.ellipse([8 * u, 9 * u, 11 * u, 12 * u], fill=WHITE)
    return image.resize((size, size), Image.LANCZOS)


# (path below Resources/images, size the code expects, drawing function; a list of
# frames is written as a looping GIF)
PICTURES = [
    ("commonctrls/bg_main.png", (64, 64), bg_main),
    ("commonctrls/kvim_repair_loading.gif", (24, 24), repair_loading),
    ("../html/messagetemplate/index/images/loading.gif", (40, 40), mask_loading),
    ("frienddetail/defaultHead.png", (100, 100), default_head),
    ("systrayicon/MiniToTaskBar.png", (32, 32), mini_to_taskbar),
    ("commonctrls/kvim_dialog_icon_fail.png", (48, 48), dialog_fail),
    ("commonctrls/kvim_dialog_icon_info.png", (48, 48), dialog_info),
    ("commonctrls/kvim_dialog_icon_question.png", (48, 48), dialog_question),
    ("commonctrls/kvim_dialog_icon_success.png", (48, 48), dialog_success),
    ("commonctrls/kvim_dialog_icon_warning.png", (48, 48), dialog_warning),
    ("icon/g_ic_logo_graphic.png", (90, 90), logo_graphic),
    ("commonctrls/kvim_list_ic_selected.png", (15, 15), list_selected),
    ("icon/btn_checkbox_normal.png", (16, 16), lambda: _check_box(BORDER, None, None)),
    ("icon/btn_checkbox_normal_hover.png", (16, 16), lambda: _check_box(BORDER_HOVER, None, None)),
    ("icon/btn_checkbox_pressed.png", (16, 16), lambda: _check_box(ACCENT, ACCENT, WHITE)),
    ("icon/btn_checkbox_pressed_hover.png", (16, 16), lambda: _check_box(ACCENT_DARK, ACCENT_DARK, WHITE)),
    ("icon/btn_checkbox_disable.png", (16, 16), lambda: _check_box(BORDER, DISABLED_FILL, None)),
    ("icon/checkbox_disableChecked.png", (16, 16), lambda: _check_box(BORDER, DISABLED_FILL, DISABLED_MARK)),
    ("icon/btn_radio_normal.png", (16, 16), lambda: _radio(BORDER, None)),
    ("icon/btn_radio_hover.png", (16, 16), lambda: _radio(BORDER_HOVER, None)),
    ("icon/btn_radio_pressed.png", (16, 16), lambda: _radio(ACCENT, ACCENT)),
    ("icon/btn_radio_pressed_hover.png", (16, 16), lambda: _radio(ACCENT_DARK, ACCENT_DARK)),
    ("icon/btn_checkbox_pressed_02.png", (16, 16), lambda: _check_box(BLUE, BLUE, WHITE)),
    ("icon/btn_checkbox_pressed_hover_02.png", (16, 16), lambda: _check_box(BLUE_DARK, BLUE_DARK, WHITE)),
    ("icon/btn_radio_pressed_02.png", (16, 16), lambda: _radio(BLUE, BLUE)),
    ("icon/btn_radio_pressed_hover_02.png", (16, 16), lambda: _radio(BLUE_DARK, BLUE_DARK)),
    ("icon/btn_radio_disable.png", (16, 16), lambda: _radio(BORDER, None, DISABLED_FILL)),
    ("dynamic/topic_mask.png", (100, 100), topic_mask),
    ("../html/messagetemplate/images/unknown.png", (32, 32), file_unknown),
    ("../html/messagetemplate/images/exe.png", (32, 32), file_program),
    ("commonctrls/kvim_noti_bg.png", (266, 164), notice_background),
    ("voip/ic_voip_calling.png", (16, 16), voip_calling),
    ("filetransfer/pcloading.gif", (120, 120), captcha_loading),
    ("frienddetail/faliednobackground.png", (180, 140), load_failed_bare),
    ("systrayicon/pellow.png", (32, 32), mini_to_taskbar),
    ("loginwindow/addCompany.png", (190, 170), add_company),
]


def main():
    for relative, size, draw in PICTURES:
        image = draw()
        frames = image if isinstance(image, list) else [image]
        assert all(frame.size == size for frame in frames), relative
        path = os.path.join(IMAGES, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if len(frames) > 1:
            frames[0].save(path, "GIF", save_all=True, append_images=frames[1:], duration=100,
                           loop=0, transparency=0, disposal=2)
        else:
            image.save(path, "PNG", optimize=True)
        print(os.path.relpath(path, os.path.join(HERE, "..")))


if __name__ == "__main__":
    main()
