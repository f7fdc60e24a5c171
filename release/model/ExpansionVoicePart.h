#pragma once
// The voice part of an expansion file, made from the loaded contents of a
// target's packs: one sound bank ("Voc") with every voice and drum kit, the
// voice-info table ("Tab.bin", one 66-byte entry per voice and kit) and the
// four name tables ("Name.bin").
//
// Voice-info table (little-endian):
//     0  12  "ExVoiceInfo", 0
//    12   4  2 + 66 x count (not checked by the reader)
//    16   2  count
//    18  66  per entry: the common block, bytes 0-1 the running number,
//            byte 3 the pack's bank select LSB
// Name tables:
//     0  12  "ExFileName", 0, 0
//    12   4  4
//    16  16  offset of each block from the file's start
//    32      "PresetShort", "StyleShort", "ArpName", "PadShort", one after another
//
// Every walk over the contents goes by bank select LSB, ascending, so the
// bank, the table and the name blocks list the packs in one order.
//
// Runs on one release job's worker; the contents and the bank belong to that
// job while it runs.
#include "device/VoiceTableFormat.h"
#include "voice/model/QRN_SoundBank_R8.h"
#include "voice/model/VoiceBuffer.h"
#include "voice/model/VoiceCommonBlock.h"
#include "voice/model/VoiceManager.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class LanguageManager;

// The kinds of the music files: 0 style ("Sty"), 1 arpeggio ("Arp"), 2 pad data ("Mpd").
enum MusicFileKind
{
    musicStyle = 0,
    musicArpeggio = 1,
    musicPadData = 2
};
inline constexpr int musicFileKindCount = 3;

// One music file of a pack: the entry's name and path.
struct CommonDataItem
{
    juce::String name;
    juce::String path;
};

// A pack's entries of one music kind, in pack order.
struct CommonDataArea
{
    std::vector<CommonDataItem> items;
};

// A pack's voices and drum kits, opened, in entry order, with their entry
// names; every one stores its samples in the one buffer of the export.
struct VoiceDataArea
{
    std::shared_ptr<VoiceBuffer> buffer;
    std::vector<std::unique_ptr<VoiceManager>> voices;
    std::vector<std::unique_ptr<VoiceManager>> kits;
    std::vector<juce::String> voiceNames;
    std::vector<juce::String> kitNames;
};

// One pack's content loaded for an export.
class Pack
{
public:
    // Without a buffer the pack makes one of its own.
    explicit Pack (std::shared_ptr<VoiceBuffer> buffer = nullptr);

    juce::String name;
    VoiceDataArea voiceData;
    std::array<CommonDataArea, musicFileKindCount> commonData;

    // Parses a voice file's bytes (".vpi" when variant, else ".voi") into a
    // new voice on the shared buffer and sets its program; false, with
    // nothing appended, when the bytes do not parse.
    bool addVoice (const std::vector<uint8_t>& bytes, bool variant, int program);
    bool addVoice (const uint8_t* bytes, size_t size, bool variant, int program);
    // The same for a kit file (".kpt" when variant, else ".kit"). A kit
    // that uses no key from 1 to 127 is refused too: the bank leaves such a
    // kit out, while the tables would still list it.
    bool addKit (const std::vector<uint8_t>& bytes, bool variant, int program);
    bool addKit (const uint8_t* bytes, size_t size, bool variant, int program);

    size_t voiceAndKitCount() const { return voiceData.voices.size() + voiceData.kits.size(); }
};

// The loaded contents of a target: bank select LSB -> pack, ascending.
using PackContents = std::map<int, std::shared_ptr<Pack>>;

// The lowest and highest kit key from 1 to 127 that has a split; false
// when there is none (key 0 is never looked at).
bool usedDrumKeyRange (const VoiceManager& kit, int& lowest, int& highest);

// Replaces bank by the bank of the contents: the buffer's samples one to one
// (bank sample i is buffer sample i, its bytes borrowed from the buffer's
// pool, not copied), then the silent sample "Mute", the
// voices under bank MSB 111 and the kits under 110, each with its pack's LSB;
// named "UserVoice" with the id word 0x12345671. False for empty contents,
// contents whose samples are gone (an export let go of them: load the packs
// again) or a failed bank operation (the bank is then not to be used).
bool buildExpansionSoundBank (QRN_SoundBank_R8& bank, const PackContents& contents);

// The name and id word of an expansion bank.
inline constexpr const char* expansionBankName = "UserVoice";
inline constexpr uint32_t expansionBankId = 0x12345671;

// --- Voice-info table ("Tab.bin") ----------------------------------------------

using VoiceInfoEntry = std::array<uint8_t, VoiceCommonBlock::byteSize>;
inline constexpr size_t voiceInfoHeaderSize = 18;

// Every voice, then every kit, of every pack by LSB: the common block with
// the running number in bytes 0-1 and the pack's LSB in byte 3.
std::vector<VoiceInfoEntry> voiceInfoEntries (const PackContents& contents);
// The table of the contents; empty when it cannot be written.
std::vector<uint8_t> buildVoiceInfoTable (const PackContents& contents);
// The table of these entries; empty for more than 65,535 entries.
std::vector<uint8_t> writeVoiceInfoTable (const std::vector<VoiceInfoEntry>& entries);
// Reads a table: its name, and the count of entries all inside the bytes.
// False, with entries emptied, otherwise.
bool readVoiceInfoTable (const std::vector<uint8_t>& bytes, std::vector<VoiceInfoEntry>& entries);
bool readVoiceInfoTable (const uint8_t* bytes, size_t size, std::vector<VoiceInfoEntry>& entries);

// --- Name tables ("Name.bin") ----------------------------------------------------

// One block's source: block name, entry names, group names with their
// (count, first) pairs, and the value lists.
using NameTableSource = NameBlock;

inline constexpr const char* nameTableBlockNames[4] { "PresetShort", "StyleShort", "ArpName", "PadShort" };
inline constexpr size_t nameTableHeaderSize = 32;

// Where the blocks of a written name table lie.
struct NameTableLayout
{
    int blockCount = 0; // blocks with at least one entry
    uint32_t styleOffset = 0, arpOffset = 0, padOffset = 0;
};

// The four sources of the contents, without the style tempos (0 each):
// "PresetShort" per pack its voice names then kit names, with six value
// lists; "StyleShort", "ArpName", "PadShort" the music entries' names. A
// pack with no entry of a block adds no group to it.
std::array<NameTableSource, 4> nameTableSources (const PackContents& contents);

// The tempo value of the name table for a section's tempo field
// (microseconds per quarter note; 0 stands for 120 bpm), kept to 16 bits.
uint16_t styleTempoValue (uint32_t tempoField);

// The name-table image of the contents. Each style is loaded: one that does
// not load as a device style (format code 5) with intro, main and ending
// stops the build with formatExportFileError in errors. Empty on any failure.
std::vector<uint8_t> buildNameTableData (const PackContents& contents, std::vector<juce::String>& errors,
                                         NameTableLayout& layout);
// The image of four sources in block order; empty when a block cannot be written.
std::vector<uint8_t> writeNameTableFile (const std::array<NameTableSource, 4>& sources, NameTableLayout& layout);

// "File "X" in pack "Y" is incorrect. Path: "path"" in the current language;
// language 2 names the pack first and the file second.
juce::String formatExportFileError (const juce::String& packName, const juce::String& fileName,
                                    const juce::String& path);
juce::String formatExportFileError (const LanguageManager& language, const juce::String& packName,
                                    const juce::String& fileName, const juce::String& path);
