// Loading any style file (container first, then style MIDI file with its chord
// tables), the completeness check, and the tidy-up that adapts a marked style
// MIDI file to the keyboard.
#include "style/model/StyleData.h"

#include "shared/FileUtils.h"
#include "shared/TextUtils.h"

#include <algorithm>
#include <cctype>

using namespace StyleDefinitions;

namespace
{
// Banks the keyboard does not have, moved to the nearest it has (program kept).
VoiceKey rewriteBank (VoiceKey voice)
{
    // Program is never changed. Bank MSB 0 keeps only LSB 0 up to LSB 101, and above that moves to
    // 121/10, as 104 always does. 121 caps its LSB at 9, 63 and 62 become 111 and 110, and 126 or
    // 127 become 120 only with LSB 0. Every other MSB passes through unchanged.
    switch (voice.msb)
    {
        case 0:
            if (voice.lsb <= 101)
                voice.lsb = 0;
            else
                voice.msb = 121, voice.lsb = 10;
            break;
        case 104: voice.msb = 121, voice.lsb = 10; break;
        case 121:
            if (voice.lsb >= 10)
                voice.lsb = 9;
            break;
        case 63: voice.msb = 111; break;
        case 62: voice.msb = 110; break;
        case 126:
        case 127:
            if (voice.lsb == 0)
                voice.msb = 120;
            break;
        default: break;
    }
    return voice;
}
} // namespace

VelocityCurveList velocityCurvesFor (uint8_t program, uint8_t lsb)
{
    // Each entry gives inclusive note ranges and the curve number used in them. Notes outside
    // every range, and programs not listed, get no curve, so their velocities stay as they are.
    switch (program)
    {
        case 0:
        case 1:
        case 6: return { { 0, 83, 1 } };
        case 3:
            if (lsb <= 3)
                return { { 0, 83, 1 } };
            if (lsb <= 7)
                return { { 0, 83, 1 }, { 108, 127, 6 } };
            return { { 0, 83, 7 }, { 108, 127, 6 } };
        case 4:
        case 5: return { { 0, 83, 2 } };
        case 16:
        case 17: return { { 0, 95, 3 } };
        case 18: return { { 0, 95, 4 } };
        case 19: return { { 0, 95, 5 } };
        case 48:
        case 49: return { { 0, 83, 8 } };
        case 56: return { { 0, 83, 9 } };
        case 64: return { { 0, 83, 10 } };
        case 82: return { { 0, 83, 11 } };
        default: return {};
    }
}

int selectVelocityCurve (int note, const VelocityCurveList& list)
{
    // Ranges are checked in list order, so the first one that holds the note wins, even where
    // ranges overlap.
    for (const auto& range : list)
        if (note >= range.lowNote && note <= range.highNote)
            return range.curve;
    return 0;
}

void applyVelocityCurve (CMidiEventItem& noteOn, const VelocityCurveList& list)
{
    if (noteOn.data.size() < 2)
        return;
    // data[0] is the note number and data[1] the velocity. A curve of 0 (no range found) or beyond
    // the table leaves the event untouched.
    const int curve = selectVelocityCurve (noteOn.data[0], list);
    if (curve < 1 || curve > (int) velocityCurves.size())
        return;
    const auto& points = velocityCurves[(size_t) curve - 1];
    const int v = noteOn.data[1];
    int xa, ya, xb, yb;
    // Each break point starts a straight segment that ends one below the next point on both axes.
    // Below the first point the segment runs from 0/0, and from the last point it runs to 127/127.
    // With curve 2, velocity 40 gives 40, 80 gives 56 + 63*24/64 = 79, and 125 gives 120 + 7*4/6 =
    // 124.
    if (v < points.front().first)
        xa = 0, ya = 0, xb = points.front().first - 1, yb = points.front().second - 1;
    else if (v >= points.back().first)
        xa = points.back().first, ya = points.back().second, xb = 127, yb = 127;
    else
    {
        size_t i = 0;
        // This branch is reached only with at least two points and v below the last input, so the
        // loop stops before running past the last point.
        while (points[i + 1].first - 1 < v)
            ++i;
        xa = points[i].first, ya = points[i].second;
        xb = points[i + 1].first - 1, yb = points[i + 1].second - 1;
    }
    const int velocity = xa == xb ? ya : ya + (yb - ya) * (v - xa) / (xb - xa);
    noteOn.data[1] = static_cast<uint8_t> (std::clamp (velocity, 0, 127));
}

bool StyleData::hasRequiredSections() const
{
    bool intro = false, main = false, ending = false;
    // Unused sections are skipped, so a section of the right kind without MIDI data does not
    // count.
    for (const auto& section : sections)
        if (section->isUsed())
        {
            intro |= section->kind == introKind;
            main |= section->kind == mainKind;
            ending |= section->kind == endingKind;
        }
    return intro && main && ending;
}

int StyleData::load (const juce::String& filePath, bool normalise)
{
    // The path is set before parsing and cleared on any failure, including an exception from
    // reading the file, which gives -2.
    path = filePath;
    int result = -2;
    try
    {
        result = parse (readFileBytes (filePath), normalise);
    }
    catch (const std::exception&)
    {
        result = -2;
    }
    if (result != 0)
        path = {};
    return result;
}

int StyleData::parse (const std::vector<uint8_t>& bytes, bool normalise)
{
    int result = 0;
    int format = 7;
    try
    {
        // The built-in chord tables go in before the container is tried. When the container does
        // not read, resetSections starts the MIDI attempt from fresh sections.
        applyDefaultCasm();
        if (readContainer (bytes) != -1)
            format = sourceVersion;
        else
        {
            resetSections();
            const auto position = readMidiFile (bytes);
            if (position == -1)
            {
                result = -1;
                format = 7;
            }
            else
            {
                // A MIDI file with no readable chord-table chunk still loads. It gets the built-in
                // tables and format 6, and in both cases the built-in one-touch settings.
                if (readCasm (bytes, sourceVersion, position) == -1)
                {
                    applyDefaultCasm();
                    format = 6;
                }
                else
                    format = sourceVersion;
                applyDefaultOts();
            }
        }
    }
    catch (const std::exception&)
    {
        format = 7;
        // An exception after the file was already found to be neither format keeps -1 rather than
        // turning it into -2.
        if (result == 0)
            result = -2;
    }
    formatCode = format;
    // Normalising runs only for a loaded style. tidyUp itself acts only on format codes 0 and 1.
    if (normalise && result == 0)
    {
        if (resolution > 480)
            rescaleResolution();
        tidyUp();
    }
    return result;
}

void StyleData::tidyUp()
{
    if (formatCode != 0 && formatCode != 1)
        return;
    // Only the middle range is checked. Each rule, table or retrigger value outside the ranges
    // kept here is replaced by that of a new document's section of the same name, for the same
    // destination channel.
    const StyleData defaults;
    for (const auto& section : sections)
    {
        const auto model = defaults.findSection (section->name());
        for (const auto& channel : section->channels)
        {
            // A destination beyond the sixteen channels takes the channel's own defaults.
            const auto index = channel->destChannel <= 15 ? channel->destChannel : channel->channel;
            const auto& d = model->channels[index]->middleRange;
            auto& range = channel->middleRange;
            if (range.rule != 0 && range.rule != 1)
                range.rule = d.rule;
            if (range.table < 0 || range.table > 10)
                range.table = d.table;
            if (range.retrigger < 0 || range.retrigger > 4)
                range.retrigger = d.retrigger;
        }
    }
    for (const auto& section : sections)
    {
        auto* midi = section->midi.get();
        if (midi == nullptr)
            continue;
        // System-exclusive events are dropped from every used section.
        std::erase_if (midi->events, [] (const MidiEventPtr& e) { return e->status == 0xF0; });
        for (const auto& channel : section->channels)
        {
            auto* data = channel->midi.get();
            if (data == nullptr)
                continue;
            auto voice = data->voice();
            // Voices of bank MSB 8 keep their bank, but their note velocities are reshaped. Every
            // other voice goes through rewriteBank. The channel's shown voice is then set to the
            // MIDI voice in both cases.
            if (voice.msb == 8)
            {
                const auto curves = velocityCurvesFor (voice.program, voice.lsb);
                for (const auto& note : data->notes)
                    applyVelocityCurve (*note, curves);
            }
            else
                voice = rewriteBank (voice);
            data->setVoice (voice);
            channel->setVoice (voice);
        }
    }
    // Setting format 2 means a second call finds nothing to do.
    formatCode = 2;
}

StyleFileProblem findStyleFileProblem (const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return StyleFileProblem::empty;
    const auto startsWith = [&bytes] (size_t at, std::string_view text) {
        return bytes.size() >= at + text.size() && std::equal (text.begin(), text.end(), bytes.begin() + (ptrdiff_t) at);
    };
    if (startsWith (0, containerMagic))
    {
        // "V" and two digits; the known versions read or failed for another reason.
        const bool numbered = bytes.size() >= 7 && bytes[4] == 'V' && std::isdigit (bytes[5]) != 0 && std::isdigit (bytes[6]) != 0;
        // The version is taken from two digits only. "V04" gives 4, which is above the three known
        // versions and so counts as newer, while a known or unnumbered version gives other.
        const int version = numbered ? (bytes[5] - '0') * 10 + (bytes[6] - '0') : 0;
        return version > (int) containerVersions.size() ? StyleFileProblem::newerContainer : StyleFileProblem::other;
    }
    if (! startsWith (0, "MThd"))
        return StyleFileProblem::other;

    // Chunk after chunk: one that runs past the end was cut.
    for (uint64_t at = 0; at + 8 <= bytes.size();)
    {
        // Each chunk has an 8-byte header with a big-endian length. The 64-bit sums keep a huge
        // length from wrapping, and fewer than 8 trailing bytes are not checked.
        const uint64_t length = (uint64_t (bytes[at + 4]) << 24) | (uint64_t (bytes[at + 5]) << 16)
                                | (uint64_t (bytes[at + 6]) << 8) | uint64_t (bytes[at + 7]);
        at += 8 + length;
        if (at > bytes.size())
            return StyleFileProblem::midiCutShort;
    }
    MidiData data;
    if (data.read (bytes) < 0)
        return StyleFileProblem::other;
    const auto setup = toUpperCase (std::string (setupMarker));
    // The setup marker is matched by case-insensitive comparison. A file that has it but was still
    // refused is reported as other, not as lacking sections.
    for (const auto& meta : data.metaEvents)
        if (meta->metaType == 0x06 && toUpperCase (std::string (meta->data.begin(), meta->data.end())) == setup)
            return StyleFileProblem::other;
    return StyleFileProblem::midiWithoutSections;
}
