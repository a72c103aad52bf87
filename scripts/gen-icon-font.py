#!/usr/bin/python3
"""Builds the program's icon font, Resources/baseconfig/korvelimiconfont.ttf: one glyph at
every private-use code point the program shows, each drawn as the symbol the code point
stands for. The outlines are taken from Debian's Material Design icon font (Apache-2.0;
the licence sits beside the output as korvelimiconfont.LICENSE).

A developer tool only: the font is committed and the build does not run this. It needs

    apt-get install python3-fonttools fonts-material-design-icons-iconfont
    /usr/bin/python3 scripts/gen-icon-font.py

Add a code point to GLYPHS, with the icon that says what it shows, when the program starts
to show a new glyph. The output is the same on every run.
"""

import os
import re
import shutil

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET = os.path.join(HERE, "..", "Resources", "baseconfig", "korvelimiconfont.ttf")
LICENCE_TARGET = os.path.join(HERE, "..", "Resources", "baseconfig", "korvelimiconfont.LICENSE")
FAMILY = "korvelimiconfont"

SOURCE = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"
SOURCE_NAMES = "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss"
APACHE = "/usr/share/common-licenses/Apache-2.0"

# Code point -> source icon. U+Fxxx are the selected or hover twins of U+Exxx: the filled
# form where the source has one.
GLYPHS = {
    0xE601: "more_horiz",
    0xE602: "perm_identity",          # member name
    0xE605: "settings",               # emoticon settings
    0xE607: "file_download",          # export
    0xE609: "add",
    0xE615: "history",                # message history
    0xE618: "mail_outline",
    0xE61A: "how_to_vote",
    0xE622: "delete",                 # discard
    0xE624: "swap_horiz",             # change user
    0xE625: "devices_other",          # status of other devices
    0xE626: "language",               # web
    0xE627: "smartphone",             # phone
    0xE628: "computer",               # desktop
    0xE629: "search",
    0xE62A: "remove",                 # minimise
    0xE62B: "crop_square",            # maximise
    0xE62C: "close",
    0xE62D: "devices",
    0xE630: "cloud_queue",            # cloud emoticons
    0xE631: "refresh",
    0xE633: "more_vert",              # more
    0xE635: "filter_none",            # restore
    0xE637: "input",                  # input row
    0xE639: "arrow_forward",
    0xE63A: "arrow_back",             # back, return
    0xE63B: "expand_more",            # combo box arrow
    0xE677: "extension",
    0xE683: "edit",
    0xE685: "folder_open",            # local emoticons
    0xE690: "sync",
    0xE691: "add_circle_outline",
    0xE698: "desktop_windows",
    0xE699: "laptop",
    0xE69E: "tablet_android",
    0xE6A1: "phone_android",
    0xE6C4: "share",                  # forward a message
    0xE6D4: "sms",                    # verification code
    0xE6D9: "replay",                 # refresh the code picture
    0xE6F1: "vpn_key",                # password
    0xE6FC: "insert_drive_file",      # online documents
    0xE6FD: "menu",
    0xE703: "videocam",               # meeting
    0xE718: "expand_less",            # unfolded
    0xE719: "chevron_left",           # previous page
    0xE71A: "keyboard_arrow_right",   # folded
    0xE729: "filter_9_plus",          # 100 and more unread
    0xE733: "headset_mic",            # online service
    0xE73E: "chat_bubble_outline",
    0xE740: "person_outline",
    0xE741: "explore",
    0xE742: "work_outline",
    0xE743: "people_outline",
    0xF605: "settings_applications",
    0xF615: "history_toggle_off",
    0xF618: "mail",
    0xF624: "desktop_mac",
    0xF630: "cloud",
    0xF636: "verified",               # done
    0xF639: "radio_button_unchecked", # another company
    0xF650: "navigate_next",          # next
    0xF657: "error",                  # notice
    0xF659: "cancel",                 # failed
    0xF65A: "check_circle",           # succeeded
    0xF66F: "visibility_off",         # password hidden
    0xF671: "visibility",             # password shown
    0xF672: "video_call",
    0xF677: "extension",
    0xF685: "folder",
    0xF6A0: "check",                  # current company
    0xF6EA: "fullscreen",
    0xF6ED: "fiber_manual_record",    # title-bar dot
    0xF6EF: "fullscreen_exit",
    0xF6FC: "description",
    0xF6FD: "more",
    0xF703: "videocam",
    0xF733: "headset",
    0xF73E: "chat_bubble",
    0xF740: "person",
    0xF741: "explore_off",
    0xF742: "work",
    0xF743: "people",
}

UPM = 1024
ASCENT, DESCENT = 896, 128
# Qt centres a line box (ascent + descent) in the target rectangle, so a glyph drawn
# around this point sits in the middle of an icon.
CX, CY = UPM // 2, (ASCENT - DESCENT) // 2
# The source draws on a 512-unit square; 1.75 gives icons about 750 units across.
SCALE = 1.75


def source_code_points():
    names = {}
    with open(SOURCE_NAMES, encoding="utf-8") as f:
        for name, code in re.findall(r'"([a-z0-9_]+)":\s*([0-9a-f]+)', f.read()):
            names[name] = int(code, 16)
    return names


def main():
    source = TTFont(SOURCE)
    glyph_set = source.getGlyphSet()
    source_cmap = source.getBestCmap()
    half = source["head"].unitsPerEm / 2
    code_of = source_code_points()

    codes = sorted(GLYPHS)
    names = [".notdef", "space"] + ["uni%04X" % c for c in codes]
    empty = TTGlyphPen(None).glyph()
    glyphs = {".notdef": empty, "space": empty}
    for code in codes:
        icon = GLYPHS[code]
        if icon not in code_of or code_of[icon] not in source_cmap:
            raise SystemExit("no icon %r in %s" % (icon, SOURCE))
        recording = DecomposingRecordingPen(glyph_set)
        glyph_set[source_cmap[code_of[icon]]].draw(recording)
        pen = TTGlyphPen(None)
        # Centre the source square on our icon centre.
        recording.replay(TransformPen(pen, (SCALE, 0, 0, SCALE, CX - half * SCALE, CY - half * SCALE)))
        glyphs["uni%04X" % code] = pen.glyph()

    fb = FontBuilder(UPM, isTTF=True)
    fb.setupGlyphOrder(names)
    cmap = {0x20: "space"}
    cmap.update({c: "uni%04X" % c for c in codes})
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    glyf = fb.font["glyf"]
    metrics = {}
    for n in names:
        g = glyf[n]
        g.recalcBounds(glyf)
        metrics[n] = (UPM if n != "space" else UPM // 3, getattr(g, "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    fb.setupNameTable({"familyName": FAMILY, "styleName": "Regular",
                       "uniqueFontIdentifier": FAMILY + " Regular", "fullName": FAMILY,
                       "psName": FAMILY, "version": "Version 2.000",
                       "licenseDescription": "Outlines from the Material Design icons, Apache License 2.0",
                       "licenseInfoURL": "https://www.apache.org/licenses/LICENSE-2.0"})
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
                usWinAscent=ASCENT, usWinDescent=DESCENT, achVendID="NONE")
    fb.setupPost()
    # Fixed stamps keep the file identical from run to run.
    fb.updateHead(created=0, modified=0)
    os.makedirs(os.path.dirname(TARGET), exist_ok=True)
    fb.save(TARGET)

    with open(LICENCE_TARGET, "w", encoding="utf-8") as out:
        out.write("korvelimiconfont.ttf: the glyph outlines are taken, scaled and re-mapped to\n"
                  "private-use code points, from the Material Design icon font as packaged by\n"
                  "Debian (fonts-material-design-icons-iconfont).\n"
                  "Copyright 2014-2020 Material Design Authors; 2019-2022 Jossef Harush.\n"
                  "Licensed under the Apache License, Version 2.0, reproduced below.\n\n")
        with open(APACHE, encoding="utf-8") as licence:
            shutil.copyfileobj(licence, out)


if __name__ == "__main__":
    main()
