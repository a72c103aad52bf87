#!/usr/bin/env python3
"""Draws the program's own guide buttons, chat-bubble packs, pop-up icons, field
state marks and list background slices.

Pure Python (zlib + struct), so it runs anywhere: python3 scripts/make_app_pictures.py
"""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources")


def write_png(path, width, height, pixel, scale=1, samples=1):
    """pixel(x, y) is drawn in 1x pixel coordinates; the picture is width x height at 1x,
    written scale times larger, each pixel the average of samples x samples points."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    offsets = [(i + 0.5) / samples for i in range(samples)]
    rows = bytearray()
    for y in range(height * scale):
        rows.append(0)
        for x in range(width * scale):
            if samples == 1 and scale == 1:
                rows.extend(pixel(x, y))
                continue
            r = g = b = a = 0
            for oy in offsets:
                for ox in offsets:
                    pr, pg, pb, pa = pixel((x + ox) / scale - 0.5, (y + oy) / scale - 0.5)
                    r += pr * pa
                    g += pg * pa
                    b += pb * pa
                    a += pa
            if a:
                rows.extend((round(r / a), round(g / a), round(b / a), round(a / samples ** 2)))
            else:
                rows.extend((0, 0, 0, 0))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width * scale, height * scale, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def circle_button(path, size, colour, alpha, glyph, scale=1):
    c = (size - 1) / 2.0
    r = size / 2.0 - 1
    def pixel(x, y):
        d = math.hypot(x - c, y - c)
        if d > r:
            return (0, 0, 0, 0)
        u, v = (x - c) / r, (y - c) / r
        on = False
        if glyph == "right":
            on = abs(abs(v) - (0.35 - u) * 0.9) < 0.09 and -0.2 < u < 0.35
        elif glyph == "left":
            on = abs(abs(v) - (u + 0.35) * 0.9) < 0.09 and -0.35 < u < 0.2
        elif glyph == "close":
            on = (abs(u - v) < 0.12 or abs(u + v) < 0.12) and abs(u) < 0.45 and abs(v) < 0.45
        return (255, 255, 255, 255) if on else colour + (alpha,)
    write_png(path, size, size, pixel, scale, 4)


def bubble(path, w, h, fill, border, tail_left):
    def pixel(x, y):
        tail = 8
        bx0 = tail if tail_left else 0
        bx1 = w - 1 if tail_left else w - 1 - tail
        inside = bx0 <= x <= bx1 and 0 <= y < h
        rad = 6
        for (cx, cy) in ((bx0 + rad, rad), (bx1 - rad, rad), (bx0 + rad, h - 1 - rad), (bx1 - rad, h - 1 - rad)):
            if abs(x - cx) <= rad and abs(y - cy) <= rad and ((x < bx0 + rad or x > bx1 - rad) and (y < rad or y > h - 1 - rad)):
                inside = inside and math.hypot(x - cx, y - cy) <= rad
        if not inside and 10 <= y <= 18:
            d = (bx0 - x) if tail_left else (x - bx1)
            inside = 0 < d <= tail and abs(y - 14) <= (tail - d) / 2
        if not inside:
            return (0, 0, 0, 0)
        edge = x in (bx0, bx1) or y in (0, h - 1)
        return (border if edge else fill) + (255,)
    write_png(path, w, h, pixel)


def lucky_bag(path):
    """The activity icon: a red bag tied with a gold cord, 100 x 112."""
    red, dark, gold = rgb("#e8412c"), rgb("#b82a1a"), rgb("#f6c445")
    def pixel(x, y):
        body = math.hypot((x - 50) / 44.0, (y - 72) / 38.0) <= 1.0 and y > 38
        neck = 36 <= y <= 44 and abs(x - 50) < 18
        top = math.hypot((x - 50) / 24.0, (y - 24) / 16.0) <= 1.0 and y < 38
        if neck:
            return gold + (255,)
        if body:
            coin = math.hypot(x - 50, y - 76) < 16
            return (gold if coin else (red if x < 88 - (y - 40) * 0.1 else dark)) + (255,)
        if top:
            return dark + (255,)
        return (0, 0, 0, 0)
    write_png(path, 100, 112, pixel, 1, 3)


def warning_sign(path):
    """An orange triangle with an exclamation mark, 16 x 16."""
    orange = rgb("#ff8a00")
    def pixel(x, y):
        inside = y >= 1.5 and y <= 14.5 and abs(x - 7.5) <= (y - 1.5) * 0.5 + 0.5
        if not inside:
            return (0, 0, 0, 0)
        mark = abs(x - 7.5) < 1.0 and (5 <= y <= 9.5 or 11 <= y <= 12.5)
        return (255, 255, 255, 255) if mark else orange + (255,)
    write_png(path, 16, 16, pixel, 1, 3)


def round_sign(path, size, colour, mark):
    """A filled circle with a white cross ("cross") or tick ("tick"), size x size."""
    c = (size - 1) / 2.0
    r = size / 2.0 - 0.5
    w = size / 16.0 * 1.1
    def pixel(x, y):
        if math.hypot(x - c, y - c) > r:
            return (0, 0, 0, 0)
        u, v = (x - c) / r, (y - c) / r
        on = False
        if mark == "cross":
            on = (abs(u - v) < w * 0.18 or abs(u + v) < w * 0.18) and abs(u) < 0.42 and abs(v) < 0.42
        elif mark == "tick":
            # two strokes: down-right from (-0.45, 0) to (-0.1, 0.35), up-right to (0.45, -0.3)
            def near(ax, ay, bx, by):
                dx, dy = bx - ax, by - ay
                t = max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)))
                return math.hypot(u - ax - t * dx, v - ay - t * dy) < 0.11
            on = near(-0.45, 0.0, -0.1, 0.35) or near(-0.1, 0.35, 0.45, -0.3)
        return (255, 255, 255, 255) if on else colour + (255,)
    write_png(path, size, size, pixel, 1, 4)


def list_slice(path, height, top_colour, bottom_colour):
    """A vertical gradient slice 599 wide."""
    a, b = rgb(top_colour), rgb(bottom_colour)
    def pixel(x, y):
        t = y / max(1, height - 1)
        return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3)) + (255,)
    write_png(path, 599, height, pixel)


def tray_picture(path, colour, mark=None, hollow=False):
    """A 16 x 16 round tray picture: a filled disc (a ring when hollow) with an optional mark:
    "away" a white clock hand, "busy" a white bar, "offline" grey, "group" two heads,
    "control" a screen."""
    c = rgb(colour)

    def pixel(x, y):
        dx, dy = x - 7.5, y - 7.5
        r = math.hypot(dx, dy)
        if r > 7.5:
            return (0, 0, 0, 0)
        if hollow and r < 5.0:
            return (0, 0, 0, 0)
        white = (255, 255, 255, 255)
        if mark == "away" and ((abs(dx) < 1.0 and -5 < dy < 0.5) or (abs(dy) < 1.0 and -0.5 < dx < 4)):
            return white
        if mark == "busy" and abs(dy) < 1.3 and abs(dx) < 4.5:
            return white
        if mark == "group":
            for cx, cy, rad in ((5.0, 5.5, 2.2), (10.0, 5.5, 2.2)):
                if math.hypot(x - cx, y - cy) < rad:
                    return white
            if 9 < y < 13 and 2 < x < 13:
                return white
        if mark == "control":
            if 3 < x < 12 and 4 < y < 10 and not (4.5 < x < 10.5 and 5.5 < y < 8.5):
                return white
            if 6.5 < x < 8.5 and 10 <= y < 12:
                return white
        return c + (255,)
    write_png(path, 16, 16, pixel, scale=1, samples=4)


def qr_like(path, size):
    """A square of black modules with the three finder marks of a QR code, size x size;
    the pattern is fixed pseudo-random filler, not a readable code."""
    modules = 25
    cell = size / float(modules + 2)
    def module(mx, my):
        for fx, fy in ((0, 0), (modules - 7, 0), (0, modules - 7)):
            if fx <= mx < fx + 7 and fy <= my < fy + 7:
                dx, dy = mx - fx, my - fy
                ring = max(abs(dx - 3), abs(dy - 3))
                return ring != 2
            if fx - 1 <= mx <= fx + 7 and fy - 1 <= my <= fy + 7:
                return False
        return ((mx * 7 + my * 13 + mx * my * 3) % 5) < 2
    def pixel(x, y):
        mx, my = int(x / cell) - 1, int(y / cell) - 1
        if 0 <= mx < modules and 0 <= my < modules and module(mx, my):
            return (0, 0, 0, 255)
        return (255, 255, 255, 255)
    write_png(path, size, size, pixel)


def face_on_phone(path, width, height, colour, scale=1):
    """A phone outline holding a face inside scanning corners, width x height (at 1x)."""
    c = rgb(colour)
    grey = rgb("#c8ccd2")
    cx, cy = width / 2.0, height / 2.0
    def pixel(x, y):
        # the phone body: a rounded outline 64 x 120
        px, py = abs(x - cx), abs(y - cy)
        if 30 <= px <= 32 and py <= 58 or 56 <= py <= 58 and px <= 32:
            return grey + (255,)
        # the face: a ring with two eyes and a smile
        d = math.hypot(x - cx, y - cy + 4)
        if 15 <= d <= 17:
            return c + (255,)
        if math.hypot(x - cx + 6, y - cy + 9) < 2 or math.hypot(x - cx - 6, y - cy + 9) < 2:
            return c + (255,)
        if 7 <= d <= 8.5 and y > cy - 1:
            return c + (255,)
        # scanning corners around the face
        if 24 <= px <= 25.5 and 14 <= py <= 27 or 24 <= py + 4 <= 25.5 and 14 <= px <= 25.5:
            return c + (255,)
        return (0, 0, 0, 0)
    write_png(path, width, height, pixel, scale, 3)


def _segment_distance(x, y, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    t = max(0.0, min(1.0, ((x - a[0]) * dx + (y - a[1]) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - a[0] - t * dx, y - a[1] - t * dy)


def indicator_2x(path, shape, border, fill, mark):
    """The double-size twin of a 16 x 16 check box or radio picture of gen-ctrl-pictures.py:
    the same rounded square (or ring) with a one-pixel border, its tick (or dot) when mark is
    a colour."""
    white = (255, 255, 255)
    tick = [(4, 8), (7, 11), (12, 5)]
    def pixel(x, y):
        # Edge coordinates, as the 1x drawing uses them.
        px, py = x + 0.5, y + 0.5
        if shape == "box":
            qx, qy = abs(px - 8) - 5.5, abs(py - 8) - 5.5
            d = math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - 2
        else:
            d = math.hypot(px - 8, py - 8) - 7.5
        if d > 0:
            return (0, 0, 0, 0)
        if mark and shape == "box" and min(_segment_distance(px, py, tick[i], tick[i + 1]) for i in (0, 1)) <= 0.9:
            return mark + (255,)
        if mark and shape == "ring" and math.hypot(px - 8, py - 8) <= 3.5:
            return mark + (255,)
        if d > -1:
            return border + (255,)
        return (fill or white) + (255,)
    write_png(path, 16, 16, pixel, 2, 4)


def main():
    tray = os.path.join(ROOT, "images", "systrayicon")
    tray_picture(os.path.join(tray, "kvim_ic_taskbar.png"), "#34BB9C")
    tray_picture(os.path.join(tray, "kvim_ic_taskbar_away.png"), "#f4a01a", "away")
    tray_picture(os.path.join(tray, "kvim_ic_taskbar_busy.png"), "#ff383c", "busy")
    tray_picture(os.path.join(tray, "kvim_ic_taskbar_offline.png"), "#9a9a9a")
    tray_picture(os.path.join(tray, "loading1.png"), "#34BB9C", hollow=True)
    tray_picture(os.path.join(tray, "loading2.png"), "#9ddcc9", hollow=True)
    tray_picture(os.path.join(tray, "ic_portrait_group.png"), "#2b83fd", "group")
    tray_picture(os.path.join(tray, "ic_tray_control.png"), "#2b83fd", "control")

    buttons = os.path.join(ROOT, "images", "commonctrls")
    green = rgb("#34BB9C")
    for glyph, size in (("left", 52), ("right", 52), ("close", 26)):
        for scale, suffix in ((1, ""), (2, "@2x")):
            circle_button(os.path.join(buttons, "guide_%s%s.png" % (glyph, suffix)), size, green, 150, glyph, scale)
            circle_button(os.path.join(buttons, "guide_%s_hover%s.png" % (glyph, suffix)), size, green, 230, glyph,
                          scale)
    # The guide's pages name what they show, so they need fonts: gen-guide-pages.sh draws them.

    icons = os.path.join(ROOT, "images", "icon")
    # Check boxes and radio buttons at twice the size, for screens of 1.5x and more.
    accent, accent_dark = rgb("#34BB9C"), rgb("#29A084")
    blue, blue_dark = rgb("#2B83FD"), rgb("#1F6FE0")
    border, disabled_fill, disabled_mark = rgb("#C8C8C8"), rgb("#EEEEEE"), rgb("#BEBEBE")
    white = rgb("#FFFFFF")
    for name, shape, edge, fill, mark in (
            ("btn_checkbox_normal", "box", border, None, None),
            ("btn_checkbox_normal_hover", "box", accent, None, None),
            ("btn_checkbox_pressed", "box", accent, accent, white),
            ("btn_checkbox_pressed_hover", "box", accent_dark, accent_dark, white),
            ("btn_checkbox_disable", "box", border, disabled_fill, None),
            ("checkbox_disableChecked", "box", border, disabled_fill, disabled_mark),
            ("btn_checkbox_pressed_02", "box", blue, blue, white),
            ("btn_checkbox_pressed_hover_02", "box", blue_dark, blue_dark, white),
            ("btn_radio_normal", "ring", border, None, None),
            ("btn_radio_hover", "ring", accent, None, None),
            ("btn_radio_pressed", "ring", accent, None, accent),
            ("btn_radio_pressed_hover", "ring", accent_dark, None, accent_dark),
            ("btn_radio_pressed_02", "ring", blue, None, blue),
            ("btn_radio_pressed_hover_02", "ring", blue_dark, None, blue_dark),
            ("btn_radio_disable", "ring", border, disabled_fill, None)):
        indicator_2x(os.path.join(icons, name + "@2x.png"), shape, edge, fill, mark)
    lucky_bag(os.path.join(icons, "kvim_fudai.png"))
    warning_sign(os.path.join(icons, "warn.png"))
    # State marks beside the company registration fields, and its success picture.
    buttons_red, accent, blue = rgb("#f04134"), rgb("#34BB9C"), rgb("#2b83fd")
    round_sign(os.path.join(buttons, "kvim_btn_point_cancel_focus.png"), 16, buttons_red, "cross")
    round_sign(os.path.join(buttons, "kvim_dialog_icon_sucess.png"), 16, accent, "tick")
    round_sign(os.path.join(buttons, "kvim_dialog_icon_sucess_blue.png"), 16, blue, "tick")
    round_sign(os.path.join(ROOT, "images", "loginwindow", "kvim_register_success.png"), 80, accent, "tick")
    mainwindow = os.path.join(ROOT, "images", "mainwindow")
    list_slice(os.path.join(mainwindow, "kvim_mainlist_t.png"), 129, "#2b83fd", "#e9f2ff")
    list_slice(os.path.join(mainwindow, "kvim_mainlist_m.png"), 8, "#f4f8ff", "#f4f8ff")
    list_slice(os.path.join(mainwindow, "kvim_mainlist_b.png"), 71, "#f4f8ff", "#c9dcf7")
    # The mobile client hint, the face-not-enrolled tip, the city delete square.
    qr_like(os.path.join(mainwindow, "kvim_ic_about_code.png"), 170)
    face_on_phone(os.path.join(mainwindow, "faceunregtip.png"), 180, 140, "#34BB9C")
    face_on_phone(os.path.join(mainwindow, "faceunregtip@2x.png"), 180, 140, "#34BB9C", 2)
    round_sign(os.path.join(ROOT, "images", "weather", "kvim_cancle_normal.png"), 11, rgb("#9a9a9a"), "cross")

    bubbles = os.path.join(ROOT, "images", "bubbles")
    packs = [("Mint", "#e3f7f1", "#34BB9C", {"zh_CN": "薄荷", "zh_TW": "薄荷", "": "Mint", "en": "Mint"}),
             ("Sky", "#e2efff", "#2b83fd", {"zh_CN": "晴空", "zh_TW": "晴空", "": "Sky", "en": "Sky"})]
    for pack, fill, border, _ in packs:
        key = pack.lower()
        bubble(os.path.join(bubbles, "bg_chat_%s_left_22_6_6_14.png" % key), 60, 40, rgb(fill), rgb(border), True)
        bubble(os.path.join(bubbles, "bg_chat_%s_right_22_14_6_6.png" % key), 60, 40, rgb(fill), rgb(border), False)
        preview = os.path.join(ROOT, "newbubbles", pack, "preview.png")
        write_png(preview, 120, 80, lambda x, y, f=rgb(fill), b=rgb(border):
                  (b if (x < 2 or y < 2 or x > 117 or y > 77) else f) + (255,))
    for language in ("", "zh_CN", "zh_TW", "en"):
        name = "Bubbles.xml" if not language else "Bubbles_%s.xml" % language
        lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<BubblePacks>"]
        for pack, _, _, names in packs:
            key = pack.lower()
            lines.append('  <BubblePack PackID="%s" PackName="%s">' % (pack, names[language]))
            lines.append('    <LeftChatBubble mainfile="bg_chat_%s_left_22_6_6_14.png" margin="22px 6px 6px 14px"/>' % key)
            lines.append('    <RightChatBubble mainfile="bg_chat_%s_right_22_14_6_6.png" margin="22px 14px 6px 6px"/>' % key)
            lines.append('    <PreviewBG mainfile="preview.png"/>')
            lines.append("  </BubblePack>")
        lines.append("</BubblePacks>")
        with open(os.path.join(ROOT, "newbubbles", name), "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
