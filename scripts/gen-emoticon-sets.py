#!/usr/bin/python3
"""Writes the built-in emoticon sets: one JSON text per set under src/emoticon/sets/ (compiled
into the program through src/emoticon/emoticonsets.qrc) and simple pictures of our own under
Resources/emotion/ (lower-case folders; Resources/Emotion links to it). The output is
committed; run this only to redraw it (Debian's python3-pil; GIFs keep a transparent
surround):

    /usr/bin/python3 scripts/gen-emoticon-sets.py

The output is the same on every run. Every shortcut is unique across all sets.
"""

import colorsys
import hashlib
import json
import os
import unicodedata

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
PICTURES = os.path.join(ROOT, "Resources", "emotion")
TEXTS = os.path.join(ROOT, "src", "emoticon", "sets")
SIZE = 24

# Chinese explanation, pinyin syllables, one English word.
WORDS = """
微笑 wei-xiao smile|撇嘴 pie-zui pout|色 se lust|发呆 fa-dai daze|得意 de-yi proud
流泪 liu-lei tears|害羞 hai-xiu shy|闭嘴 bi-zui hush|睡觉 shui-jiao sleep|大哭 da-ku cry
尴尬 gan-ga awkward|发怒 fa-nu angry|调皮 tiao-pi naughty|呲牙 ci-ya grin|惊讶 jing-ya surprise
难过 nan-guo sad|酷 ku cool|冷汗 leng-han coldsweat|抓狂 zhua-kuang crazy|吐 tu vomit
偷笑 tou-xiao chuckle|可爱 ke-ai cute|白眼 bai-yan eyeroll|傲慢 ao-man haughty|饥饿 ji-e hungry
困 kun sleepy|惊恐 jing-kong fright|流汗 liu-han sweating|憨笑 han-xiao simper|大兵 da-bing soldier
奋斗 fen-dou strive|咒骂 zhou-ma curse|疑问 yi-wen question|嘘 xu shh|晕 yun dizzy
折磨 zhe-mo torment|衰 shuai unlucky|骷髅 ku-lou skull|敲打 qiao-da knock|再见 zai-jian bye
擦汗 ca-han wipe|抠鼻 kou-bi nosepick|鼓掌 gu-zhang clap|糗大了 qiu-da-le blush|坏笑 huai-xiao smirk
左哼哼 zuo-heng-heng humphleft|右哼哼 you-heng-heng humphright|哈欠 ha-qian yawn|鄙视 bi-shi despise|委屈 wei-qu wronged
快哭了 kuai-ku-le tearful|阴险 yin-xian sly|亲亲 qin-qin kiss|吓 xia scare|可怜 ke-lian pitiful
菜刀 cai-dao cleaver|西瓜 xi-gua watermelon|啤酒 pi-jiu beer|篮球 lan-qiu basketball|乒乓 ping-pang pingpong
咖啡 ka-fei coffee|饭 fan rice|猪头 zhu-tou pig|玫瑰 mei-gui rose|凋谢 diao-xie wilt
示爱 shi-ai lips|爱心 ai-xin heart|心碎 xin-sui heartbreak|蛋糕 dan-gao cake|闪电 shan-dian lightning
炸弹 zha-dan bomb|刀 dao knife|足球 zu-qiu football|瓢虫 piao-chong ladybug|便便 bian-bian poop
月亮 yue-liang moon|太阳 tai-yang sun|拥抱 yong-bao hug|强 qiang strong|弱 ruo weak
握手 wo-shou handshake|胜利 sheng-li victory|抱拳 bao-quan salute|勾引 gou-yin beckon|拳头 quan-tou fist
差劲 cha-jin poor|爱你 ai-ni loveyou|不 bu no|好的 hao-de okay|爱情 ai-qing love
飞吻 fei-wen flykiss|跳跳 tiao-tiao jump|发抖 fa-dou shiver|怄火 ou-huo fume|转圈 zhuan-quan spin
磕头 ke-tou kowtow|回头 hui-tou turn|跳绳 tiao-sheng skip|挥手 hui-shou wave|激动 ji-dong excited
街舞 jie-wu dance|献吻 xian-wen smooch|左太极 zuo-tai-ji taichileft|右太极 you-tai-ji taichiright|加油 jia-you cheer
晚安 wan-an goodnight|早安 zao-an morning|谢谢 xie-xie thanks|点赞 dian-zan like|生气 sheng-qi mad
开心 kai-xin happy|无语 wu-yu speechless|鬼脸 gui-lian grimace|思考 si-kao think|得瑟 de-se showoff
卖萌 mai-meng adorable|害怕 hai-pa afraid|奸笑 jian-xiao sneer|石化 shi-hua petrified|捂脸 wu-lian facepalm
吃瓜 chi-gua onlooker|福 fu fortune|鞭炮 bian-pao firecracker|灯笼 deng-long lantern|烟花 yan-hua fireworks
蜡烛 la-zhu candle|钱 qian money|下雨 xia-yu rain|雪花 xue-hua snow|彩虹 cai-hong rainbow
星星 xing-xing star|音乐 yin-yue music|电话 dian-hua phone|邮件 you-jian mail|时钟 shi-zhong clock
礼花 li-hua confetti|奖杯 jiang-bei trophy|点头 dian-tou nod|摇头 yao-tou shake|偷看 tou-kan peek
发财 fa-cai rich|喝茶 he-cha tea|吃饭 chi-fan eat|比心 bi-xin fingerheart|叹气 tan-qi sigh
"""
VOCAB = []
for row in WORDS.strip().replace("\n", "|").split("|"):
    text, pinyin, word = row.split()
    VOCAB.append((text, pinyin.split("-"), word))

SMILE = ("微笑", ["wei", "xiao"], "smile")
GIFT = ("礼物", ["li", "wu"], "gift")
FROG = ("青蛙", ["qing", "wa"], "frog")


def others(*exclude):
    return [v for v in VOCAB if v[0] not in exclude]


def initials(pinyin):
    return "".join(s[0] for s in pinyin)


def pellow_rows():
    letters = [("a", 30), ("b", 20), ("c", 17), ("C", 16)]
    words = [SMILE] + others("微笑")[:81] + [GIFT]
    rows, i = [], 0
    for letter, count in letters:
        for n in range(1, count + 1):
            text, pinyin, word = words[i]
            stem = "kvim_small_%s%03d_%s" % (letter, n, word)
            rows.append({"showimage": stem + ".png", "image": stem + ".webp",
                         "shortcut": "/:" + initials(pinyin), "explain": text})
            i += 1
    rows[-1]["shortcut"] = "/:lw"
    return rows


def classic_rows():
    words = [SMILE] + others("微笑")[:138] + [FROG]
    rows = []
    for n, (text, pinyin, word) in enumerate(words):
        stem = "%d_%s" % (n, "".join(pinyin))
        rows.append({"explain": text, "image": stem + ".gif",
                     "shortcut": "/:q" + initials(pinyin), "showimage": stem + ".png"})
    rows[-1]["shortcut"] = "/:qingw"
    return rows


def smalltarn_rows():
    words = [("微笑示好", None, "smile")] + others("微笑")[:42]
    rows = []
    for n, (text, _, word) in enumerate(words, 1):
        stem = ("%d%s" if n in (35, 36) else "%dkv%s") % (n, word)
        rows.append({"explain": text, "image": stem + ".gif",
                     "shortcut": "/:kv" + word, "showimage": stem + ".png"})
    return rows


def pearl_rows():
    words = [("哇塞", ["wa", "sai"], "woow")] + others("哇塞")[40:66]
    rows = []
    for n, (text, pinyin, word) in enumerate(words, 1):
        stem = "%d%s" % (n, word)
        rows.append({"explain": text, "image": stem + ".gif",
                     "shortcut": "/:lz" + "".join(pinyin), "showimage": stem + ".png"})
    return rows


def mwtr_rows():
    words = [v for v in VOCAB if v[0] == "爱你"] + others("爱你")[10:37]
    rows = []
    for text, pinyin, _ in words:
        stem = "mwtr_" + "".join(pinyin)
        rows.append({"showimage": stem + ".png", "image": stem + ".gif",
                     "shortcut": "/:mwtr" + "".join(pinyin), "explain": text})
    return rows


def tarnarrive_rows():
    words = [("发红包", ["hong", "bao"], "")] + others()[100:115]
    rows = []
    for n, (text, pinyin, _) in enumerate(words, 1):
        stem = "%02dbrqol_%s" % (n, "".join(pinyin))
        rows.append({"explain": text, "image": stem + ".gif",
                     "shortcut": "/:qv" + "".join(pinyin), "showimage": stem + ".png"})
    return rows


def tvemoji_rows():
    words = [("大笑", ["da", "xiao"], "")] + others("大笑")[60:124]
    rows = []
    for n, (text, pinyin, _) in enumerate(words, 1):
        stem = "%02dtavikemoji_%s" % (n, "".join(pinyin))
        rows.append({"showimage": stem + ".png", "image": stem + ".gif",
                     "shortcut": "/:em" + "".join(pinyin), "explain": text})
    return rows


def emoji_rows():
    codes = list(range(0x1F600, 0x1F650)) + [0x263A, 0x2764, 0x1F44D, 0x1F44C]
    rows = []
    for code in codes:
        name = "-".join(w.capitalize() for w in unicodedata.name(chr(code)).split())
        hexcode = "%X" % code
        shortcut = "/:ej%s:" % hexcode.lower()
        if code == 0x1F627:
            shortcut = "/:ej1F627:"
        elif code == 0x1F64F:
            shortcut = "/:ej1f64f"
        rows.append({"showimage": name + ".png", "image": name + ".png",
                     "shortcode": hexcode, "shortcut": shortcut})
    return rows


# key, picture folder below Resources/emotion, row builder, expected row count
SETS = [
    ("pellowemotion", "", pellow_rows, 83),
    ("classicemotion", "classic", classic_rows, 140),
    ("smalltarnemotion", "kvtarn", smalltarn_rows, 43),
    ("pearlemotion", "pearl", pearl_rows, 27),
    ("mowtremotion", "mwtr", mwtr_rows, 28),
    ("emoji", "emoji", emoji_rows, 84),
    ("tarnarriveemotion", "tarnarrive", tarnarrive_rows, 16),
    ("tvemojiemotion", "tvemoji", tvemoji_rows, 65),
]


def make_unique(all_sets):
    """Pinyin initials collide; a collision takes the next free number after it."""
    seen = set()
    for _, rows in all_sets:
        for row in rows:
            base, n = row["shortcut"], 2
            while row["shortcut"] in seen:
                row["shortcut"] = "%s%d" % (base, n)
                n += 1
            seen.add(row["shortcut"])


def colour(name):
    digest = hashlib.md5(name.encode("utf-8")).digest()
    r, g, b = colorsys.hsv_to_rgb(digest[0] / 255.0, 0.55, 0.95)
    return (int(r * 255), int(g * 255), int(b * 255)), digest[1]


def face(name, frame, scale=1):
    """A round face in the name's colour; the mouth and eyes vary with the name, the
    second frame of an animation blinks. scale draws the same face on a finer grid: every
    pixel of the plain picture becomes scale x scale pixels."""
    fill, shape = colour(name)
    side = SIZE * scale
    image = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)

    def box(x0, y0, x1, y1):
        # An inclusive pixel box of the plain picture, on the finer grid.
        return [x0 * scale, y0 * scale, (x1 + 1) * scale - 1, (y1 + 1) * scale - 1]

    draw.ellipse(box(1, 1, SIZE - 2, SIZE - 2), fill=fill + (255,), outline=(90, 70, 40, 255), width=scale)
    eye = (50, 40, 30, 255)
    if frame == 0:
        draw.ellipse(box(7, 8, 9, 11), fill=eye)
        draw.ellipse(box(14, 8, 16, 11), fill=eye)
    else:
        draw.rectangle(box(7, 10, 9, 10), fill=eye)
        draw.rectangle(box(14, 10, 16, 10), fill=eye)
    if shape % 3 == 0:
        draw.arc(box(7, 10, 16, 18), 20, 160, fill=eye, width=scale)
    elif shape % 3 == 1:
        draw.ellipse(box(10, 14, 13, 18), fill=eye)
    else:
        draw.rectangle(box(8, 16, 15, 16), fill=eye)
    return image


def save_png(name, path, scale):
    face(name, 0, scale).quantize(16).save(path, "PNG", optimize=True)


GIF_CLEAR = 15


def gif_frame(image):
    """The face in at most 15 colours; index 15 is the transparent surround (the drawing
    has no partly transparent pixel)."""
    clear = image.getchannel("A").point(lambda a: 255 if a < 128 else 0)
    solid = Image.new("RGB", image.size, (90, 70, 40))
    solid.paste(image.convert("RGB"), mask=image.getchannel("A"))
    frame = solid.quantize(GIF_CLEAR)
    palette = frame.getpalette()[:3 * GIF_CLEAR]
    frame.putpalette(palette + [0, 0, 0] * (256 - GIF_CLEAR))
    frame.paste(GIF_CLEAR, mask=clear)
    return frame


def save_gif(name, path, scale):
    # Each frame is drawn whole on a cleared canvas, so the blink never leaves the open eyes.
    frames = [gif_frame(face(name, f, scale)) for f in (0, 1)]
    frames[0].save(path, "GIF", save_all=True, append_images=frames[1:], duration=[600, 200],
                   loop=0, transparency=GIF_CLEAR, disposal=2, optimize=False)


def save_webp(name, path, scale):
    frames = [face(name, f, scale) for f in (0, 1)]
    frames[0].save(path, "WEBP", save_all=True, append_images=frames[1:], duration=[600, 200],
                   loop=0, quality=60, method=6)


def write_picture(folder, file_name):
    """The picture, and for each still and GIF animation its double-size twin
    "<name>@2x.<suffix>" for scaled screens. The program's image readers take no WEBP: a
    WEBP animation gets a GIF of the same name (and its twin), which the picker plays and
    sends in its place."""
    stem, suffix = os.path.splitext(file_name)
    writer = {".png": save_png, ".gif": save_gif, ".webp": save_webp}[suffix]
    # An animation plays the face of its still (the same stem), which the grid shows.
    face_name = stem + ".png"
    writer(face_name, os.path.join(folder, file_name), 1)
    if suffix == ".webp":
        for scale, twin in ((1, ""), (2, "@2x")):
            save_gif(face_name, os.path.join(folder, stem + twin + ".gif"), scale)
    else:
        writer(face_name, os.path.join(folder, stem + "@2x" + suffix), 2)


def main():
    all_sets = []
    for key, folder, builder, count in SETS:
        rows = builder()
        assert len(rows) == count, (key, len(rows))
        all_sets.append((key, rows))
    make_unique(all_sets)

    os.makedirs(TEXTS, exist_ok=True)
    for (key, folder, _, _), (_, rows) in zip(SETS, all_sets):
        with open(os.path.join(TEXTS, key + ".json"), "w", encoding="utf-8") as out:
            json.dump({"emoticons": rows}, out, ensure_ascii=False, indent=1)
            out.write("\n")
        target = os.path.join(PICTURES, folder)
        os.makedirs(target, exist_ok=True)
        names = sorted({row["image"] for row in rows} | {row["showimage"] for row in rows})
        assert len(names) == len({n.lower() for n in names}), key
        for name in names:
            write_picture(target, name)

    link = os.path.join(ROOT, "Resources", "Emotion")
    if not os.path.lexists(link):
        os.symlink("emotion", link)

    with open(os.path.join(ROOT, "src", "emoticon", "emoticonsets.qrc"), "w") as qrc:
        qrc.write("<RCC>\n    <qresource prefix=\"/emoticonsets\">\n")
        for key, _, _, _ in SETS:
            qrc.write("        <file alias=\"%s.json\">sets/%s.json</file>\n" % (key, key))
        qrc.write("    </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
