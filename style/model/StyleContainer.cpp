// The keyboard's style container: header and information block, one-touch
// block, the control block with the section directory and settings records,
// and the data block with the event chunks. Numbers little-endian, offsets
// absolute.
#include "style/model/StyleData.h"

#include "shared/FileUtils.h"
#include "style/model/ContainerBytes.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

using namespace StyleDefinitions;

using namespace containerbytes;

namespace
{
using Bytes = std::vector<uint8_t>;

// Reads and writes the style container. readContainer checks the header and takes the resolution
// and duration unit from the information block. It passes the one-touch block, lists the present
// sections from the control block's masks, and uses its 4-byte-aligned tables to find each
// section's event chunk, settings record and bar count; in V03, tempo and time-signature records
// follow. After the setup and section chunks are parsed, sections are laid end to end from one bar
// in. buildContainer writes the same layout, patching offsets and lengths once the blocks behind
// them exist, and throws SaveRefused when a checked value exceeds its field.
constexpr int v03 = 5;

// False for a negative offset or one too close to the end, so header checks on a short file fail
// instead of reading past it.
bool tagAt (const Bytes& bytes, int64_t at, std::string_view tag)
{
    return at >= 0 && (int64_t) bytes.size() - at >= (int64_t) tag.size()
           && std::equal (tag.begin(), tag.end(), bytes.begin() + at);
}

// Patches a little-endian 16-bit value into bytes already present; setLong writes the low word
// first.
void setWord (Bytes& out, size_t at, size_t value)
{
    out[at] = static_cast<uint8_t> (value);
    out[at + 1] = static_cast<uint8_t> (value >> 8);
}

void setLong (Bytes& out, size_t at, size_t value)
{
    setWord (out, at, value & 0xFFFF);
    setWord (out, at + 2, value >> 16);
}

// Alignment counts from the start of the output, which matches how the reader rounds the table
// offset.
void padToFour (Bytes& out)
{
    while (out.size() % 4 != 0)
        out.push_back (0);
}

// 60,000,000 / bpm, the bpm as the container's 16-bit field would keep it.
uint32_t midiTempoOf (uint32_t sectionTempo)
{
    return tempoForBpm (static_cast<uint16_t> (bpmForTempo (sectionTempo)));
}

uint32_t clampedBpm (uint32_t tempo) { return std::clamp (bpmForTempo (tempo), minimumBpm, maximumBpm); }

// The 28 slots in container order: intros, endings, then the main groups.
std::vector<std::string_view> slotNames()
{
    std::vector<std::string_view> names (containerIntroNames.begin(), containerIntroNames.end());
    names.insert (names.end(), containerEndingNames.begin(), containerEndingNames.end());
    for (const auto& group : containerMainGroups)
        names.insert (names.end(), group.begin(), group.end());
    return names;
}

// Thrown inside buildContainer and turned by its catch into an empty result.
struct SaveRefused : std::runtime_error
{
    SaveRefused() : std::runtime_error ("the style does not fit the container") {}
};
} // namespace

int64_t ticksPerBar (const TimeSignature& signature, uint16_t resolution)
{
    // numerator x resolution / 2^(exponent - 2), without a negative shift.
    const uint64_t quarterTicks = (uint64_t) signature[0] * resolution * 4;
    // signature[1] is the exponent of the denominator. For 3/4 (exponent 2) at resolution 480: 3 x
    // 480 x 4 = 5760, shifted by 2, gives 1440. An exponent of 64 or more gives 0, which
    // buildContainer refuses.
    return signature[1] >= 64 ? 0 : (int64_t) (quarterTicks >> signature[1]);
}

// Bit i is set when names[i] is a used section, and only the first eight names fit.
// selectNamesByMask reverses this, keeping name order.
uint8_t StyleData::sectionMask (std::span<const std::string_view> names) const
{
    uint8_t mask = 0;
    for (size_t i = 0; i < names.size() && i < 8; ++i)
        if (isSectionUsed (names[i]))
            mask |= static_cast<uint8_t> (1u << i);
    return mask;
}

std::vector<std::string_view> selectNamesByMask (uint8_t mask, std::span<const std::string_view> names)
{
    std::vector<std::string_view> selected;
    for (size_t i = 0; i < names.size() && i < 8; ++i)
        if ((mask >> i) & 1)
            selected.push_back (names[i]);
    return selected;
}

// Magic, version text and a zero bring the info tag to offset 8. Its length word of 21 counts
// bytes 14 to 34. Bpm sits at 15, numerator at 17, denominator at 18, resolution at 19 and
// duration unit at 21, where readContainer reads them.
std::vector<uint8_t> StyleData::buildContainerHeader (int version) const
{
    const auto versionText = containerVersions[version == 3 ? 0 : version == 4 ? 1 : 2];
    Bytes out (containerMagic.begin(), containerMagic.end());
    out.insert (out.end(), versionText.begin(), versionText.end());
    out.push_back (0);
    out.insert (out.end(), infoBlockTag.begin(), infoBlockTag.end());
    putWord (out, 21);
    out.push_back (0);
    const auto* main = firstMainSection();
    const auto signature = main != nullptr ? main->midi->timeSignature : defaultTimeSignature;
    putWord (out, clampedBpm (main != nullptr ? main->tempo : defaultTempo));
    out.push_back (signature[0]);
    // The denominator is stored as its value, so exponent 2 is written as 4; exponents of 8 or
    // more become 0.
    out.push_back (static_cast<uint8_t> (signature[1] < 8 ? 1u << signature[1] : 0));
    putWord (out, resolution);
    out.push_back (durationUnit == 0 ? 1 : durationUnit);
    out.push_back (9);
    out.insert (out.end(), 12, 0);
    return out;
}

// --- Reading ---------------------------------------------------------------------------------

int64_t StyleData::readContainer (const std::vector<uint8_t>& bytes)
{
    try
    {
        if (! tagAt (bytes, 0, containerMagic))
            return -1;
        int version = 0;
        for (size_t v = 0; v < containerVersions.size(); ++v)
            if (tagAt (bytes, 4, containerVersions[v]))
                version = firstContainerVersionCode + (int) v;
        if (version == 0 || ! tagAt (bytes, 8, infoBlockTag))
            return -1;
        sourceVersion = version;
        const int64_t infoLength = wordAt (bytes, 12);

        const uint16_t styleBpm = wordAt (bytes, 15);
        const uint8_t numerator = byteAt (bytes, 17);
        const uint8_t denominator = byteAt (bytes, 18);
        const uint16_t fileResolution = wordAt (bytes, 19);
        const uint8_t fileDurationUnit = byteAt (bytes, 21);
        // Bars are measured with these: a zero would make every position meaningless.
        if (denominator == 0 || numerator == 0 || fileResolution == 0)
            return -1;
        // In V03, bytes 23 and 24 must be zero, as the writer leaves them.
        if (version == v03 && (byteAt (bytes, 23) != 0 || byteAt (bytes, 24) != 0))
            return -1;
        resolution = fileResolution;
        durationUnit = fileDurationUnit;
        // Takes the base-2 logarithm of the denominator, truncated: 8 gives 3, and a non-power
        // such as 6 gives 2.
        const auto exponent = static_cast<uint8_t> (std::log (denominator) / std::log (2.0) + 1e-9);
        const TimeSignature styleSignature { numerator, exponent, 24, 8 };

        const int64_t otsSize = readOts (bytes, version, 14 + infoLength);
        if (otsSize < 0)
            return -1;
        const int64_t control = 14 + infoLength + otsSize;
        if (! tagAt (bytes, control, controlBlockTag))
            return -1;
        // The control block holds its tag and length word, then at +6 the count of listed
        // sections, +7 the intro mask, +8 the ending mask, +9 the group count and one mask per
        // group. Masks beyond the fourth are passed over.
        const int64_t listed = byteAt (bytes, control + 6);
        const uint8_t introMask = byteAt (bytes, control + 7);
        const uint8_t endingMask = byteAt (bytes, control + 8);
        const int groupCount = byteAt (bytes, control + 9);
        std::array<uint8_t, 4> groupMasks {};
        for (int g = 0; g < groupCount; ++g)
        {
            const auto mask = byteAt (bytes, control + 10 + g);
            if (g < 4)
                groupMasks[(size_t) g] = mask;
        }
        // Tables start at the next multiple of four: a control block at 100 with four groups ends
        // at 114, so the tables start at 116.
        const int64_t tables = (control + 10 + groupCount + 3) / 4 * 4;

        // Every table uses this section order: intros, endings, then each main group, each in
        // mask-bit order.
        std::vector<std::string_view> names = selectNamesByMask (introMask, containerIntroNames);
        const auto endings = selectNamesByMask (endingMask, containerEndingNames);
        names.insert (names.end(), endings.begin(), endings.end());
        for (size_t g = 0; g < 4; ++g)
        {
            const auto group = selectNamesByMask (groupMasks[g], containerMainGroups[g]);
            names.insert (names.end(), group.begin(), group.end());
        }

        // A name the style has no section for keeps a null entry, so found stays aligned with the
        // table indexes. Each found section gets fresh data with the header's tempo and signature,
        // which V03 records and the event chunk may override.
        std::vector<std::shared_ptr<SegInfo>> found;
        for (const auto& name : names)
        {
            auto section = findSection (name);
            if (section != nullptr)
            {
                section->midi = std::make_shared<SegMidiInfo> (0);
                section->setTempo (styleBpm);
                section->midi->tempo = midiTempoOf (section->tempo);
                section->midi->timeSignature = styleSignature;
            }
            found.push_back (section);
        }

        // From the table start come the setup offset, then per listed section a 4-byte chunk
        // offset, a 2-byte settings offset and a 1-byte bar count, each array sized by the listed
        // count.
        const int64_t setupOffset = longAt (bytes, tables);
        std::vector<int64_t> chunkOffsets, settingsOffsets, bars;
        for (size_t i = 0; i < names.size(); ++i)
        {
            chunkOffsets.push_back (longAt (bytes, tables + 4 + 4 * (int64_t) i));
            settingsOffsets.push_back (wordAt (bytes, tables + 4 + 4 * listed + 2 * (int64_t) i));
            bars.push_back (byteAt (bytes, tables + 4 + 6 * listed + (int64_t) i));
        }

        if (version == v03)
        {
            // Each V03 record has two bytes: bpm less 30, and numerator times 16 plus exponent.
            // Records are read in the fixed slot order below, not in the listed order.
            int64_t at = tables + 4 + 7 * listed;
            const auto listedIndex = [&] (std::string_view name) -> int {
                const auto it = std::find (names.begin(), names.end(), name);
                return it == names.end() ? -1 : (int) (it - names.begin());
            };
            const auto apply = [&] (SegInfo& section) {
                // The bpm is capped at maximumBpm. A zero numerator throws ContainerReadFault,
                // ending the read with -1.
                const uint32_t bpm = std::min<uint32_t> (byteAt (bytes, at) + 30u, maximumBpm);
                const uint8_t packed = byteAt (bytes, at + 1);
                section.tempo = tempoForBpm (bpm);
                section.midi->tempo = midiTempoOf (section.tempo);
                section.midi->timeSignature[0] = packed >> 4;
                section.midi->timeSignature[1] = packed & 0x0F;
                if (section.midi->timeSignature[0] == 0)
                    throw ContainerReadFault();
            };
            // A listed single section consumes its record even when the style has no such section.
            const auto single = [&] (std::string_view name) {
                const int i = listedIndex (name);
                if (i < 0)
                    return;
                if (found[(size_t) i] != nullptr)
                    apply (*found[(size_t) i]);
                at += 2;
            };
            for (const auto& name : containerIntroNames)
                single (name);
            for (const auto& name : containerEndingNames)
                single (name);
            for (size_t g = 0; g < 4; ++g)
            {
                bool read = false;
                // One record serves a main group's first name and its name at index g+1. It is
                // consumed only when one of them exists in the style.
                for (const auto& name : { containerMainGroups[g][0], containerMainGroups[g][g + 1] })
                {
                    const int i = listedIndex (name);
                    if (i >= 0 && found[(size_t) i] != nullptr)
                        apply (*found[(size_t) i]), read = true;
                }
                if (read)
                    at += 2;
            }
            single ("Fill In BA");
        }

        // The setup chunk fills common's events and voices, and a V03 tempo there replaces the
        // header tempo just set.
        common = std::make_shared<CommonSegInfo>();
        common->tempo = tempoForBpm (styleBpm);
        common->timeSignature = styleSignature;
        common->readSetupData (bytes, version, setupOffset);

        int64_t result = setupOffset;
        const auto lists = currentVoiceTable();
        for (size_t i = 0; i < names.size(); ++i)
        {
            auto* section = found[i].get();
            if (section == nullptr)
                continue;
            // Channels start from the common voices, so voice events in the section chunk only
            // change what differs.
            for (size_t c = 0; c < 16; ++c)
                section->midi->channels[c]->setVoice (common->voices[c]);
            if (section->readContainerSettings (bytes, version, settingsOffsets[i]) < 0)
                return -1;
            const auto used = section->readContainerEvents (bytes, version, resolution, durationUnit, chunkOffsets[i]);
            if (used < 0)
                return -1;
            // The result ends as the end of the last section chunk read, or the setup offset when
            // none was read.
            result = chunkOffsets[i] + used;
            // The section tempo is taken after the events, since an early V03 tempo event may have
            // replaced midi->tempo.
            section->tempo = section->midi->tempo;
            for (size_t c = 0; c < 16; ++c)
            {
                section->channels[c]->midi = section->midi->channels[c];
                section->channels[c]->refreshVoice (lists.get());
            }
        }

        // Sections are placed one after another, starting one bar in. At 480 with 4/4 a bar is
        // 1920 ticks, so a first 2-bar section spans 1920 to 5760; an event stored at 4000 lands
        // at 5920 and is clamped to 5760. Tempo changes are shifted but not clamped.
        int64_t position = ticksPerBar (common->timeSignature, resolution);
        for (size_t i = 0; i < names.size(); ++i)
        {
            auto* section = found[i].get();
            if (section == nullptr)
                continue;
            auto& midi = *section->midi;
            midi.start = position;
            position += ticksPerBar (midi.timeSignature, resolution) * bars[i];
            midi.end = position;
            for (const auto& e : midi.events)
                e->tick = std::min (e->tick + midi.start, midi.end);
            for (const auto& e : midi.tempoChanges)
                e->tick += midi.start;
        }
        return result;
    }
    catch (const std::exception&)
    {
        return -1;
    }
}

// --- Writing ----------------------------------------------------------------------------------

bool StyleData::save (const juce::String& filePath, int version)
{
    try
    {
        const auto bytes = buildContainer (version);
        return bytes.has_value() && writeFileVector (filePath, *bytes);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

std::optional<std::vector<uint8_t>> StyleData::buildContainer (int version)
{
    try
    {
        // Used sections are collected in slot order, the same order readContainer rebuilds from
        // the masks.
        if (! hasRequiredSections() || common == nullptr)
            return std::nullopt;
        const auto slots = slotNames();
        std::vector<std::shared_ptr<SegInfo>> used;
        for (const auto& name : slots)
            if (auto section = findSection (name); section != nullptr && section->isUsed())
                used.push_back (section);

        // What the container's bytes cannot hold is refused, not cut.
        const auto* main = firstMainSection();
        // The header stores the denominator in one byte as 1 shifted by the exponent, so 7, giving
        // 128, is the largest that fits.
        if (main->midi->timeSignature[1] > 7)
            throw SaveRefused();
        std::vector<uint8_t> barCounts;
        for (const auto& section : used)
        {
            const auto& midi = *section->midi;
            const auto barTicks = ticksPerBar (midi.timeSignature, resolution);
            if (barTicks <= 0)
                throw SaveRefused();
            // Bar counts round up and must fit one byte: 5000 ticks over 1920-tick bars gives 3.
            // V03 also packs the numerator and exponent into four bits each.
            const auto bars = std::ceil ((double) (midi.end - midi.start) / (double) barTicks);
            if (bars > 255 || bars < 0)
                throw SaveRefused();
            barCounts.push_back (static_cast<uint8_t> (bars));
            if (version == v03 && (midi.timeSignature[0] > 15 || midi.timeSignature[1] > 15))
                throw SaveRefused();
        }

        Bytes out = buildContainerHeader (version);
        const auto ots = buildOts (version);
        if (ots.size() - 6 > 0xFFFF)
            throw SaveRefused();
        out.insert (out.end(), ots.begin(), ots.end());

        // Runs before the settings records and event chunks, which are built against common's
        // tempo and voices.
        deriveCommonSetup();

        const size_t control = out.size();
        out.insert (out.end(), controlBlockTag.begin(), controlBlockTag.end());
        // The control length is written as 0 and patched below once the control block is complete.
        putWord (out, 0);
        out.push_back (static_cast<uint8_t> (used.size()));
        out.push_back (sectionMask (containerIntroNames));
        out.push_back (sectionMask (containerEndingNames));
        out.push_back (4);
        for (const auto& group : containerMainGroups)
            out.push_back (sectionMask (group));
        padToFour (out);
        const size_t tables = out.size();
        // Reserves zeroed room for the setup offset and for each section's chunk and settings
        // offsets, all patched later; the bar counts follow at once.
        out.insert (out.end(), 4 * (used.size() + 1) + 2 * used.size(), 0);
        out.insert (out.end(), barCounts.begin(), barCounts.end());

        if (version == v03)
        {
            // Bpm is clamped, then stored less minimumBpm. Records go in this order: intros,
            // endings, the first main or fill section of each variation, then the break.
            const auto record = [&] (const SegInfo& section) {
                out.push_back (static_cast<uint8_t> (clampedBpm (section.tempo) - minimumBpm));
                const auto& signature = section.midi->timeSignature;
                out.push_back (static_cast<uint8_t> (signature[0] * 16 + (signature[1] & 0x0F)));
            };
            for (const int kind : { (int) introKind, (int) endingKind })
                for (const auto& section : used)
                    if (section->kind == kind)
                        record (*section);
            std::set<int> pairsTaken;
            for (const auto& section : used)
                if ((section->kind == mainKind || section->kind == fillKind)
                    && pairsTaken.insert (section->variation).second)
                    record (*section);
            for (const auto& section : used)
                if (section->kind == breakKind)
                    record (*section);
        }

        std::vector<Bytes> records;
        for (const auto& section : used)
            records.push_back (section->buildContainerSettings (version));
        // Identical settings records are stored once. They are sorted and deduplicated, and each
        // section's word points at its record's offset, found by binary search, so three sections
        // with equal records share one copy.
        std::vector<Bytes> distinct (records);
        std::sort (distinct.begin(), distinct.end());
        distinct.erase (std::unique (distinct.begin(), distinct.end()), distinct.end());
        std::vector<size_t> recordOffsets;
        for (const auto& r : distinct)
        {
            recordOffsets.push_back (out.size());
            out.insert (out.end(), r.begin(), r.end());
        }
        for (size_t i = 0; i < used.size(); ++i)
        {
            const auto at = recordOffsets[(size_t) (std::lower_bound (distinct.begin(), distinct.end(), records[i]) - distinct.begin())];
            // Offsets and the control length must fit their 16-bit fields; larger values refuse
            // the save.
            if (at > 0xFFFF)
                throw SaveRefused();
            setWord (out, tables + 4 * (used.size() + 1) + 2 * i, at);
        }
        const size_t controlLength = out.size() - (control + 6);
        if (controlLength > 0xFFFF)
            throw SaveRefused();
        setWord (out, control + 4, controlLength);

        out.insert (out.end(), dataBlockTag.begin(), dataBlockTag.end());
        // The setup offset points just past the data tag. Setup events count from tick 0, and a
        // delta up to the earliest section start precedes the end marker.
        setLong (out, tables, out.size());
        int64_t lastTick = 0;
        const auto setup = encodeEvents (common->buildSetupEvents (version), lastTick, SysexForm::container);
        out.insert (out.end(), setup.begin(), setup.end());
        int64_t firstStart = used.front()->midi->start;
        for (const auto& section : used)
            firstStart = std::min (firstStart, section->midi->start);
        appendVarLen (out, (uint64_t) std::max<int64_t> (0, firstStart - lastTick));
        const auto marker = containerEndMarker (version);
        out.insert (out.end(), marker.begin(), marker.end());
        for (size_t i = 0; i < used.size(); ++i)
        {
            setLong (out, tables + 4 + 4 * i, out.size());
            // Each chunk's deltas restart from its own section's start, as the reader counts each
            // chunk from tick 0.
            int64_t sectionTick = used[i]->midi->start;
            const auto chunk = encodeSectionData (*used[i], sectionTick, version);
            out.insert (out.end(), chunk.begin(), chunk.end());
        }
        padToFour (out);
        return out;
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}
