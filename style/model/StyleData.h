#pragma once
// One style in memory: fifteen sections of MIDI data behind a setup part, per
// section and channel the voice and the chord-table settings, and four
// one-touch settings.
//
// A document belongs to one thread at a time (the Style page's message thread,
// or a release worker). Lookups in the keyboard's voice list take one snapshot of
// the list per operation, so a list replaced meanwhile is never read half-built.
#include "device/DeviceVoiceTable.h"
#include "style/model/MidiFile.h"
#include "style/model/StyleDefinitions.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Voice to voice, keys ordered by program, then bank MSB, then bank LSB.
using VoiceMap = std::map<VoiceKey, VoiceKey>;

using TimeSignature = std::array<uint8_t, 4>; // numerator, denominator exponent, clocks per click, 32nds per quarter
inline constexpr TimeSignature defaultTimeSignature { 4, 2, 0x18, 8 };
inline constexpr uint32_t defaultTempo = 500000; // microseconds per quarter note

// Tempo texts and conversions round half up. A stored tempo of 0 stands for the
// default, and a bpm of 0 gives the default tempo, so no value divides by zero.
uint32_t bpmForTempo (uint32_t tempo);
uint32_t tempoForBpm (uint32_t bpm);
// bpm clamped to what the keyboard plays.
inline constexpr uint32_t minimumBpm = 30;
inline constexpr uint32_t maximumBpm = 280;

// The current voice list, or none when there is no table.
std::shared_ptr<const VoiceTableLists> currentVoiceTable();

// One range's note transposition of a channel.
struct TransposeSettings
{
    int rule = 0;      // index into transposeRuleNames
    int table = 0;     // index into transposeTableNames
    uint8_t bassOn = 0;
    uint8_t highKey = 0; // 0 = C .. 11 = B
    uint8_t noteLow = 0;
    uint8_t noteHigh = 0;
    int retrigger = 0; // index into retriggerRuleNames

    // The container's rule byte: table in bits 0-3, rule in bit 4, retrigger in
    // bits 5-7; values the byte cannot hold are written as 0.
    uint8_t encodeRuleByte() const;
    void decodeRuleByte (uint8_t value);

    bool operator== (const TransposeSettings&) const = default;
};

// The MIDI data of one channel in one section.
struct ChannelMidiInfo
{
    explicit ChannelMidiInfo (uint8_t channel) : channel (channel) {}

    uint8_t channel = 0;
    // The voice in force at the channel's first note.
    uint8_t msb = 0;
    uint8_t lsb = 0;
    uint8_t program = 0;
    MidiEventList notes; // note-ons with their note-off in linked

    VoiceKey voice() const { return { msb, lsb, program }; }
    void setVoice (const VoiceKey& v)
    {
        msb = v.msb;
        lsb = v.lsb;
        program = v.program;
    }
};

// One channel of one section: the voice as shown and edited, and the chord-table
// settings that tell the keyboard how to play the channel for the held chord.
struct ChannelInfo
{
    explicit ChannelInfo (uint8_t channel);
    ChannelInfo (uint8_t channel, const VoiceTableLists* lists);

    uint8_t msb = 0;
    uint8_t lsb = 0;
    uint8_t program = 0;
    std::shared_ptr<ChannelMidiInfo> midi;
    uint8_t channel = 0;
    std::string name { StyleDefinitions::defaultChannelName };
    uint8_t destChannel = 0;
    uint8_t editable = 0;
    std::array<uint8_t, 12> rootFlags; // per chord root: 1 plays, 0 muted
    uint8_t extraFlag = 0;
    std::array<uint8_t, StyleDefinitions::chordTypeCount> chordTypeFlags; // per chord type: 1 plays
    int sourceRoot = 0;
    int sourceChordType = 0;
    uint8_t middleLow = 0;
    uint8_t middleHigh = 127;
    TransposeSettings lowRange;
    TransposeSettings middleRange;
    TransposeSettings highRange;

    VoiceKey voice() const { return { msb, lsb, program }; }
    void setVoice (const VoiceKey& v)
    {
        msb = v.msb;
        lsb = v.lsb;
        program = v.program;
    }

    // With MIDI data the voice found in it; else the list's voice for 0/0/0.
    void refreshVoice();
    void refreshVoice (const VoiceTableLists* lists);
    std::string partName() const;
    bool isDrumPart() const;
    std::string channelText() const; // "01" .. "16"

    // The container's channel record: F0 for a channel without notes, else 9
    // bytes. read gives 1, 9 or -1.
    std::vector<uint8_t> buildContainerRecord (int version) const;
    int64_t readContainerRecord (const std::vector<uint8_t>& bytes, int version, int64_t offset);
};

// The MIDI data of a used section.
struct SegMidiInfo
{
    SegMidiInfo (int64_t start, int64_t end = -1);

    int64_t start = 0;
    int64_t end = -1;
    uint32_t tempo = defaultTempo;
    TimeSignature timeSignature = defaultTimeSignature;
    std::array<std::shared_ptr<ChannelMidiInfo>, 16> channels;
    MidiEventList events;       // in time order, without bank selects and program changes
    MidiEventList tempoChanges; // tempo events after the section's start
};

// The setup part ahead of the sections.
struct CommonSegInfo
{
    CommonSegInfo() = default;
    void reset();

    // The container's setup chunk: voices, then the kept controllers and
    // (version 4) the maker's system-exclusive messages.
    MidiEventList buildSetupEvents (int version) const;
    // Fills voices, events and tempo from a setup chunk; a fault ends the
    // reading with no events and voices 0/0/0.
    void readSetupData (const std::vector<uint8_t>& bytes, int version, int64_t offset);
    // The setup part of an exported MIDI file, at tick 0: tempo, time signature,
    // each channel's bank select and program change, then the setup events.
    MidiEventList buildExportSetupEvents() const;

    uint32_t tempo = defaultTempo;
    TimeSignature timeSignature = defaultTimeSignature;
    std::array<VoiceKey, 16> voices {};
    MidiEventList events; // without bank selects and program changes
};

struct SegInfo
{
    SegInfo (int kind, uint8_t variation);
    SegInfo (int kind, uint8_t variation, const VoiceTableLists* lists);

    std::shared_ptr<SegMidiInfo> midi; // set exactly when the section is used
    std::array<std::shared_ptr<ChannelInfo>, 16> channels;
    int kind = 0;
    uint8_t variation = 0;
    uint32_t tempo = defaultTempo;

    bool isUsed() const { return midi != nullptr; }
    std::string name() const;
    // Empty for an unused section.
    std::string timeSignatureText() const;
    std::string tempoText() const;
    // bpm clamped to 30..280; returns the stored tempo.
    uint32_t setTempo (uint16_t bpm);
    // The chord-table settings of every channel; voices and MIDI data stay.
    void copyChannelSettings (const SegInfo& other);

    // The container's settings record of this section; read gives the bytes
    // taken, or -1.
    std::vector<uint8_t> buildContainerSettings (int version) const;
    int64_t readContainerSettings (const std::vector<uint8_t>& bytes, int version, int64_t offset);
    // A section chunk into midi (which must exist), with ticks from the section's
    // start; the bytes taken including the end marker, or -1.
    int64_t readContainerEvents (const std::vector<uint8_t>& bytes, int version, uint16_t resolution,
                                 uint8_t durationUnit, int64_t offset);

    // --- MIDI export ---
    // What an exported file holds of the section: at its start what differs from
    // the setup (time signature, tempo, voices as shown), then its events with
    // its tempo changes scaled to its tempo. Empty for an unused section.
    MidiEventList collectExportEvents (const CommonSegInfo& common) const;
    // The marker of the section's name, then its events, encoded from lastTick.
    std::vector<uint8_t> buildExportTrackPart (const CommonSegInfo& common, int64_t& lastTick) const;
    MidiEventPtr makeMarkerEvent() const;
};

struct OtsLayerInfo
{
    explicit OtsLayerInfo (uint8_t part);
    void clear();
    // Takes the voice and its setup for this part's hand; nothing for none.
    void setVoice (const VoiceInfoPtr& entry, bool clearFirst);
    // The list's entry for the voice and its setup (possibly none).
    void refreshVoice();
    void refreshVoice (const VoiceTableLists* lists);

    bool isLeftHand() const { return part == 3; }
    VoiceKey voiceKey() const { return { msb, lsb, program }; }

    // One part record of the one-touch block: 8 bytes, in V03 (version 5) followed
    // by the setup events. read gives the record's length, or -1.
    std::vector<uint8_t> encode (int version) const;
    int64_t read (const std::vector<uint8_t>& bytes, int version, int64_t offset);

    uint8_t part = 0; // 0..2 Right1..Right3, 3 Left
    uint8_t msb = 0;
    uint8_t lsb = 0;
    uint8_t program = 0;
    VoiceSetupEvents setupEvents;
    VoiceInfoPtr voice;
};

struct OtsInfo
{
    OtsInfo();
    std::vector<uint8_t> encode (int version) const;
    std::array<std::shared_ptr<OtsLayerInfo>, 4> layers;
};

// Why bytes that StyleData::parse refused are no style, as far as their
// start tells: empty, a container of a newer version, a MIDI file cut short,
// a MIDI file without the style's setup marker ("SInt"), or anything else.
enum class StyleFileProblem
{
    empty,
    newerContainer,
    midiCutShort,
    midiWithoutSections,
    other
};
StyleFileProblem findStyleFileProblem (const std::vector<uint8_t>& bytes);

class StyleData
{
public:
    StyleData();

    int formatCode = 7;    // 0..2 style MIDI file, 3..5 container, 6 MIDI file with default chord tables, 7 new
    juce::String path;
    int sourceVersion = 2; // the chord-table variant of the file read
    std::shared_ptr<CommonSegInfo> common;
    uint16_t resolution = 120; // ticks per quarter note of every tick in the document
    uint8_t durationUnit = 1;
    std::vector<std::shared_ptr<SegInfo>> sections;
    std::vector<std::shared_ptr<OtsInfo>> otsSettings;

    // The fifteen sections and four one-touch settings anew, with the built-in
    // chord tables and one-touch settings. Keeps formatCode and path.
    void resetSections();

    std::shared_ptr<SegInfo> findSection (std::string_view name) const; // exact, case-sensitive
    bool isSectionUsed (std::string_view name) const;
    SegInfo* firstMainSection() const;

    // Changes the voice shown for each used channel found in the map; the MIDI
    // data keeps its voice.
    void remapVoices (const VoiceMap& map);
    // Moves expansion voices (bank MSB 110, 111) of the MIDI data to another bank
    // LSB and shows the MIDI voice on every channel that has data.
    void remapExpansionBankLsb (std::map<uint8_t, uint8_t> map);
    // Every tick to 480 ticks per quarter note.
    void rescaleResolution();

    // Built-in chord tables and one-touch settings; false when they do not read.
    bool applyDefaultCasm();
    bool applyDefaultOts();

    // --- Style MIDI files ---
    // Reads the MIDI part of a style MIDI file: the bytes its header and track
    // chunks take (where a chord-table chunk may follow), or -1.
    int64_t readMidiFile (const std::vector<uint8_t>& bytes);

    // --- Chord-table chunk and ".scp" files ---
    // variant: 0 and 1 the two marked generations of style MIDI files, 2 everything
    // else. The chunk's size, or -1; sections changed before a fault stay changed.
    int64_t readCasm (const std::vector<uint8_t>& bytes, int variant, int64_t position);
    // The chunk (variant 2) of every used section; equal sections share one group.
    std::vector<uint8_t> buildCasm() const;
    bool saveCasmFile (const juce::String& filePath) const;
    bool loadCasmFile (const juce::String& filePath);

    // --- The device container (".sty") ---
    // Non-negative when read (past the last section chunk), else -1.
    int64_t readContainer (const std::vector<uint8_t>& bytes);
    // version 3, 4 or 5 ("V01".."V03"). False, writing nothing, when the style
    // lacks a required section or holds what the container cannot; a failed
    // write keeps the old file.
    bool save (const juce::String& filePath, int version);
    // The bytes save writes, or nothing when it would refuse.
    std::optional<std::vector<uint8_t>> buildContainer (int version);
    std::vector<uint8_t> buildContainerHeader (int version) const;
    uint8_t sectionMask (std::span<const std::string_view> names) const;
    // common's tempo, time signature and voices become the most frequent ones of
    // the used sections.
    void deriveCommonSetup();
    std::vector<uint8_t> encodeSectionData (const SegInfo& section, int64_t& lastTick, int version) const;

    // --- Loading ---
    // 0 loaded, -1 neither a container nor a style MIDI file, -2 another fault.
    int load (const juce::String& filePath, bool normalise);
    int parse (const std::vector<uint8_t>& bytes, bool normalise);
    // A used intro, main and ending.
    bool hasRequiredSections() const;
    // Adapts a style from a marked style MIDI file to the keyboard.
    void tidyUp();

    // --- One-touch block and ".qs" files ---
    // The block's size (its length field + 6), or -1 with otsSettings untouched.
    int64_t readOts (const std::vector<uint8_t>& bytes, int version, int64_t offset);
    std::vector<uint8_t> buildOts (int version) const;
    bool saveOtsFile (const juce::String& filePath) const;
    bool loadOtsFile (const juce::String& filePath);

    // --- MIDI export ---
    // A format-0 style MIDI file: the "SInt" setup part (after deriveCommonSetup),
    // then the used sections by start tick, each behind the marker of its name.
    // False when the file cannot be written or the style has no setup part or
    // no used section; the old file then stays.
    bool exportMidi (const juce::String& path);
};

// The built-in chord-table chunk and one-touch block every new document starts from.
const std::vector<uint8_t>& defaultCasmBlock();
const std::vector<uint8_t>& defaultOtsBlock();

// --- Container coding ---
// Chord type of a device chord index (the two pairs 30/32 and 31/33 swapped).
extern const std::array<int, 39> deviceChordIndex;
// Controllers whose changes the container keeps.
extern const std::array<uint8_t, 21> keptControllers;
bool isKeptController (uint8_t controller);
std::vector<uint8_t> containerEndMarker (int version);
// Ticks of one bar; 0 when the signature has no length (numerator 0, or an
// exponent too large for the bar to hold a tick).
int64_t ticksPerBar (const TimeSignature& signature, uint16_t resolution);

// How system-exclusive events are written: as stored (status, length, bytes)
// in MIDI files; as status and bytes without the length in the container.
enum class SysexForm
{
    midiFile,
    container
};
// An event at the tick; a tempo event (FF 51) of microseconds per quarter note.
MidiEventPtr makeEvent (int64_t tick, uint8_t status, std::vector<uint8_t> data);
MidiEventPtr tempoEvent (int64_t tick, uint32_t tempo);
// A marker (FF 06) of the text.
MidiEventPtr makeMarkerEvent (const std::string& text, int64_t tick);
// A tempo change of a section's MIDI data scaled by the section's tempo over the
// data's, kept within 30..280 beats per minute.
uint32_t scaledTempo (uint32_t value, uint32_t sectionTempo, uint32_t midiTempo);
std::vector<uint8_t> encodeEvents (const MidiEventList& events, int64_t& lastTick,
                                   SysexForm form = SysexForm::midiFile);
MidiEventList collectSectionEvents (const SegInfo& section, const CommonSegInfo& common, int version);
std::vector<std::string_view> selectNamesByMask (uint8_t mask, std::span<const std::string_view> names);

// --- Velocity curves of the tidy-up ---
struct VelocityCurveRange
{
    uint8_t lowNote = 0;
    uint8_t highNote = 0;
    int curve = 0; // 1..11
};
using VelocityCurveList = std::vector<VelocityCurveRange>;
// The curve of the first range that holds the note, or 0.
int selectVelocityCurve (int note, const VelocityCurveList& list);
void applyVelocityCurve (CMidiEventItem& noteOn, const VelocityCurveList& list);
// The curves for a channel of bank MSB 8.
VelocityCurveList velocityCurvesFor (uint8_t program, uint8_t lsb);

// Follows the channel's bank selects and program changes in the list: a program
// change takes the pending bank; bank selects no program change follows change nothing.
void applyVoiceEvents (VoiceKey& voice, uint8_t channel, const MidiEventList& events);

// Translation keys (and their texts) of the chord-table page's names.
std::string retriggerRuleKey (int index);
std::string transposeRuleKey (int index);
std::string transposeTableKey (int index);
juce::String retriggerRuleText (int index);
juce::String transposeRuleText (int index);
juce::String transposeTableText (int index);
