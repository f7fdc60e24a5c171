#!/usr/bin/env python3
"""Writes the embedded effect-definition text (resources/effects/effects.txt).

The text is UTF-8 with CRLF line ends. Every type, sub-type and parameter below is
written with its number, value list, range and defaults exactly as the keyboard
defines them; the MIDI values of a value list between its first and last item
follow the list's own rule (see the comments of `value_lists`).

Names come one per interface language in the order English, Chinese, Portuguese,
Spanish, Italian, Dutch, German, French; the last six repeat the English name. The
lines of "Multi Effect" and "Global Reverb Effect" give only English and Chinese.

usage: make_effects.py [output]   (default: ../effects/effects.txt beside this file)
"""
import math
import os
import re
import sys

EOL = "\r\n"
LANGUAGES = 8


def rnd(x):
    return int(math.floor(x + 0.5))


# --- MIDI value rules ----------------------------------------------------------

def linear(first, last, count):
    """count values from first to last in equal steps, rounded to integers."""
    return [first + rnd((last - first) * i / (count - 1)) for i in range(count)]


def steps(first, last, count, step):
    values = [first + step * i for i in range(count)]
    assert values[-1] == last
    return values


def geometric(first, last, count):
    """count values from first to last in equal ratios, rounded, at least one apart.

    Where the ratio step would be below one MIDI value the list moves by one and the
    ratio of the remaining items is fitted again, so it still ends at last."""
    values = [first]
    for i in range(1, count):
        remaining = count - i
        current = values[-1]
        ideal = current * (last / current) ** (1.0 / remaining)
        values.append(max(current + 1, rnd(ideal)))
    assert values[-1] == last, (first, last, values[-1])
    return values


# --- display texts --------------------------------------------------------------

def trim_zeros(text):
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return text


def khz(hz, decimals=2):
    return ("%." + str(decimals) + "fKHz") % (hz / 1000.0)


BEATS = ["1/64T", "1/64", "1/32T", "1/32", "1/16T", "1/32D", "1/16", "1/8T", "1/16D", "1/8",
         "1/4T", "1/8D", "1/4", "1/2T", "1/4D", "1/2", "1/1T", "1/2D",
         "1'", "2'", "3'", "4'", "5'", "6'", "7'", "8'", "10'", "12'", "14'", "16'"]
assert len(BEATS) == 30


def reverb_lpf_text(m):
    if m == 0:
        return "Thru"
    hz = m * 10
    return khz(hz, 2) if hz < 10000 else khz(hz, 1)


def reverb_hpf_text(m):
    if m == 0:
        return "Thru"
    return "%dHz" % m if m < 1000 else khz(m)


def reverb_time_text(m):
    ms = m * 10
    return "%dms" % ms if ms < 1000 else "%.2fs" % (ms / 1000.0)


def pan_delay_text(m):
    ms = m / 10.0
    return trim_zeros("%.1f" % ms) + "ms" if ms < 1000 else "%.2fs" % (ms / 1000.0)


def value_lists():
    """name -> (unit, scale text, offset, MIDI values, texts)."""
    lists = {}

    def add(name, unit, scale, offset, midi, texts):
        texts = [texts(m) for m in midi] if callable(texts) else texts
        assert len(texts) == len(midi), name
        lists[name] = (unit, scale, offset, midi, texts)

    # Plain integer ranges: every MIDI value is one step.
    add("0To512", "", "1", 0, linear(0, 512, 128), str)
    add("Val0To500", "%", "1", 0, linear(0, 500, 128), str)
    add("Val0To100", "%", "1", 0, steps(0, 100, 101, 1), str)
    add("Val0To127", "", "1", 0, steps(0, 127, 128, 1), str)
    add("Val0To128", "", "1", 0, steps(0, 128, 129, 1), str)
    add("Val0To20", "", "1", 0, steps(0, 20, 21, 1), str)
    add("Gain", "dB", "1", 64, steps(40, 88, 49, 1), lambda m: str(m - 64))
    add("N12ToP12dB", "dB", "1", 64, steps(52, 76, 25, 1), lambda m: "%ddB" % (m - 64))
    add("N48ToP48dB", "dB", "1", 64, steps(16, 64, 49, 1), lambda m: "%ddB" % (m - 64))
    add("N63ToP63", "", "1", 64, steps(1, 127, 127, 1), lambda m: str(m - 64))
    add("N64To0", "", "1", 64, steps(0, 64, 65, 1), lambda m: str(m - 64))
    add("N64ToP64", "", "1", 64, steps(0, 128, 129, 1), lambda m: str(m - 64))
    add("N180ToP180", "", "1", 180, steps(0, 360, 121, 3), lambda m: str(m - 180))
    add("MidQ", "", "100", 0, steps(10, 1200, 120, 10), lambda m: trim_zeros("%.1f" % (m / 100.0)))
    # Tempo-synchronised times: one item per note value.
    add("DelayTimeBeat", "ms", "10", 0, steps(0, 290, 30, 10), BEATS)
    add("LFOFreqBeat", "Hz", "100", 0, steps(0, 2900, 30, 100), BEATS)
    # Gain in 1 dB steps, 128 being unity: 6 dB doubles the value.
    add("CompressorPregain", "", "1", 0, [rnd(128 * 2 ** (db / 6.0)) for db in range(-12, 13)],
        [("%ddB" % db) for db in range(-12, 13)])
    # Frequencies, times and ratios: equal ratios between the ends.
    add("LowFreq", "Hz", "1", 0, geometric(32, 2000, 128), str)
    add("MidFreq", "Hz", "1", 0, geometric(80, 10000, 128), str)
    add("HighFreq", "Hz", "0.10", 0, geometric(50, 1600, 128), lambda m: str(m * 10))
    add("AMPLPFCutoff", "Hz", "0.10", 0, [0] + geometric(100, 1800, 127),
        lambda m: "Thru" if m == 0 else khz(m * 10))
    add("IFXReverbHPFCutoff", "Hz", "1", 0, [0] + geometric(20, 8000, 127), reverb_hpf_text)
    add("IFXReverbLPFCutoff", "Hz", "0.10", 0, [0] + geometric(100, 2200, 127), reverb_lpf_text)
    add("OverdriveLowCutOff", "Hz", "0.10", 0, geometric(100, 2200, 128), lambda m: khz(m * 10))
    # The shortest reverb time is given twice.
    add("IFXReverbTime", "ms", "0.10", 0, [1] + geometric(1, 3000, 127), reverb_time_text)
    add("PanDelayTime", "ms", "10", 0, geometric(10, 14500, 128), pan_delay_text)
    add("ChCmpAttack", "ms", "1", 0, geometric(1, 680, 128), str)
    add("ChCmpRelease", "ms", "1", 0, geometric(5, 680, 128), str)
    add("CompressorAttact", "ms", "1", 0, geometric(1, 400, 128), lambda m: "%dms" % m)
    add("LFOFreq", "Hz", "100", 0, geometric(10, 2000, 128), lambda m: "%.2fHz" % (m / 100.0))
    add("PhaserLFOFreq", "Hz", "100", 0, geometric(10, 3000, 128), lambda m: "%.2fHz" % (m / 100.0))
    # Stopped, then 0.10 Hz upwards.
    add("RotarySpeed", "dB", "100", 0, [0] + geometric(10, 5000, 127),
        lambda m: "0Hz" if m == 0 else "%.2fHz" % (m / 100.0))
    add("CompressorRatio", "", "100", 0, geometric(100, 2000, 128), lambda m: "%.2f" % (m / 100.0))
    add("WahResonance", "", "100", 0, geometric(100, 1200, 128), lambda m: "%.2f" % (m / 100.0))
    # Named choices.
    add("AMPType", "", "1", 0, [0, 1, 2, 3], ["None", "Clean", "Crunch", "Tube"])
    add("MDistSpeaker", "", "1", 0, [0, 1, 2, 3], ["Bypass", "Combo_112", "Combo_212", "MS_412"])
    add("MDistType", "", "1", 0, [0, 1, 2, 3], ["MT2", "DS1", "RAT", "TS808"])
    add("VDistSpeaker", "", "1", 0, [0, 1, 2, 3, 4, 5], ["Flat", "Combo", "Stack", "Twin", "Radio", "Megaphn"])
    assert len(lists) == 38
    return lists


# --- Chinese names ----------------------------------------------------------------

PARAMETER_CN = {
    "Low Freq.": "低频频率", "Low Gain": "低频增益", "High Freq.": "高频频率", "High Gain": "高频增益",
    "Mid Freq.": "中频频率", "Mid Gain": "中频增益", "Mid Q": "中频Q值", "Ratio": "压缩比",
    "Threshold": "阈值", "Attack": "起音时间", "Release": "释放时间", "Time": "混响时间",
    "Hi Cutoff": "高通截止频率", "Lo Cutoff": "低通截止频率", "Dry/Wet": "干/湿比",
    "D Time": "延迟时间", "F/B Level": "反馈电平", "D Time L": "左延迟时间", "D Time R": "右延迟时间",
    "LFO Freq.": "LFO频率", "LFO Depth": "LFO深度", "Phase Dif": "相位差", "Rot Speed": "旋转速度",
    "Drive": "驱动", "Depth": "深度", "Out Level": "输出电平", "Pre Gain": "前级增益",
    "AMP Type": "音箱类型", "Speaker": "扬声器", "Presence": "临场感", "Dist": "失真类型",
    "Volume": "音量", "MidGain 1": "中频增益 1", "MidGain 2": "中频增益 2", "MidGain 3": "中频增益 3",
    "AM Depth": "振幅调制深度", "PM Depth": "声相调制深度", "Cutoff": "截止频率", "Resonance": "共振",
    "LCH Main Delay": "左声道主延迟", "RCH Main Delay": "右声道主延迟",
    "LCH F/B Level": "左声道反馈电平", "RCH F/B Level": "右声道反馈电平",
    "Main Delay 1": "主延迟 1", "Main Delay": "主延迟",
    "Rotary Speed Low": "低速旋转速度", "Rotary Speed High": "高速旋转速度",
    "Drive Low": "低音驱动", "Drive High": "高音驱动",
}

# Sub-type names: a base name, optionally followed by a number that is kept as it is.
PRESET_CN = {
    "EQ_LH": "高低EQ", "EQ_M": "中频EQ", "COMP": "压缩", "EQ_LH_COMP": "高低EQ+压缩",
    "EQ_M_COMP": "中频EQ+压缩", "BYPASS": "直通", "Bypass": "直通",
    "Hall": "大厅", "Room": "房间", "Stage": "舞台", "M Church": "M 教堂", "Real Piano": "真实钢琴",
    "Tempo Delay": "节奏延迟", "Tempo Echo": "节奏回声", "Cross Delay": "交叉延迟",
    "Chorus": "合唱", "Celeste": "天籁合唱", "Symphonic": "交响合唱", "GM Rotary": "GM 旋转",
    "Real Chorus": "真实合唱", "Cls Flanger": "经典镶边", "D Rotary": "双旋转", "Phaser": "相移",
    "Tp Phaser": "节奏相移", "Overdrive": "过载", "Classic OD": "经典过载", "Solid": "晶体管",
    "Clas AMP": "经典音箱", "Hard Dist": "硬失真", "Metal Dist": "金属失真", "Clas Metal": "经典金属",
    "Clas Hard": "经典硬摇滚", "Flat": "平直", "Low": "低音", "Home": "家庭", "Concert": "音乐会",
    "PA": "扩声", "Hi-Fi": "高保真", "Rock": "摇滚", "Standard": "标准", "Limiter": "限幅器",
    "Attack": "起音", "MIC Comp": "话筒压缩", "Vibrator": "颤动", "Auto Pan": "自动声相",
    "Cls Tremolo": "经典颤音", "Auto Wah": "自动哇音", "Tp Auto Wah": "节奏自动哇音",
    "basic hall": "基本大厅", "ballad hall": "抒情大厅", "light hall": "明亮大厅",
    "piano hall": "钢琴大厅", "hall": "大厅", "stage": "舞台", "plate": "板式", "room": "房间",
    "tunnel": "隧道", "drum theater": "鼓剧场", "drum studio": "鼓录音室", "drum garage": "鼓车库",
    "M basic hall": "M 基本大厅", "M ballad hall": "M 抒情大厅", "M stage": "M 舞台",
    "M hall": "M 大厅", "M opara house": "M 歌剧院", "M room": "M 房间", "M church": "M 教堂",
    "M cave": "M 洞穴", "M garage": "M 车库", "opara house": "歌剧院",
    "Clas Hall": "经典大厅", "Clas Piano": "经典钢琴", "Clas Room": "经典房间",
    "Clas Church": "经典教堂", "Clas Garage": "经典车库", "Real Hall": "真实大厅",
    "Real Room": "真实房间", "Real Church": "真实教堂",
    "Echo": "回声", "DelayLR": "左右延迟", "Delay LCR": "左中右延迟", "Tempo Cross": "节奏交叉延迟",
    "GM Chorus": "GM 合唱", "Flanger": "镶边", "GM Flanger": "GM 镶边", "Dual Rotary": "双旋转",
    "EP Phaser": "电钢琴相移", "Tempo Phaser": "节奏相移", "Tremolo": "颤音",
}


def preset_cn(name):
    if name in PRESET_CN:
        return PRESET_CN[name]
    match = re.match(r"^(.*?)( ?\d+)$", name)
    assert match and match.group(1) in PRESET_CN, name
    return PRESET_CN[match.group(1)] + match.group(2)


# --- the effect kinds -------------------------------------------------------------
# Parameters: (key, number, value list, shown minimum, shown maximum, English name[, enable]).
# Sub-types: (number, English name, defaults or None).

EQ_LH = [("LowFreq", 2, "LowFreq", "32", "2000", "Low Freq."),
         ("LowGain", 3, "Gain", "-12", "12", "Low Gain"),
         ("HighFreq", 4, "HighFreq", "500", "16000", "High Freq."),
         ("HighGain", 5, "Gain", "-12", "12", "High Gain")]
EQ_M = [("MidFreq", 2, "MidFreq", "80", "10000", "Mid Freq."),
        ("MidGain", 3, "Gain", "-12", "12", "Mid Gain"),
        ("MidQ", 4, "MidQ", "0.10", "12", "Mid Q")]
COMP = [("Ratio", 2, "CompressorRatio", "1", "20", "Ratio"),
        ("Threshold", 3, "N64To0", "-64", "0", "Threshold"),
        ("Attack", 4, "ChCmpAttack", "1", "680", "Attack"),
        ("Release", 5, "ChCmpRelease", "5", "680", "Release")]


def renumber(params, first):
    return [(p[0], first + i) + tuple(p[2:]) for i, p in enumerate(params)]


CHANNEL = [
    ("EQ_LH", 0, "高低EQ", EQ_LH, [(0, "EQ_LH", "300 0 3000 0")]),
    ("EQ_M", 1, "中频EQ", EQ_M, [(0, "EQ_M", "800 0 1")]),
    ("COMP", 2, "压缩", COMP, [(0, "COMP", "1 0 80 51")]),
    ("EQ_LH_COMP", 3, "高低EQ+压缩", EQ_LH + renumber(COMP, 6), [(0, "EQ_LH_COMP", "300 0 3000 0 1 0 80 51")]),
    ("EQ_M_COMP", 4, "中频EQ+压缩", EQ_M + renumber(COMP, 5), [(0, "EQ_M_COMP", "800 0 1 1 0 80 51")]),
    ("BYPASS", 5, "直通", [], [(0, "BYPASS", None)]),
]

DRY_WET = lambda n, key: (key, n, "N64ToP64", "-64", "64", "Dry/Wet")

P_TEMPO_DELAY = [("DSP_IFX_TEMPO_DELAY_TIME", 5, "DelayTimeBeat", "0", "29", "D Time"),
                 ("DSP_IFX_TEMPO_DELAY_F_B_LEVEL", 10, "N64ToP64", "-64", "64", "F/B Level"),
                 DRY_WET(18, "DSP_IFX_TEMPO_DELAY_DRY_WET")]
P_PAN_DELAY = [("DSP_IFX_PAN_DELAY_DELAY_TIME_LEFT", 5, "PanDelayTime", "0.10", "1450", "D Time L"),
               ("DSP_IFX_PAN_DELAY_DELAY_TIME_RIGHT", 6, "PanDelayTime", "0.10", "1450", "D Time R"),
               ("DSP_IFX_PAN_DELAY_FEEDBACK_LEVEL", 10, "N64ToP64", "-64", "64", "F/B Level"),
               DRY_WET(18, "DSP_IFX_PAN_DELAY_DRY_WET")]
P_CHORUS = [("DSP_IFX_CHORUS_FLANGER_GM_ROTARY_LFO_FREQ", 3, "LFOFreq", "0.10", "20", "LFO Freq."),
            ("DSP_IFX_CHORUS_FLANGER_GM_ROTARY_LFO_DEPTH", 4, "Val0To127", "0", "127", "LFO Depth"),
            ("DSP_IFX_CHORUS_FLANGER_GM_ROTARY_FEEDBACK_LEVEL", 5, "N63ToP63", "-63", "63", "F/B Level"),
            ("DSP_IFX_CHORUS_FLANGER_GM_ROTARY_PHASE_DIFF", 11, "N180ToP180", "-180", "180", "Phase Dif"),
            DRY_WET(13, "DSP_IFX_CHORUS_FLANGER_GM_ROTARY_DRY_WET")]


def phaser(freq_list, freq_min, freq_max):
    return [("DSP_IFX_PHASER_LFO_FREQ", 3, freq_list, freq_min, freq_max, "LFO Freq."),
            ("DSP_IFX_PHASER_DEPTH", 4, "Val0To127", "0", "127", "Depth"),
            ("DSP_IFX_PHASER_FEEDBACK_LEVEL", 6, "N63ToP63", "-63", "63", "F/B Level"),
            ("DSP_IFX_PHASER_PHASE_DIFF", 12, "N180ToP180", "-180", "180", "Phase Dif"),
            DRY_WET(15, "DSP_IFX_PHASER_DRY_WET")]


def wah(freq_list, freq_min, freq_max):
    prefix = "DSP_IFX_AUTO_WAH_SENCE_WAH_PARAM_"
    return [(prefix + "LFO_FREQ", 4, freq_list, freq_min, freq_max, "LFO Freq."),
            (prefix + "DEPTH", 5, "Val0To127", "0", "127", "Depth"),
            (prefix + "CUTOFF", 6, "Val0To127", "0", "127", "Cutoff"),
            (prefix + "RESONANCE", 7, "WahResonance", "1", "12", "Resonance"),
            DRY_WET(15, prefix + "DRY_WET")]


P_TREMOLO = [("DSP_IFX_TREMOLO_PAN_LFO_FREQ", 2, "LFOFreq", "0.10", "20", "LFO Freq."),
             ("DSP_IFX_TREMOLO_PAN_AM_DEPTH", 3, "Val0To127", "0", "127", "AM Depth"),
             ("DSP_IFX_TREMOLO_PAN_PM_DEPTH", 4, "Val0To127", "0", "127", "PM Depth"),
             ("DSP_IFX_TREMOLO_PAN_PHASE_DIFF", 12, "N180ToP180", "-180", "180", "Phase Dif"),
             DRY_WET(15, "DSP_IFX_TREMOLO_PAN_DRY_WET")]

S_TEMPO_DELAY = [(5, "Tempo Delay", "10 16 -25"), (6, "Tempo Echo", "11 28 -24")]
S_PAN_DELAY = [(4, "Cross Delay", "170 175 47 -32")]
S_CHORUS_INSERT = [(0, "Chorus 1", "0.34 29 0 0 0"), (8, "Celeste", "0.51 32 0 0 0"),
                   (10, "Symphonic", "0.25 20 0 0 0"), (18, "GM Rotary 1", "1.68 4 -21 0 0"),
                   (19, "GM Rotary 2", "4.54 10 0 90 0"), (33, "Real Chorus", "0.20 120 5 100 0"),
                   (32, "Cls Flanger", "0.10 48 60 -180 64")]

INSERT = [
    ("Bypass", 0, "直通", [], [(0, "Bypass", None)]),
    ("Reverb", 4, "混响",
     [("DSP_IFX_REVERB_REVERB_TIME", 3, "IFXReverbTime", "10", "30000", "Time"),
      ("DSP_IFX_REVERB_HPF_CUTOFF", 5, "IFXReverbHPFCutoff", "0", "8000", "Hi Cutoff"),
      ("DSP_IFX_REVERB_LPF_CUTOFF", 6, "IFXReverbLPFCutoff", "1000", "22000", "Lo Cutoff"),
      DRY_WET(8, "DSP_IFX_REVERB_DRY_WET")],
     [(3, "Hall 1", "2100 63 8000 0"), (4, "Hall 2", "2800 63 7000 0"), (5, "Hall 3", "3800 63 6300 0"),
      (7, "Room 1", "800 45 14000 0"), (9, "Room 2", "1200 36 1200 0"), (10, "Stage", "2843 0 14000 0"),
      (18, "M Church", "4000 0 14000 0"), (22, "Real Piano", "2100 200 3500 -20")]),
    ("Tempo Delay", 5, "节奏延迟", P_TEMPO_DELAY, S_TEMPO_DELAY),
    ("Pan Delay", 5, "声相延迟", P_PAN_DELAY, S_PAN_DELAY),
    ("Chorus", 6, "合唱", P_CHORUS, S_CHORUS_INSERT),
    ("Rotary", 7, "旋转",
     [("DSP_IFX_ROTARY_ROTARY_SPEED_LOW", 3, "RotarySpeed", "0", "50", "Rot Speed"),
      ("DSP_IFX_ROTARY_DRIVE_LOW", 5, "Val0To127", "0", "127", "Drive"),
      DRY_WET(14, "DSP_IFX_ROTARY_DRY_WET")],
     [(0, "D Rotary 1", "0.67 26 64"), (2, "D Rotary 2", "0.67 70 64")]),
    ("Phaser", 8, "相移", phaser("PhaserLFOFreq", "0.10", "30"), [(1, "Phaser 2", "0.34 111 44 -180 0")]),
    ("Tempo Phaser", 8, "节奏相移", phaser("LFOFreqBeat", "0.10", "30"), [(4, "Tp Phaser", "29 112 48 0 0")]),
    ("Overdrive", 9, "过载",
     [("DSP_IFX_OVERDRIVE_DRIVE", 3, "Val0To127", "0", "128", "Drive"),
      ("DSP_IFX_OVERDRIVE_LOW_GAIN", 5, "N12ToP12dB", "-12", "12", "Low Gain"),
      ("DSP_IFX_OVERDRIVE_LPF_CUTOFF", 6, "OverdriveLowCutOff", "1000", "22000", "Lo Cutoff"),
      ("DSP_IFX_OVERDRIVE_OUTPUT_LEVEL", 11, "0To512", "0", "512", "Out Level"),
      DRY_WET(13, "DSP_IFX_OVERDRIVE_DRY_WET"),
      ("DSP_IFX_OVERDRIVE_PRE_GAIN", 12, "0To512", "0", "512", "Pre Gain", 0)],
     [(0, "Overdrive", "29 4 3600 160 64 32"), (4, "Classic OD", "55 4 3600 13 64 50")]),
    ("AMP", 10, "音箱模拟",
     [("DSP_IFX_AMP_DRIVE", 3, "Val0To127", "0", "127", "Drive"),
      ("DSP_IFX_AMP_AMP_TYPE", 4, "AMPType", "0", "3", "AMP Type"),
      ("DSP_IFX_AMP_LPF_CUTOFF", 5, "AMPLPFCutoff", "0", "18000", "Lo Cutoff"),
      ("DSP_IFX_AMP_OUTPUT_LEVEL", 6, "0To512", "0", "512", "Out Level"),
      DRY_WET(9, "DSP_IFX_AMP_DRY_WET")],
     [(2, "Solid", "24 3 4500 100 64"), (12, "Clas AMP 1", "10 3 2200 35 0"), (13, "Clas AMP 2", "6 1 2000 90 64")]),
    ("Distortion", 11, "传统失真",
     [("DSP_IFX_VDIST_DRIVE", 2, "Val0To100", "0", "100", "Drive"),
      ("DSP_IFX_VDIST_SPEAKER", 4, "VDistSpeaker", "0", "5", "Speaker"),
      ("DSP_IFX_VDIST_PRESENCE", 5, "Val0To20", "0", "20", "Presence"),
      ("DSP_IFX_VDIST_OUTPUT_LEVEL", 6, "Val0To500", "0", "500", "Out Level"),
      DRY_WET(8, "DSP_IFX_VDIST_DRY_WET")],
     [(2, "Hard Dist", "22 2 6 88 64"), (3, "Metal Dist", "48 2 7 84 64")]),
    ("Hard Rock", 12, "金属失真",
     [("DSP_IFX_MDIST_DIST", 2, "MDistType", "0", "3", "Dist"),
      ("DSP_IFX_MDIST_SPEAKER", 3, "MDistSpeaker", "0", "3", "Speaker"),
      ("DSP_IFX_MDIST_DRIVE", 4, "Val0To128", "0", "128", "Drive"),
      ("DSP_IFX_MDIST_VOL", 5, "Val0To128", "0", "128", "Volume"),
      DRY_WET(15, "DSP_IFX_MDIST_DRY_WET")],
     [(3, "Clas Metal", "0 3 120 8 64"), (4, "Clas Hard", "0 1 120 8 64")]),
    ("EQ", 13, "均衡",
     [("DSP_IFX_EQ_LOW_GAIN", 3, "N12ToP12dB", "-12", "12", "Low Gain"),
      ("DSP_IFX_EQ_MID1_GAIN", 5, "N12ToP12dB", "-12", "12", "MidGain 1"),
      ("DSP_IFX_EQ_MID2_GAIN", 8, "N12ToP12dB", "-12", "12", "MidGain 2"),
      ("DSP_IFX_EQ_MID3_GAIN", 11, "N12ToP12dB", "-12", "12", "MidGain 3"),
      ("DSP_IFX_EQ_HIGH_GAIN", 20, "N12ToP12dB", "-12", "12", "High Gain")],
     [(0, "Flat", "0 0 0 0 0"), (1, "Low", "3 0 0 0 0"), (2, "Home", "0 -2 0 0 0"),
      (3, "Concert", "0 -3 -2 -2 0"), (4, "PA", "0 -3 -1 -2 0"), (5, "Hi-Fi", "0 -2 -2 0 0"),
      (6, "Rock", "3 0 0 0 3")]),
    ("Compressor", 15, "压缩",
     [("DSP_IFX_COMPRESSOR_RATIO", 2, "CompressorRatio", "1", "20", "Ratio"),
      ("DSP_IFX_COMPRESSOR_THRESHOLD", 3, "N48ToP48dB", "-48", "0", "Threshold"),
      ("DSP_IFX_COMPRESSOR_ATTACK", 4, "CompressorAttact", "1", "400", "Attack"),
      ("DSP_IFX_COMPRESSOR_PRE_GAIN", 6, "CompressorPregain", "5", "512", "Pre Gain")],
     [(0, "Bypass", "1 0 80 128"), (1, "Standard", "5 -9 80 128"), (2, "Limiter", "20 -16 20 128"),
      (3, "Attack", "8 -18 80 128"), (4, "MIC Comp", "12 -36 80 128")]),
    ("Tremolo/Pan", 17, "颤音/声相", P_TREMOLO,
     [(2, "Vibrator", "3.45 100 24 0 64"), (4, "Auto Pan", "0.84 56 0 180 64"), (6, "Cls Tremolo", "4.70 90 0 0 64")]),
    ("Auto Wah", 18, "自动哇音", wah("LFOFreq", "0.10", "20"), [(0, "Auto Wah", "2.61 51 37 4.30 64")]),
    ("Tempo Wah", 18, "节奏哇音", wah("LFOFreqBeat", "0.10", "20"), [(2, "Tp Auto Wah", "11 56 39 2.50 64")]),
]

REVERB_PRESETS = ["basic hall", "ballad hall", "light hall", "piano hall", "hall 1", "hall 2", "hall 3",
                  "hall 4", "stage 1", "stage 2", "plate 1", "plate 2", "room 1", "room 2", "tunnel",
                  "drum theater", "drum studio", "drum garage", "M basic hall", "M ballad hall", "M stage",
                  "M hall 1", "M hall 2", "M hall 3", "M opara house", "M room 1", "M room 2", "M room 3",
                  "M church", "M cave", "M garage", "Clas Hall 1", "Clas Hall 2", "Clas Hall 3", "Clas Hall 4",
                  "Clas Piano", "Clas Room 1", "Clas Room 2", "Clas Room 3", "Clas Church", "Clas Garage",
                  "Standard", "Real Hall", "Real Room", "Real Church"]

REVERB = [("Global Reverb", 0, "Global Reverb", [], [(i, n, None) for i, n in enumerate(REVERB_PRESETS)])]

CHORUS_REVERB_PRESETS = ["basic hall", "ballad hall", "hall 1", "hall 2", "hall 3", "hall 4", "hall 5",
                         "room 1", "room 2", "room 3", "stage", "stage 2", "M room 1", "M room 2", "M room 3",
                         "M hall 1", "M hall 2", "opara house", "M church", "M cave", "M hall 3", "M garage",
                         "Real Piano"]

CHORUS_CHORUS = [(0, "Chorus 1", "0.34 29 0 0 0"), (1, "Chorus 2", "0.42 35 0 0 0"),
                 (2, "Chorus 3", "1.18 18 26 0 0"), (3, "Chorus 4", "0.25 54 13 180 0"),
                 (4, "Chorus 5", "0.34 63 0 180 0"), (5, "Chorus 6", "0.38 32 5 180 0"),
                 (6, "GM Chorus 1", "0.38 10 0 180 0"), (7, "GM Chorus 2", "0.38 34 5 180 0"),
                 (8, "Celeste 1", "0.51 32 0 0 0"), (9, "Celeste 2", "0.17 63 -20 0 0"),
                 (10, "Symphonic 1", "0.25 20 0 0 0"), (11, "Symphonic 2", "0.51 25 0 0 0"),
                 (12, "Flanger 1", "0.17 109 45 -180 0"), (13, "Flanger 2", "0.34 13 54 -180 0"),
                 (14, "Flanger 3", "0.17 60 -55 -180 0"), (15, "Flanger 4", "1.35 17 -38 -180 0"),
                 (16, "Flanger 5", "0.59 14 40 -180 0"), (17, "GM Flanger", "0.13 21 56 -180 0"),
                 (18, "GM Rotary 1", "1.68 4 -21 0 0"), (19, "GM Rotary 2", "4.54 10 0 90 0"),
                 (32, "Cls Flanger", "0.10 48 60 -180 64"), (33, "Real Chorus", "0.20 120 5 100 0")]

CHORUS = [
    ("Bypass", 0, "直通", [], [(0, "Bypass", None)]),
    ("Reverb", 4, "混响", [], [(i, n, None) for i, n in enumerate(CHORUS_REVERB_PRESETS)]),
    ("Stereo Echo", 5, "Stereo Echo",
     [("DSP_IFX_STEREO_ECHO_DELAY_TIME_LEFT", 5, "PanDelayTime", "0.10", "1450", "LCH Main Delay"),
      ("DSP_IFX_STEREO_ECHO_DELAY_TIME_RIGHT", 6, "PanDelayTime", "0.10", "1450", "RCH Main Delay"),
      ("DSP_IFX_STEREO_ECHO_F_B_LEVEL_LEFT", 10, "N64ToP64", "-64", "64", "LCH F/B Level"),
      ("DSP_IFX_STEREO_ECHO_F_B_LEVEL_RIGHT", 11, "N64ToP64", "-64", "64", "RCH F/B Level"),
      DRY_WET(18, "DSP_IFX_STEREO_ECHO_DRY_WET")],
     [(0, "Echo", "170 178 16 16 -24")]),
    ("LR Delay", 5, "LR Delay",
     [("DSP_IFX_LR_DELAY_TIME", 7, "PanDelayTime", "0.10", "1450", "Main Delay 1"),
      ("DSP_IFX_LR_DELAY_F_B_LEVEL", 10, "N64ToP64", "-64", "64", "F/B Level"),
      DRY_WET(18, "DSP_IFX_LR_DELAY_DRY_WET")],
     [(1, "DelayLR", "375.20 23 -32")]),
    ("LCR Delay", 5, "LCR Delay",
     [("DSP_IFX_LCR_DELAY_TIME", 8, "PanDelayTime", "0.10", "1450", "Main Delay"),
      ("DSP_IFX_LCR_DELAY_F_B_LEVEL", 10, "N64ToP64", "-64", "64", "F/B Level"),
      DRY_WET(18, "DSP_IFX_LCR_DELAY_DRY_WET")],
     [(2, "Delay LCR1", "313.90 -32 -32"), (3, "Delay LCR2", "500 10 -32")]),
    ("Pan Delay", 5, "声相延迟", P_PAN_DELAY, S_PAN_DELAY),
    ("Tempo Delay", 5, "节奏延迟", P_TEMPO_DELAY, S_TEMPO_DELAY),
    ("Tempo Pan Delay", 5, "Tempo Pan Delay",
     [("DSP_IFX_TEMPO_PAN_DELAY_DELAY_TIME_LEFT", 5, "DelayTimeBeat", "0", "29", "D Time L"),
      ("DSP_IFX_TEMPO_PAN_DELAY_DELAY_TIME_RIGHT", 6, "DelayTimeBeat", "0", "29", "D Time R"),
      ("DSP_IFX_TEMPO_PAN_DELAY_FEEDBACK_LEVEL", 10, "N64ToP64", "-64", "64", "F/B Level"),
      DRY_WET(18, "DSP_IFX_TEMPO_PAN_DELAY_DRY_WET")],
     [(7, "Tempo Cross", "8 8 38 -30")]),
    ("Chorus", 6, "合唱", P_CHORUS, CHORUS_CHORUS),
    ("Rotary", 7, "旋转",
     [("DSP_IFX_ROTARY_ROTARY_SPEED_LOW", 3, "RotarySpeed", "0", "50", "Rotary Speed Low"),
      ("DSP_IFX_ROTARY_ROTARY_SPEED_HIGH", 4, "RotarySpeed", "0", "50", "Rotary Speed High"),
      ("DSP_IFX_ROTARY_DRIVE_LOW", 5, "Val0To127", "0", "127", "Drive Low"),
      ("DSP_IFX_ROTARY_DRIVE_HIGH", 6, "Val0To127", "0", "127", "Drive High"),
      DRY_WET(14, "DSP_IFX_ROTARY_DRY_WET")],
     [(0, "Dual Rotary 1", "0.67 1.34 26 35 64"), (1, "Dual Rotary 2", "0.34 0.68 27 29 64"),
      (2, "Dual Rotary 3", "0.67 0.76 70 70 64"), (3, "Dual Rotary 4", "0.63 0.76 60 30 64"),
      (4, "Dual Rotary 4", "0.59 0.76 50 35 64")]),
    ("Phaser", 8, "相移", phaser("PhaserLFOFreq", "0.10", "30"),
     [(0, "Phaser 1", "0.34 111 10 0 0"), (1, "Phaser 2", "0.34 111 44 -180 0"),
      (2, "Phaser 3", "0.13 96 32 -180 0"), (5, "EP Phaser 1", "1.35 46 0 0 0"),
      (6, "EP Phaser 2", "0.97 56 30 0 0"), (7, "EP Phaser 3", "1.35 60 30 0 0")]),
    ("Tempo Phaser", 8, "节奏相移", phaser("LFOFreqBeat", "0", "29"),
     [(3, "Tempo Phaser 1", "17 32 36 0 0"), (4, "Tempo Phaser 2", "29 112 48 0 0")]),
    ("Tremolo/Pan", 17, "颤音/声相", P_TREMOLO,
     [(0, "Tremolo 1", "5.38 49 0 39 64"), (1, "Tremolo 2", "5.38 52 3 39 64"),
      (2, "Vibrator 1", "3.45 100 24 -90 64"), (3, "Vibrator 2", "3.11 56 12 0 64"),
      (4, "Auto Pan 1", "0.84 56 0 180 64"), (5, "Auto Pan 2", "1.30 127 0 180 64"),
      (6, "Cls Tremolo", "4.70 90 0 0 64")]),
    ("Auto Wah", 18, "自动哇音", wah("LFOFreq", "0.10", "20"),
     [(0, "Auto Wah 1", "2.61 51 37 4.30 64"), (1, "Auto Wah 2", "3.20 56 39 2.50 64")]),
    ("Tempo Wah", 18, "节奏哇音", wah("LFOFreqBeat", "0", "29"), [(2, "Tp Auto Wah", "11 56 39 2.50 64")]),
]

# (section name, types, names per line), in the order of the text.
KINDS = [
    ("Channel Effect", CHANNEL, LANGUAGES),
    ("Insert Effect", INSERT, LANGUAGES),
    ("Multi Effect", INSERT, 2),
    ("Global Reverb Effect", REVERB, 2),
    ("Global Chorus Effect", CHORUS, LANGUAGES),
]

HEADER = """\
; Effect definitions: value lists, and for every effect kind its types, the
; parameters of each type and its sub-types (presets) with their default values.
;
; Empty lines and lines that begin with ";" are comments. A line holding "[" and,
; after it, "]" starts a section named by the text between them. Every other line
; is "key=value" with exactly one "="; other lines and empty values are ignored.
; Fields within a value are separated by tabs, list items by commas.
;
; [Effect ParaValList_<list>]       one value list
;   Info=<unit><tab><scale><tab><offset>     shown value = MIDI value / scale - offset
;   ValueMidiArray=<v>,<v>,...        the MIDI values
;   ValueTextArray=<t>,<t>,...        what the editor shows for each (optional)
; [<kind>]                           the kind's types, in order
;   <type key>=<number><tab><names>
; [<kind> ParaOfType_<type key>]     the parameters of one type
;   <parameter key>=<number><tab><value list><tab><shown min><tab><shown max><tab><enable 0/1><tab><names>
; [<kind> PresetOfType_<type key>]   the sub-types of one type
;   SUB_TYPE_NB=<number><tab><names>
;   DEFAULT_PARAS_VAL=<one shown value per parameter>
;
; Kinds: "Channel Effect", "Insert Effect", "Multi Effect", "Global Reverb Effect",
; "Global Chorus Effect". Names come one per interface language: English, Chinese,
; Portuguese, Spanish, Italian, Dutch, German, French; a line may give fewer, and
; the missing languages show the English name.
"""


def names(english, chinese, count):
    return [english, chinese] + [english] * (count - 2)


def build():
    out = HEADER.splitlines()
    lists = value_lists()
    for name in sorted(lists):
        unit, scale, offset, midi, texts = lists[name]
        out += ["", "[Effect ParaValList_%s]" % name,
                "Info=%s\t%s\t%d" % (unit, scale, offset),
                "ValueMidiArray=" + ",".join(str(m) for m in midi),
                "ValueTextArray=" + ",".join(texts)]
    for kind, types, count in KINDS:
        out += ["", "[%s]" % kind]
        for key, number, chinese, _, _ in types:
            out.append("%s=%d\t%s" % (key, number, "\t".join(names(key, chinese, count))))
        for key, _, _, params, presets in types:
            if params:
                out += ["", "[%s ParaOfType_%s]" % (kind, key)]
                for p in params:
                    enable = p[6] if len(p) > 6 else 1
                    out.append("%s=%d\t%s\t%s\t%s\t%d\t%s" % (p[0], p[1], p[2], p[3], p[4], enable,
                                                             "\t".join(names(p[5], PARAMETER_CN[p[5]], count))))
            if presets:
                out += ["", "[%s PresetOfType_%s]" % (kind, key)]
                for number, english, defaults in presets:
                    out.append("SUB_TYPE_NB=%d\t%s" % (number, "\t".join(names(english, preset_cn(english), count))))
                    if defaults is not None:
                        values = defaults.split()
                        assert len(values) == len(params), (kind, key, number)
                        out.append("DEFAULT_PARAS_VAL=" + "\t".join(values))
    text = EOL.join(out) + EOL
    for line in out:
        assert line.startswith(";") or line.count("=") <= 1, line
    return text.encode("utf-8")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "effects", "effects.txt")
    data = build()
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    with open(target, "wb") as f:
        f.write(data)
    print("%s: %d bytes" % (target, len(data)))


if __name__ == "__main__":
    main()
