#pragma once
// Voice tables and name tables for the conversion tests and its fuzz seeds,
// instruments for their source lists, and the converted files read back with
// the voice-file readers.
#include "SoundBankFixtures.h"
#include "device/VoiceTableBuilders.h"
#include "device/VoiceTableFormat.h"
#include "voice/model/VoiceManager.h"

#include "shared/FileUtils.h"

#include <memory>
#include <string>
#include <vector>

namespace convfix
{
using Bytes = std::vector<uint8_t>;

// One voice of the table: its record and its short name.
struct TableVoice
{
    uint16_t number = 0;
    uint8_t msb = 0;
    uint8_t lsb = 0;
    uint8_t program = 0;
    uint8_t type = 0;
    std::string shortName;
    uint16_t arpeggio = 0xFFFF;

    VoiceRecord record() const
    {
        VoiceRecord r = vtb::record (number, msb, lsb, program, type);
        r[58] = uint8_t (arpeggio);
        r[59] = uint8_t (arpeggio >> 8);
        return r;
    }
};

// A name block as the project's block writer lays it out: one group of all names.
inline Bytes nameBlock (const char* blockName, const std::vector<std::string>& names)
{
    NameBlock block;
    block.blockName = blockName;
    block.names = names;
    if (!names.empty())
    {
        block.groupNames = { "All" };
        block.groupRanges = { { uint32_t (names.size()), 0 } };
    }
    return writeExpansionVoiceTable (block).value_or (Bytes());
}

inline std::vector<std::string> shortNames (const std::vector<TableVoice>& voices)
{
    std::vector<std::string> names;
    for (const auto& v : voices)
        names.push_back (v.shortName);
    return names;
}

inline std::vector<std::string> fullNames (const std::vector<TableVoice>& voices)
{
    std::vector<std::string> names;
    for (const auto& v : voices)
        names.push_back ("Full " + v.shortName);
    return names;
}

inline std::vector<VoiceRecord> records (const std::vector<TableVoice>& voices)
{
    std::vector<VoiceRecord> list;
    for (const auto& v : voices)
        list.push_back (v.record());
    return list;
}

// The voice-info table and its name table of the three lists.
struct Tables
{
    Bytes info;
    Bytes names;
};

inline Tables tables (const std::vector<TableVoice>& preset, const std::vector<TableVoice>& gm2 = {},
                      const std::vector<TableVoice>& mega = {})
{
    Tables t;
    t.info = vtb::voiceInfo (records (preset), records (gm2), records (mega));
    t.names = vtb::blockTable ("VoiceName", {
        nameBlock ("PresetFull", fullNames (preset)), nameBlock ("PresetShort", shortNames (preset)),
        nameBlock ("GM2Full", fullNames (gm2)), nameBlock ("GM2Short", shortNames (gm2)),
        nameBlock ("MegaFull", fullNames (mega)), nameBlock ("MegaShort", shortNames (mega)),
        nameBlock ("DemoName", {}), nameBlock ("IconName", {}), nameBlock ("ArpName", { "Up" }),
        nameBlock ("SlicerName", {}) });
    return t;
}

// A record a drum key takes without repairs: equal amplitude-EG sustain and release times.
inline InstrumentSplitRecord drumRecord (const std::string& sampleName, uint32_t loopFrame, uint32_t endFrame)
{
    auto r = bankfix::splitRecord (sampleName, loopFrame, endFrame);
    auto& segments = r.parameters.aeg.segments;
    segments[EnvelopeBlock::release].time = segments[EnvelopeBlock::sustain].time;
    return r;
}

// An instrument file in the source folder with a 16-bit WAV file of that many frames per sample.
inline void writeInstrument (const juce::File& source, const std::string& name,
                             std::vector<InstrumentSplitRecord> records,
                             const std::vector<std::pair<std::string, size_t>>& waves)
{
    bankfix::writeInstrument (source.getChildFile (name), std::move (records));
    for (const auto& [wave, frames] : waves)
        bankfix::writeBytes (source.getChildFile (wave + ".wav"), bankfix::monoWav (frames));
}

// A converted file read with the reader of its extension (".vpi" or ".kpt"); null when it does not read.
inline std::unique_ptr<VoiceManager> readConverted (const juce::File& file)
{
    const bool kit = file.hasFileExtension (".kpt");
    if (!kit && !file.hasFileExtension (".vpi"))
        return nullptr;
    auto model = std::make_unique<VoiceManager> (kit, true, true, nullptr);
    const auto bytes = readFileBytes (file.getFullPathName());
    const bool read = kit ? model->readKptFromBytes (bytes.data(), bytes.size(), false)
                          : model->readVpiFromBytes (bytes.data(), bytes.size(), true, false) == VoiceManager::readOk;
    return read && !bytes.empty() ? std::move (model) : nullptr;
}
} // namespace convfix
