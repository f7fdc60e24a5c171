/*
 * Implements the style model: tempo–BPM conversion, channel, section and one-touch construction,
 * and whole-style operations. Channels, sections and layers look up voices in the current device
 * voice table, which may be absent. StyleData::resetSections rebuilds every section and four
 * one-touch entries from one fetch of that table, then applies the default settings. Further
 * operations find sections by name, remap voices and bank LSBs in used sections, and rescale every
 * tick to 480 per quarter. Free functions read bank and program events into a voice key and build
 * translated names for the chord-table options.
 */
#include "style/model/StyleData.h"

#include "shared/LanguageManager.h"
#include "shared/TextUtils.h"

#include <algorithm>

using namespace StyleDefinitions;

namespace
{
// Adding 0.5 before truncation rounds a positive quotient to the nearest integer.
uint32_t roundedQuotient (double numerator, uint32_t denominator)
{
    // Never above 60,000,000, so the cast stays in range.
    return static_cast<uint32_t> (numerator / denominator + 0.5);
}

template <typename Range>
std::string nameAt (const Range& names, int index)
{
    return std::string (names[static_cast<size_t> (index)]);
}
} // namespace

// A tempo of 0 is replaced by defaultTempo instead of dividing by zero. For example, 500000 gives
// 120.
uint32_t bpmForTempo (uint32_t tempo) { return roundedQuotient (60000000.0, tempo == 0 ? defaultTempo : tempo); }

// Tempo and BPM convert through 60,000,000 both ways, so 120 BPM gives 500000. A BPM of 0 gives
// defaultTempo.
uint32_t tempoForBpm (uint32_t bpm) { return bpm == 0 ? defaultTempo : roundedQuotient (60000000.0, bpm); }

// Returns null when there is no voice table instance. Callers pass the raw pointer on, so every
// lookup must accept null lists.
std::shared_ptr<const VoiceTableLists> currentVoiceTable()
{
    if (auto* table = DeviceVoiceTable::getInstance())
        return table->getLists();
    return nullptr;
}

// --- ChannelInfo -----------------------------------------------------------------

ChannelInfo::ChannelInfo (uint8_t channelIndex) : ChannelInfo (channelIndex, currentVoiceTable().get()) {}

ChannelInfo::ChannelInfo (uint8_t channelIndex, const VoiceTableLists* lists) : channel (channelIndex)
{
    // A new channel starts with every root and chord type enabled.
    rootFlags.fill (1);
    chordTypeFlags.fill (1);
    refreshVoice (lists);
}

void ChannelInfo::refreshVoice() { refreshVoice (currentVoiceTable().get()); }

// A channel with MIDI data takes the voice from that data. Otherwise the voice is cleared, then
// set from the entry findVoices returns for an empty key, if lists exist and an entry is found.
void ChannelInfo::refreshVoice (const VoiceTableLists* lists)
{
    if (midi != nullptr)
    {
        setVoice (midi->voice());
        return;
    }
    setVoice ({});
    if (lists != nullptr)
        if (const auto entry = DeviceVoiceTable::findVoices (*lists, {}))
            setVoice (entry->key());
}

// Masking with 7 keeps the part index in 0..7, whatever the upper bits of destChannel hold.
// isDrumPart treats masked values 0 and 1 as drum parts.
std::string ChannelInfo::partName() const { return std::string (partNames[destChannel & 7]); }

bool ChannelInfo::isDrumPart() const { return (destChannel & 7) <= 1; }

// Shows the zero-based channel as one-based, so channel 0 is shown as 1.
std::string ChannelInfo::channelText() const { return toTwoDigitString (channel + 1); }

// --- Sections --------------------------------------------------------------------

SegMidiInfo::SegMidiInfo (int64_t startTick, int64_t endTick) : start (startTick), end (endTick)
{
    for (size_t c = 0; c < channels.size(); ++c)
        channels[c] = std::make_shared<ChannelMidiInfo> (static_cast<uint8_t> (c));
}

// Assigning a default-constructed object resets every field at once.
void CommonSegInfo::reset() { *this = CommonSegInfo(); }

SegInfo::SegInfo (int kindIndex, uint8_t variationIndex)
    : SegInfo (kindIndex, variationIndex, currentVoiceTable().get())
{
}

// Each channel receives the same lists pointer, so the voice table is fetched once per section.
SegInfo::SegInfo (int kindIndex, uint8_t variationIndex, const VoiceTableLists* lists)
    : kind (kindIndex), variation (variationIndex)
{
    for (size_t c = 0; c < channels.size(); ++c)
        channels[c] = std::make_shared<ChannelInfo> (static_cast<uint8_t> (c), lists);
}

std::string SegInfo::name() const { return std::string (sectionGroups[(size_t) kind][variation]); }

std::string SegInfo::timeSignatureText() const
{
    if (midi == nullptr)
        return {};
    // The exponent is a byte from a file: a big integer takes any of them.
    juce::BigInteger denominator;
    denominator.setBit (midi->timeSignature[1]);
    return std::to_string (midi->timeSignature[0]) + "/" + denominator.toString (10).toStdString();
}

std::string SegInfo::tempoText() const
{
    if (midi == nullptr)
        return {};
    return std::to_string (static_cast<uint16_t> (bpmForTempo (tempo)));
}

uint32_t SegInfo::setTempo (uint16_t bpm)
{
    // The BPM is clamped to the allowed range first. The stored value is the tempo form, so 120
    // stores and returns 500000.
    tempo = tempoForBpm (std::clamp<uint32_t> (bpm, minimumBpm, maximumBpm));
    return tempo;
}

// Copies channel settings but not voice, MIDI data or channel index. Both sections must hold a
// non-null channel at every index.
void SegInfo::copyChannelSettings (const SegInfo& other)
{
    for (size_t c = 0; c < channels.size(); ++c)
    {
        auto& to = *channels[c];
        const auto& from = *other.channels[c];
        to.destChannel = from.destChannel;
        to.name = from.name;
        to.editable = from.editable;
        to.rootFlags = from.rootFlags;
        to.extraFlag = from.extraFlag;
        to.chordTypeFlags = from.chordTypeFlags;
        to.sourceRoot = from.sourceRoot;
        to.sourceChordType = from.sourceChordType;
        to.middleLow = from.middleLow;
        to.middleHigh = from.middleHigh;
        to.lowRange = from.lowRange;
        to.middleRange = from.middleRange;
        to.highRange = from.highRange;
    }
}

// --- One-touch settings ------------------------------------------------------------

OtsLayerInfo::OtsLayerInfo (uint8_t partIndex) : part (partIndex) { clear(); }

void OtsLayerInfo::clear()
{
    msb = lsb = program = 0;
    setupEvents.clear();
    voice.reset();
}

// A null entry is ignored and leaves the layer unchanged. Setup events come from the entry's left
// or right list, depending on isLeftHand.
void OtsLayerInfo::setVoice (const VoiceInfoPtr& entry, bool clearFirst)
{
    if (entry == nullptr)
        return;
    voice = entry;
    msb = entry->bankMsb;
    lsb = entry->bankLsb;
    program = entry->program;
    setupEvents.assign (isLeftHand() ? entry->leftSetup : entry->rightSetup, clearFirst);
}

void OtsLayerInfo::refreshVoice() { refreshVoice (currentVoiceTable().get()); }

// Without lists the current voice is kept. Otherwise the voice is looked up by key, current setup
// events and hand side.
void OtsLayerInfo::refreshVoice (const VoiceTableLists* lists)
{
    if (lists == nullptr)
        return;
    voice = DeviceVoiceTable::findVoice (*lists, voiceKey(), setupEvents,
                                         isLeftHand() ? DeviceVoiceTable::SetupSide::left
                                                      : DeviceVoiceTable::SetupSide::right);
}

OtsInfo::OtsInfo()
{
    for (size_t p = 0; p < layers.size(); ++p)
        layers[p] = std::make_shared<OtsLayerInfo> (static_cast<uint8_t> (p));
}

// --- StyleData -------------------------------------------------------------------------

StyleData::StyleData() { resetSections(); }

void StyleData::resetSections()
{
    sourceVersion = 2;
    common.reset();
    resolution = 120;
    durationUnit = 1;

    const auto lists = currentVoiceTable();
    sections.clear();
    // Sections are pushed kind by kind, then variation by variation, all sharing one voice-table
    // fetch.
    for (size_t kind = 0; kind < sectionGroups.size(); ++kind)
        for (size_t variation = 0; variation < sectionGroups[kind].size(); ++variation)
            sections.push_back (
                std::make_shared<SegInfo> ((int) kind, static_cast<uint8_t> (variation), lists.get()));

    otsSettings.clear();
    for (int i = 0; i < 4; ++i)
        otsSettings.push_back (std::make_shared<OtsInfo>());

    applyDefaultCasm();
    applyDefaultOts();
}

// Returns the first section whose group name matches, or null. isSectionUsed then treats an
// unknown name as unused.
std::shared_ptr<SegInfo> StyleData::findSection (std::string_view name) const
{
    for (const auto& section : sections)
        if (sectionGroups[(size_t) section->kind][section->variation] == name)
            return section;
    return nullptr;
}

bool StyleData::isSectionUsed (std::string_view name) const
{
    const auto section = findSection (name);
    return section != nullptr && section->isUsed();
}

// The pointer is owned by sections and lasts only until resetSections clears that list.
SegInfo* StyleData::firstMainSection() const
{
    for (const auto& section : sections)
        if (section->isUsed() && section->kind == mainKind)
            return section.get();
    return nullptr;
}

// Only used sections are changed. A channel whose voice is not a key in the map keeps its voice.
void StyleData::remapVoices (const VoiceMap& map)
{
    for (const auto& section : sections)
        if (section->isUsed())
            for (const auto& channel : section->channels)
                if (const auto found = map.find (channel->voice()); found != map.end())
                    channel->setVoice (found->second);
}

void StyleData::remapExpansionBankLsb (std::map<uint8_t, uint8_t> map)
{
    for (const auto& section : sections)
        if (section->isUsed())
            for (const auto& channel : section->channels)
            {
                auto* data = channel->midi.get();
                if (data == nullptr)
                    continue;
                // Only MIDI data with bank MSB 110 or 111 has its LSB looked up in the map. Every
                // channel with data still re-derives its voice afterwards.
                if (data->msb == 110 || data->msb == 111)
                    if (const auto found = map.find (data->lsb); found != map.end())
                        data->lsb = found->second;
                channel->setVoice (data->voice());
            }
}

// Converts every tick to 480 per quarter. For example, at 120, tick 30 becomes 120. A resolution
// of 0 is skipped to avoid dividing by zero.
void StyleData::rescaleResolution()
{
    if (resolution == 480 || resolution == 0)
        return;
    const auto scaleTicks = [this] (const MidiEventList& events) {
        for (const auto& e : events)
            e->tick = static_cast<int64_t> (static_cast<uint64_t> (e->tick) * 480u / resolution);
    };
    if (common != nullptr)
        scaleTicks (common->events);
    for (const auto& section : sections)
        if (auto* data = section->midi.get())
        {
            // A note-on's note-off stands in events too, so each record is scaled once.
            scaleTicks (data->events);
            scaleTicks (data->tempoChanges);
            data->start = data->start * 480 / resolution;
            data->end = data->end * 480 / resolution;
        }
    // Set only after scaling, because scaleTicks and the start and end lines divide by the old
    // resolution.
    resolution = 480;
}

// --- Voices from MIDI events ---------------------------------------------------------

void applyVoiceEvents (VoiceKey& voice, uint8_t channel, const MidiEventList& events)
{
    // Bank values start from the key's current bank and are held pending until a program change.
    // Only then is the whole key replaced, so the last program change on the channel wins.
    auto pendingMsb = voice.msb;
    auto pendingLsb = voice.lsb;
    for (const auto& e : events)
    {
        // Events are matched on the channel in the low four status bits. The high four bits give
        // the message kind.
        if ((e->status & 0x0F) != channel)
            continue;
        const auto kind = e->status & 0xF0;
        if (kind == 0xB0 && e->data.size() >= 2)
        {
            if (e->data[0] == 0)
                pendingMsb = e->data[1];
            else
                pendingLsb = e->data[1];
        }
        else if (kind == 0xC0 && ! e->data.empty())
            voice = { pendingMsb, pendingLsb, e->data[0] };
    }
}

// --- Chord-table page names ------------------------------------------------------------

std::string retriggerRuleKey (int index) { return "Style_RTR_" + nameAt (retriggerRuleNames, index); }
// Each key is a fixed prefix plus the name at the given index. The *Text functions pass that key
// to the language manager for translation.
std::string transposeRuleKey (int index) { return "Style_NTR_" + nameAt (transposeRuleNames, index); }
std::string transposeTableKey (int index) { return "Style_NTT_" + nameAt (transposeTableNames, index); }

juce::String retriggerRuleText (int index) { return LanguageManager::getInstance()->translate (retriggerRuleKey (index)); }
juce::String transposeRuleText (int index) { return LanguageManager::getInstance()->translate (transposeRuleKey (index)); }
juce::String transposeTableText (int index)
{
    return LanguageManager::getInstance()->translate (transposeTableKey (index));
}
