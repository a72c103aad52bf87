#!/usr/bin/python3
"""Writes src/constants/PinyinSyllables.cpp: the syllable table of the GB2312 pinyin
conversion (CChCharacterToPP), taken from the Unihan readings of Debian's unicode-data
package (apt-get install unicode-data), the same source as gen-pinyin-initials.py.
The generated file is committed; run this only to rebuild it:

    /usr/bin/python3 scripts/gen-pinyin-syllables.py [Unihan_Readings.txt[.bz2]]

Level 1 (codes 1601..5589): GB2312 lists these characters by pinyin, so every syllable
owns one run of codes. The runs are found by choosing, for each character in code order,
one of its dictionary readings so that the syllables never go down; among the choices
that fit, the one that keeps most characters on their usual reading wins. A polyphonic
character thus gets the reading under which GB2312 lists it.

Level 2 (codes 5601..8794): ordered by radical, so each character gets its own entry,
its first reading in the modern dictionaries.

Syllables are upper-case ASCII without tones; u-umlaut is written U.
"""

import bz2
import os
import re
import sys
import unicodedata

FIELDS = ("kMandarin", "kHanyuPinlu", "kXHC1983", "kTGHZ2013", "kHanyuPinyin")
# Usual reading of a level-1 character, used to break ties between fitting runs.
LEVEL1_PRIORITY = ("kMandarin", "kXHC1983", "kTGHZ2013", "kHanyuPinlu", "kHanyuPinyin")
# Level 2 has no order to lean on; the dictionaries of standard Mandarin come first
# (they give the syllabic M and N where kMandarin has a literary reading).
LEVEL2_PRIORITY = ("kXHC1983", "kTGHZ2013", "kMandarin", "kHanyuPinyin", "kHanyuPinlu")

LEVEL1_CODES = [z * 100 + p for z in range(16, 56) for p in range(1, 95) if not (z == 55 and p > 89)]
LEVEL2_FIRST_ZONE = 56
LEVEL2_LAST_ZONE = 87
LEVEL2_CODES = [z * 100 + p for z in range(LEVEL2_FIRST_ZONE, LEVEL2_LAST_ZONE + 1) for p in range(1, 95)]
NO_SYLLABLE = 0xFFFF
SYLLABLE_WIDTH = 7  # longest syllable (CHUANG) plus the terminating zero

# Rows the table must reproduce; a change of the source data that breaks them stops here.
EXPECTED_RUN_COUNT = 395
EXPECTED_RUNS = {
    "A": (1601, 1602), "AI": (1603, 1615), "BING": (1788, 1802), "FU": (2382, 2432),
    "JI": (2787, 2845), "LU": (3411, 3444), "LUE": (3451, 3452), "SHI": (4206, 4252),
    "YI": (5027, 5079), "ZUO": (5582, 5589),
}
EXPECTED_LEVEL2 = {
    5601: "CHU", 5603: "WU", 5604: "GAI", 5706: "ER", 6328: "M", 6437: "N", 6439: "DIA",
    6515: "CEN", 8181: "NOU", 8316: "SHUAI", 8794: "ZHA",
}

DEFAULT_SOURCE = "/usr/share/unicode/Unihan_Readings.txt.bz2"
HERE = os.path.dirname(os.path.abspath(__file__))
TARGET = os.path.join(HERE, "..", "src", "constants", "PinyinSyllables.cpp")


def open_source(path):
    if path.endswith(".bz2"):
        return bz2.open(path, "rt", encoding="utf-8")
    return open(path, "rt", encoding="utf-8")


def readings_of(field, value):
    out = []
    for token in value.split():
        if field == "kHanyuPinlu":
            # "yī(32747) yí(5)"
            out.append(token.split("(")[0])
        elif field in ("kXHC1983", "kTGHZ2013", "kHanyuPinyin"):
            # "1351.020:yī 1360.040:yí" or "10001.010:yī,yí"
            out.extend(token.split(":", 1)[1].split(","))
        else:
            out.append(token)
    return out


def syllable(reading):
    # Tone marks and the umlaut are combining marks after NFD; keep the letters.
    base = unicodedata.normalize("NFD", reading)
    return "".join(ch for ch in base if "a" <= ch.lower() <= "z").upper()


def character(code):
    zone, position = divmod(code, 100)
    return bytes([zone + 0xA0, position + 0xA0]).decode("gb2312")


def load(source):
    readings = {}
    line_re = re.compile(r"^U\+([0-9A-F]+)\t(\w+)\t(.*)$")
    with open_source(source) as f:
        for line in f:
            m = line_re.match(line)
            if m and m.group(2) in FIELDS:
                readings.setdefault(int(m.group(1), 16), {})[m.group(2)] = m.group(3)
    return readings


def first_syllable(fields, priority):
    for field in priority:
        if field in fields:
            for reading in readings_of(field, fields[field]):
                s = syllable(reading)
                if s:
                    return s
    return None


def level1_runs(readings):
    allowed = []
    usual = []
    for code in LEVEL1_CODES:
        fields = readings.get(ord(character(code)), {})
        options = set()
        for field, value in fields.items():
            options |= {syllable(r) for r in readings_of(field, value)}
        options.discard("")
        allowed.append(options)
        usual.append(first_syllable(fields, LEVEL1_PRIORITY))
    alphabet = sorted(set().union(*allowed))

    # Cheapest non-decreasing assignment: 0 for the usual reading, 1 for another reading
    # of the character, and a prohibitive cost for a syllable it does not have.
    impossible = 10 ** 6
    cost = [0] * len(alphabet)
    back = []
    for i in range(len(LEVEL1_CODES)):
        row = [0] * len(alphabet)
        step = [0] * len(alphabet)
        best, best_k = None, 0
        for k, s in enumerate(alphabet):
            if best is None or cost[k] < best:
                best, best_k = cost[k], k
            own = 0 if s == usual[i] else (1 if s in allowed[i] else impossible)
            row[k] = best + own
            step[k] = best_k
        cost = row
        back.append(step)
    k = min(range(len(alphabet)), key=lambda j: cost[j])
    if cost[k] >= impossible:
        raise SystemExit("a level-1 character has no reading that fits the GB2312 order")
    chosen = [None] * len(LEVEL1_CODES)
    for i in range(len(LEVEL1_CODES) - 1, -1, -1):
        chosen[i] = alphabet[k]
        k = back[i][k]

    runs = []
    for code, s in zip(LEVEL1_CODES, chosen):
        if runs and runs[-1][0] == s:
            runs[-1][2] = code
        else:
            runs.append([s, code, code])
    return runs


def level2_entries(readings):
    entries = {}
    for code in LEVEL2_CODES:
        s = first_syllable(readings.get(ord(character(code)), {}), LEVEL2_PRIORITY)
        if s:
            entries[code] = s
    return entries


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    readings = load(source)
    runs = level1_runs(readings)
    entries = level2_entries(readings)

    assert len(runs) == EXPECTED_RUN_COUNT, len(runs)
    names = [r[0] for r in runs]
    assert names == sorted(names) and len(set(names)) == len(names)
    for name, first, last in runs:
        if name in EXPECTED_RUNS:
            assert EXPECTED_RUNS[name] == (first, last), (name, first, last)
    for code, name in EXPECTED_LEVEL2.items():
        assert entries.get(code) == name, (code, entries.get(code))

    syllables = sorted(set(names) | set(entries.values()))
    assert all(re.fullmatch(r"[A-Z]{1,%d}" % (SYLLABLE_WIDTH - 1), s) for s in syllables)
    index = {s: i for i, s in enumerate(syllables)}

    out = []
    out.append("// Generated by scripts/gen-pinyin-syllables.py from the Unihan readings; do not edit.")
    out.append('#include "constants/PinyinSyllables.h"')
    out.append("")
    out.append("const char PINYIN_SYLLABLES[][PINYIN_SYLLABLE_WIDTH] = {")
    for i in range(0, len(syllables), 10):
        out.append("    " + " ".join('"%s",' % s for s in syllables[i:i + 10]))
    out.append("};")
    out.append("const int PINYIN_SYLLABLE_COUNT = %d;" % len(syllables))
    out.append("")
    out.append("const PinyinRun PINYIN_LEVEL1_RUNS[] = {")
    for name, first, last in runs:
        out.append("    {%d, %d, %d}, // %s" % (first, last, index[name], name))
    out.append("};")
    out.append("const int PINYIN_LEVEL1_RUN_COUNT = %d;" % len(runs))
    out.append("")
    out.append("const std::uint16_t PINYIN_LEVEL2_SYLLABLES[PINYIN_LEVEL2_COUNT] = {")
    for zone in range(LEVEL2_FIRST_ZONE, LEVEL2_LAST_ZONE + 1):
        values = [index[entries[zone * 100 + p]] if zone * 100 + p in entries else NO_SYLLABLE
                  for p in range(1, 95)]
        out.append("    // zone %d" % zone)
        for i in range(0, len(values), 16):
            out.append("    " + " ".join("%d," % v for v in values[i:i + 16]))
    out.append("};")
    out.append("")
    with open(TARGET, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out))
    print("wrote %d syllables, %d level-1 runs and %d of %d level-2 entries to %s"
          % (len(syllables), len(runs), len(entries), len(LEVEL2_CODES), os.path.normpath(TARGET)))


if __name__ == "__main__":
    main()
