#!/usr/bin/env python3
"""Writes the built-in voice tables: VoiceTable.bin (voice records),
VoiceTable_Name_EN.bin and VoiceTable_Name_CH.bin (name tables).

The keyboard's own tables are not public, so the built-in list is the General
MIDI Level 2 sound set from gm2_voices.tsv, arranged three ways:
- GM2: the sound set in its twelve families (256 voices and 9 drum kits);
- Preset: a first piano voice, then the same sound set sorted into the twelve
  Preset families;
- Mega: a few of the layered (velocity or octave mix) voices of the set.
A linked keyboard replaces all of it with its real tables.

usage: make_voice_tables.py [output folder]   (default: resources/voicetable)
"""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.normpath(os.path.join(HERE, "..", "..", "voicetable"))

# Voice-type codes (record byte 5): the pickers take 0, 1 and 3 for melodic
# parts and 2 for drum parts.
TYPE_VOICE, TYPE_LAYER, TYPE_KIT, TYPE_FEATURED = 0, 1, 2, 3

# The first Preset voice, as the keyboard's list has it.
FIRST_PRESET = dict(program=1, msb=121, lsb=10, type=TYPE_FEATURED,
                    en=("German Grand Piano 1", "German Grand 1"),
                    cn=("德国大钢琴1", "德国大钢琴1"))


def gm_range(first, last):
    return lambda v: not v["kit"] and first <= v["program"] <= last


def kits(v):
    return v["kit"]


def any_of(*tests):
    return lambda v: any(t(v) for t in tests)


# (English, Chinese, which voices), in table order.
GM2_CATEGORIES = [
    ("Piano", "钢琴", gm_range(1, 8)),
    ("Chromatic Perc.", "有音高打击乐", gm_range(9, 16)),
    ("Organ", "风琴", gm_range(17, 24)),
    ("Guitar & Bass", "吉他与贝斯", gm_range(25, 40)),
    ("Strings", "弦乐", gm_range(41, 56)),
    ("Brass", "铜管", gm_range(57, 64)),
    ("Reed & Pipe", "簧管与笛", gm_range(65, 80)),
    ("Lead & Pad", "主音与音色垫", gm_range(81, 96)),
    ("Ethnic Misc.", "民族乐器", gm_range(105, 112)),
    ("Percussive", "打击乐", gm_range(113, 120)),
    ("SFX", "音效", any_of(gm_range(97, 104), gm_range(121, 128))),
    ("Drums", "鼓组", kits),
]

PRESET_CATEGORIES = [
    ("Piano", "钢琴", gm_range(1, 4), gm_range(7, 8)),
    ("E.Piano", "电钢琴", gm_range(5, 6)),
    ("Organ", "风琴", gm_range(17, 21)),
    ("Accordion", "手风琴", gm_range(22, 24)),
    ("Guitar", "吉他", gm_range(25, 32)),
    ("Bass", "贝斯", gm_range(33, 40)),
    ("Strings", "弦乐", gm_range(41, 56)),
    ("Brass", "铜管", gm_range(57, 64)),
    ("Sax & Woodwind", "萨克斯与木管", gm_range(65, 80)),
    ("Lead & Pad", "主音与音色垫", gm_range(81, 96)),
    ("Perc. & Drums", "打击乐与鼓", gm_range(9, 16), gm_range(113, 120), kits),
    ("SFX & GM", "音效与GM", gm_range(97, 104), gm_range(105, 112), gm_range(121, 128)),
]

MEGA_CATEGORY = ("Ultra Layer", "超级层叠")
# (program, LSB) of the layered voices that make up the Mega bank.
MEGA_VOICES = [(5, 2), (6, 2), (7, 1), (20, 1), (29, 2), (49, 1), (62, 1), (82, 2), (88, 0)]

# Setup values of every record (bytes 6-65): the voice defaults of the editor.
# EQ flat (gains 64 = 0 dB, low 300 Hz, high 3 kHz), insertion effect Bypass,
# harmony "Duet", no arpeggio and no slicer (0xFFFF and 0xFF).
SETUP = bytes([100, 40, 0, 64,            # 6-9 volume, reverb, chorus, pan
               64, 64, 64, 64, 64, 64, 64, 64,  # 10-17 sound controllers
               0, 0,                       # 18-19 right and left octave
               0, 18, 1, 90, 85, 100,      # 20-25 play mode ... pedal sustain
               64, 64,                     # 26-27 velocity offset and slope
               64, 64])                    # 28-29 EQ low and high gain
SETUP += struct.pack("<HH", 300, 300)      # 30-33 EQ low and high frequency
SETUP += bytes([0xFF] * 7)                 # 34-40 reserved
SETUP += bytes([0])                        # 41 insertion effect type
SETUP += bytes([0xFF] * 10)                # 42-51 its five parameters
SETUP += bytes([0, 2, 64, 80])             # 52-55 sub-type, bend range, mod rate, depth
SETUP += bytes([0xFF, 0xFF, 0xFF, 0xFF])   # 56-59 reserved, arpeggio type
SETUP += bytes([0, 0, 0xFF, 0, 0xFF, 0])   # 60-65 keyboard effect ... flags
assert len(SETUP) == 60

ARPEGGIO_NAMES = [("Up", "上行"), ("Down", "下行"), ("Alt 1", "交替1"), ("Alt 2", "交替2"),
                  ("As Played", "按弹奏顺序"), ("Random", "随机")]

BLOCK_ORDER = ["PresetFull", "PresetShort", "GM2Full", "GM2Short", "MegaFull", "MegaShort",
               "DemoName", "IconName", "ArpName", "SlicerName"]


def read_voices(path):
    voices = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            program, msb, lsb, en_full, en_short, cn_full, cn_short = line.split("\t")
            msb = int(msb)
            voices.append(dict(program=int(program), msb=msb, lsb=int(lsb), kit=msb == 120,
                               type=TYPE_KIT if msb == 120 else TYPE_VOICE,
                               en=(en_full, en_short), cn=(cn_full, cn_short)))
    return voices


def bank(categories):
    """[(english, chinese, [voices])] -> voices in table order, groups, ranges."""
    voices, groups, ranges = [], [], []
    for english, chinese, members in categories:
        groups.append((english, chinese))
        ranges.append((len(members), len(voices)))
        voices.extend(members)
    return voices, groups, ranges


def record(index, voice, type_code):
    head = struct.pack("<HBBBB", index, voice["msb"], voice["lsb"], voice["program"] - 1, type_code)
    return head + SETUP


def name_block(name, names, group_names, ranges):
    """One name block: head, offsets, ranges, (no per-name lists), texts."""
    group_count, name_count = len(group_names), len(names)
    assert len(name) <= 12 and group_count < 256 and name_count < 65536 and len(ranges) == group_count
    texts_at = 32 + 4 * group_count + 4 * name_count + 8 * group_count
    offsets, texts = [], b""
    for text in list(group_names) + list(names):
        offsets.append(texts_at + len(texts) - 16)
        texts += text.encode("utf-8") + b"\0"
    body = struct.pack("<BBHH", 0, group_count, name_count, name_count) + bytes(10)
    body += b"".join(struct.pack("<I", o) for o in offsets)
    body += b"".join(struct.pack("<II", count, first) for count, first in ranges)
    body += texts
    return name.encode("ascii").ljust(12, b"\0") + struct.pack("<I", len(body)) + body


def name_table(blocks):
    assert len(blocks) == 10
    data = bytearray(b"VoiceName".ljust(12, b"\0") + struct.pack("<I", len(blocks)))
    position = 16 + 4 * len(blocks)
    for block in blocks:
        data += struct.pack("<I", position)
        position += len(block)
    for block in blocks:
        data += block
    return bytes(data)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUT
    voices = read_voices(os.path.join(HERE, "gm2_voices.tsv"))
    assert len(voices) == 265

    def members(*tests):
        return [v for v in voices if any(t(v) for t in tests)]

    gm2 = bank([(en, cn, members(test)) for en, cn, test in GM2_CATEGORIES])
    preset_lists = [(en, cn, members(*tests)) for en, cn, *tests in PRESET_CATEGORIES]
    preset_lists[0][2].insert(0, FIRST_PRESET)
    preset = bank(preset_lists)
    by_key = {(v["program"], v["lsb"]): v for v in voices if not v["kit"]}
    mega_voices = [dict(by_key[key], type=TYPE_LAYER) for key in MEGA_VOICES]
    mega = bank([(MEGA_CATEGORY[0], MEGA_CATEGORY[1], mega_voices)])
    assert len(gm2[0]) == 265 and len(gm2[1]) == 12 and len(preset[1]) == 12
    assert len(preset[0]) == 266 and len(set(id(v) for v in preset[0])) == 266

    banks = [preset, gm2, mega]
    info = bytearray(b"VoiceInfo".ljust(12, b"\0"))
    body = struct.pack("<HHH", *(len(b[0]) for b in banks))
    for bank_voices, _, _ in banks:
        for index, voice in enumerate(bank_voices):
            body += record(index, voice, voice["type"])
    info += struct.pack("<I", len(body)) + body

    tables = {}
    for language, column in (("EN", "en"), ("CH", "cn")):
        lang = 0 if column == "en" else 1
        blocks = []
        for (voices_, groups, ranges), prefix in zip(banks, ("Preset", "GM2", "Mega")):
            group_names = [g[lang] for g in groups]
            blocks.append(name_block(prefix + "Full", [v[column][0] for v in voices_], group_names, ranges))
            blocks.append(name_block(prefix + "Short", [v[column][1] for v in voices_], group_names, ranges))
        blocks.append(name_block("DemoName", [], [], []))
        blocks.append(name_block("IconName", [], [], []))
        blocks.append(name_block("ArpName", [a[lang] for a in ARPEGGIO_NAMES], [], []))
        blocks.append(name_block("SlicerName", [], [], []))
        tables[language] = name_table(blocks)

    os.makedirs(out, exist_ok=True)
    for file_name, data in (("VoiceTable.bin", bytes(info)),
                            ("VoiceTable_Name_EN.bin", tables["EN"]),
                            ("VoiceTable_Name_CH.bin", tables["CH"])):
        with open(os.path.join(out, file_name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
