/*
 * Reads a Standard MIDI File of format 0 or 1 into merged, timed events and note spans, and plays
 * them out to handlers. The calls build on each other: load copies the bytes, parseHeader checks
 * the header and locates each track chunk, parseTracks decodes every track's events, and
 * buildSequence merges them by tick, pairs note-ons with note-offs, builds the bar map and
 * timestamps the notes. The bar map serves every tick, seconds and bar conversion. playUpTo moves
 * a cursor through the merged list, sending note and controller-123 messages to the handlers and
 * beat or bar starts to an optional listener.
 */
#include "arpeggio/core/MidiReader.h"

#include "style/model/MidiFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace
{
// Microseconds per quarter note: the standard's default, 120 bpm.
constexpr int defaultTempo = 500000;
constexpr uint8_t metaStatus = 0xFF;
constexpr uint8_t metaEndOfTrack = 0x2F;
constexpr uint8_t metaMarker = 0x06;
constexpr uint8_t metaTempo = 0x51;
constexpr uint8_t metaTimeSignature = 0x58;

// The standard's longest variable-length quantity; a longer one ends its track.
constexpr size_t maxNumberBytes = 4;

// A time signature's denominator as the file gives it (a power of two),
// or 0 for one that cannot be used: no beats, or a note shorter than a 64th.
int usableDenominator (int numerator, int exponent)
{
    // Truncating a power of 2.001 lands on the power of two, e.g. exponent 3 gives 8.012, hence 8.
    if (numerator == 0 || exponent > 6)
        return 0;
    return int (std::pow (2.001, exponent));
}

bool isMeta (const MidiFileEvent& e, uint8_t type) { return e.status == metaStatus && e.data1 == type; }
} // namespace

MidiReader::MidiReader()
{
    // 0xFF marks a channel with no program change seen yet.
    std::memset (programs, 0xFF, sizeof (programs));
}

void MidiReader::clear()
{
    // Swapping with empty vectors frees their storage, which clear alone would keep.
    std::vector<uint8_t>().swap (bytes);
    std::vector<Track>().swap (tracks);
    std::vector<MidiFileEvent>().swap (merged);
    std::vector<MidiFileNote>().swap (noteList);
    std::vector<MidiBarEntry>().swap (bars);
    noteChannels.clear();
    fileFormat = trackCount = ticksPerQuarter = 0;
    std::memset (programs, 0xFF, sizeof (programs));
    // -1 means no usable time signature yet; parseTracks then falls back to 4/4.
    timeNumerator = timeDenominator = -1;
    firstTempoFound = 0;
    parsed = false;
    resetPlayback();
}

void MidiReader::load (const uint8_t* data, size_t size)
{
    clear();
    if (data != nullptr)
        bytes.assign (data, data + size);
}

int MidiReader::parseHeader()
{
    if (bytes.empty())
        return noData;
    // The header chunk must carry exactly six payload bytes; format, track count and division
    // follow its 8-byte header.
    if (MThd().payloadLength (bytes, 0) != 6)
        return notMidi;
    fileFormat = bytes[9];
    trackCount = int (readBigEndian (bytes, 10, 2));
    ticksPerQuarter = int (readBigEndian (bytes, 12, 2));
    // Everything after divides by the division; a time-code division is not ticks per quarter.
    if ((fileFormat != 0 && fileFormat != 1) || ticksPerQuarter == 0 || (ticksPerQuarter & 0x8000) != 0)
        return notMidi;
    try
    {
        // The count comes from the file, so a failed allocation is reported as a result instead of
        // thrown.
        tracks.assign (size_t (trackCount), Track {});
    }
    catch (const std::bad_alloc&)
    {
        return noMemory;
    }
    const MTrk trackChunk;
    size_t offset = 14;
    for (auto& track : tracks)
    {
        // Each track must be a chunk starting right after the previous one; the offset moves past
        // its 8-byte header and payload.
        const int64_t length = trackChunk.payloadLength (bytes, offset);
        if (length < 0)
            return notMidi;
        track.start = offset;
        track.length = uint32_t (length);
        offset += 8 + track.length;
    }
    // Any bytes left after the last declared track reject the file.
    return offset == bytes.size() ? headerOk : notMidi;
}

bool MidiReader::parseTracks()
{
    for (int i = 0; i < int (tracks.size()); ++i)
        parseTrack (i);
    // parseTrack keeps the first usable signature across all tracks in order; with none, 4/4 is
    // assumed.
    if (timeNumerator < 0)
        timeNumerator = timeDenominator = 4;
    return true;
}

void MidiReader::parseTrack (int index)
{
    Track& track = tracks[size_t (index)];
    track.events.clear();
    // An event takes at least two bytes; a quarter of the chunk is a fair first size.
    track.events.reserve (track.length / 4);
    // Events start after the 8-byte chunk header; every read stays before end, and a malformed
    // event stops the track while keeping the events read before it.
    size_t pos = track.start + 8;
    const size_t end = pos + track.length;
    const auto readNumber = [&] (uint64_t& value) {
        // A number longer than four bytes, or one running past end, fails the read.
        const int64_t next = readVarLen (bytes.data(), end, int64_t (pos), value, maxNumberBytes);
        if (next < 0)
            return false;
        pos = size_t (next);
        return true;
    };

    int64_t tick = 0;
    uint8_t running = 0;
    while (pos < end)
    {
        uint64_t delta;
        if (!readNumber (delta))
            break;
        tick += delta;
        // Ticks beyond int32 range stop the track, since events store 32-bit ticks.
        if (tick > std::numeric_limits<int32_t>::max() || pos >= end)
            break;
        uint8_t status = bytes[pos];
        // A status byte is consumed and becomes the running status; a data byte reuses the last
        // status.
        if ((status & 0x80) != 0)
            running = bytes[pos++];
        else if (running == 0)
            break; // the first event has no status
        else
            status = running;

        MidiFileEvent e { index, int32_t (tick), status, 0, 0, uint32_t (pos), 0 };
        const int kind = status & 0xF0;
        // Program change and channel pressure carry one data byte; the first program change per
        // channel is remembered.
        if (kind == 0xC0 || kind == 0xD0)
        {
            if (pos >= end)
                break;
            e.data1 = bytes[pos++];
            e.dataLength = 1;
            if (kind == 0xC0 && programs[status & 0x0F] == 0xFF)
                programs[status & 0x0F] = e.data1;
        }
        else if (status >= 0xF0)
        {
            // Meta events have a type before their length; system-exclusive and
            // the rest have only the length, and exactly that many bytes follow.
            if (status == metaStatus)
            {
                if (pos >= end)
                    break;
                e.data1 = bytes[pos++];
            }
            uint64_t length;
            if (!readNumber (length) || length > end - pos)
                break;
            e.dataOffset = uint32_t (pos);
            e.dataLength = uint32_t (length);
            // For system-exclusive events data1 and data2 are the first two payload bytes; for
            // meta events data1 is the type and data2 the first payload byte.
            if (status != metaStatus && length > 0)
                e.data1 = bytes[pos];
            if (length > (status == metaStatus ? 0u : 1u))
                e.data2 = bytes[pos + (status == metaStatus ? 0 : 1)];
            pos += length;
            if (isMeta (e, metaTimeSignature) && length == 4 && timeNumerator < 0)
                if (const int denominator = usableDenominator (bytes[e.dataOffset], bytes[e.dataOffset + 1]))
                {
                    timeNumerator = bytes[e.dataOffset];
                    timeDenominator = denominator;
                }
            // End-of-track and marker events are dropped, not stored.
            if (isMeta (e, metaEndOfTrack) || isMeta (e, metaMarker))
                continue;
        }
        else
        {
            if (end - pos < 2)
                break;
            e.data1 = bytes[pos];
            e.data2 = bytes[pos + 1];
            e.dataLength = 2;
            pos += 2;
            // Note-offs are stored as velocity-0 note-ons, so later stages test a single status.
            if (kind == 0x80)
            {
                e.status = uint8_t (0x90 | (status & 0x0F));
                e.data2 = 0;
            }
        }
        track.events.push_back (e);
    }
}

void MidiReader::buildSequence()
{
    merged.clear();
    noteList.clear();
    noteChannels.clear();
    // Counting first lets merged and noteList be reserved once.
    size_t total = 0, noteOns = 0;
    for (const auto& track : tracks)
    {
        total += track.events.size();
        for (const auto& e : track.events)
            noteOns += (e.status & 0xF0) == 0x90 && e.data2 > 0 ? 1 : 0;
    }
    merged.reserve (total);
    noteList.reserve (noteOns);

    // The next event of every track in a heap: the earliest tick first, at the
    // same tick an event whose second data byte is 0 (a note-off) first, then
    // the lowest track.
    struct Head
    {
        int32_t tick;
        int nonZero;
        int track;
        size_t index;
    };
    // Inverted comparisons turn the standard max-heap into a min-heap; a note released and struck
    // again at one tick closes the old copy before the new one opens.
    const auto later = [] (const Head& a, const Head& b) {
        if (a.tick != b.tick)
            return a.tick > b.tick;
        if (a.nonZero != b.nonZero)
            return a.nonZero > b.nonZero;
        return a.track > b.track;
    };
    std::vector<Head> heads;
    const auto push = [&] (int track, size_t index) {
        const auto& events = tracks[size_t (track)].events;
        if (index < events.size())
        {
            heads.push_back ({ events[index].tick, events[index].data2 != 0 ? 1 : 0, track, index });
            std::push_heap (heads.begin(), heads.end(), later);
        }
    };
    // Each pop pushes the same track's next event, so the heap holds at most one event per track.
    for (int i = 0; i < int (tracks.size()); ++i)
        push (i, 0);

    // Open notes per channel and note number, the latest on top, so that a
    // note-off closes the latest open copy of its own channel.
    std::vector<int> openTop (16 * 256, -1);
    // openTop holds the noteList index of the latest open note per key, -1 for none, and
    // openBelow[i] the one open beneath note i; e.g. two note-ons of 60 on one channel give
    // indices 0 and 1 with top 1, and the first note-off closes 1 and restores top 0.
    std::vector<int> openBelow;
    openBelow.reserve (noteOns);
    while (!heads.empty())
    {
        std::pop_heap (heads.begin(), heads.end(), later);
        const Head head = heads.back();
        heads.pop_back();
        const MidiFileEvent& e = tracks[size_t (head.track)].events[head.index];
        merged.push_back (e);
        push (head.track, head.index + 1);

        if ((e.status & 0xF0) != 0x90)
            continue;
        const int channel = e.status & 0x0F;
        // data1 is a byte, so 256 slots per channel cover any value.
        int& top = openTop[size_t (channel * 256 + e.data1)];
        if (e.data2 > 0)
        {
            // Until its note-off a note keeps end and length at -1; a note never closed keeps
            // them.
            noteList.push_back ({ e.tick, -1, -1, e.track, channel, 0.0, -1.0, -1.0, e.data1, e.data2 });
            openBelow.push_back (top);
            top = int (noteList.size()) - 1;
            noteChannels.insert (channel);
        }
        else if (top >= 0)
        {
            auto& note = noteList[size_t (top)];
            note.endTick = e.tick;
            note.lengthTicks = e.tick - note.startTick;
            top = openBelow[size_t (top)];
        }
    }

    // Bars must exist before seconds, since tickToSeconds reads the bar map.
    buildBarMap();
    for (auto& note : noteList)
    {
        note.startSeconds = tickToSeconds (note.startTick);
        if (note.endTick >= 0)
        {
            note.endSeconds = tickToSeconds (note.endTick);
            note.lengthSeconds = note.endSeconds - note.startSeconds;
        }
    }
    parsed = true;
    resetPlayback();
}

void MidiReader::buildBarMap()
{
    bars.clear();
    // Until a time signature, bars are 4/4: four quarters of ticks.
    int32_t barLength = ticksPerQuarter * 4;
    bars.push_back ({ 0.0, 0, barLength, 1, 4, 4 });

    // Every tempo span so far: a shorter signature can place the next bar line
    // before the latest tempo change, and that line is timed by the span it is in.
    struct TempoSpan
    {
        int64_t tick;
        double seconds;
        int tempo;
    };
    std::vector<TempoSpan> spans { { 0, 0.0, defaultTempo } };
    bool tempoSeen = false;
    // Seconds at a tick come from the last span starting at or before it; e.g. at 480 ticks per
    // quarter and the default tempo, tick 1920 is 1920 × 500000 / 1000000 / 480 = 2.0 s past its
    // span.
    const auto secondsAt = [&] (int64_t tick) {
        auto span = std::upper_bound (spans.begin(), spans.end(), tick,
                                      [] (int64_t t, const TempoSpan& s) { return t < s.tick; });
        const auto& s = *std::prev (span);
        return s.seconds + double (tick - s.tick) * s.tempo / 1000000.0 / ticksPerQuarter;
    };
    // The next bar line; false once the map is full or the tick would not fit.
    const auto appendBar = [&] {
        const auto& last = bars.back();
        const int64_t tick = int64_t (last.tick) + barLength;
        // maxBars caps the map, so a very long file stops adding bars at the cap.
        if (int (bars.size()) >= maxBars || tick > std::numeric_limits<int32_t>::max())
            return false;
        bars.push_back ({ secondsAt (tick), int32_t (tick), barLength, uint16_t (last.bar + 1), last.numerator,
                          last.denominator });
        return true;
    };
    const auto advanceTo = [&] (int32_t tick) {
        while (int64_t (tick) - bars.back().tick >= barLength)
            if (!appendBar())
                return;
    };

    for (const auto& e : merged)
    {
        // Bar lines up to the event are placed first, so a signature edits the bar the event falls
        // in and a tempo change never retimes lines already placed.
        advanceTo (e.tick);
        if (isMeta (e, metaTempo) && e.dataLength >= 3)
        {
            const int tempo = int (readBigEndian (bytes, e.dataOffset, 3));
            // Of two tempo events at one tick, the later replaces the earlier.
            if (spans.back().tick == e.tick)
                spans.back().tempo = tempo;
            else
                spans.push_back ({ e.tick, secondsAt (e.tick), tempo });
            // firstTempoFound keeps the file's first tempo event.
            if (!tempoSeen)
                firstTempoFound = tempo;
            tempoSeen = true;
        }
        else if (isMeta (e, metaTimeSignature) && e.dataLength == 4)
        {
            const uint8_t* data = eventData (e);
            if (const int denominator = usableDenominator (data[0], data[1]))
            {
                // Never 0, so the bar lines always move on.
                barLength = std::max (1, ticksPerQuarter * data[0] * 4 / denominator);
                // The signature rewrites the current bar's meter and length; e.g. 480 ticks per
                // quarter in 3/4 gives 480 × 3 × 4 / 4 = 1440 ticks, and 6/8 also gives 1440.
                auto& last = bars.back();
                last.numerator = data[0];
                last.denominator = uint8_t (denominator);
                last.length = barLength;
            }
        }
    }
    if (!merged.empty())
    {
        const int32_t lastTick = merged.back().tick;
        advanceTo (lastTick);
        // A closing bar line goes past the last event unless it already falls on one; this last
        // entry is the end that totalTicks, totalSeconds and barCount read.
        if (bars.back().tick != lastTick)
            appendBar();
    }
}

// --- Time conversions --------------------------------------------------------

double MidiReader::tickToSeconds (int32_t tick) const
{
    if (tick < 0)
        return -1.0;
    // Without a bar map 1.0 is returned; past the end, one second more than the end.
    if (bars.empty())
        return 1.0;
    if (tick > bars.back().tick)
        return bars.back().seconds + 1.0;
    // Seconds are exact at bar lines and linear between them, so a tempo change inside a bar shows
    // only in the bar's end time.
    const auto after = std::lower_bound (bars.begin(), bars.end(), tick,
                                         [] (const MidiBarEntry& b, int32_t t) { return b.tick < t; });
    if (after->tick == tick || after == bars.begin())
        return after->seconds;
    const auto before = after - 1;
    return before->seconds
           + (after->seconds - before->seconds) * double (tick - before->tick) / double (after->tick - before->tick);
}

int32_t MidiReader::secondsToTick (double seconds) const
{
    // Negative values and NaN both fail this test and give 0.
    if (!(seconds >= 0.0))
        return 0;
    if (bars.empty())
        return 1;
    const auto& last = bars.back();
    if (seconds > last.seconds)
        return last.tick + (last.tick < std::numeric_limits<int32_t>::max() ? 1 : 0);
    if (last.seconds <= 0.0)
        return 0;
    // Within range the tick is proportional to the file's average rate, not to the bar map; e.g.
    // half the total seconds gives half the last tick.
    return int32_t (double (last.tick) * seconds / last.seconds);
}

int MidiReader::secondsToBar (double seconds) const
{
    // The bar of the last entry starting at or before the time; 1 before the first.
    const auto after = std::upper_bound (bars.begin(), bars.end(), seconds,
                                         [] (double s, const MidiBarEntry& b) { return s < b.seconds; });
    return after == bars.begin() ? 1 : (after - 1)->bar;
}

int MidiReader::tickToBar (int32_t tick) const
{
    const auto after = std::upper_bound (bars.begin(), bars.end(), tick,
                                         [] (int32_t t, const MidiBarEntry& b) { return t < b.tick; });
    return after == bars.begin() ? 1 : (after - 1)->bar;
}

// The last entry is the end marker, so entries for bars 1..5 mean 4 bars.
int MidiReader::barCount() const { return bars.empty() ? 0 : bars.back().bar - 1; }

int32_t MidiReader::totalTicks() const { return bars.empty() ? 0 : bars.back().tick; }

double MidiReader::totalSeconds() const { return bars.empty() ? 0.0 : bars.back().seconds; }

double MidiReader::averageTempo() const
{
    if (bars.empty() || bars.back().tick <= 0)
        return 120.0;
    // Seconds per quarter over the whole map: e.g. 1920 ticks at 480 per quarter over 2.0 s is 0.5
    // s per quarter, 120 bpm; a non-finite or non-positive result falls back to 120.
    const double bpm = 60.0 / (ticksPerQuarter * bars.back().seconds / bars.back().tick);
    return std::isfinite (bpm) && bpm > 0.0 ? bpm : 120.0;
}

// --- Playback ----------------------------------------------------------------

void MidiReader::addHandler (MidiPlayHandler* handler)
{
    // Null and duplicates are ignored.
    if (handler != nullptr && std::find (handlers.begin(), handlers.end(), handler) == handlers.end())
        handlers.push_back (handler);
}

void MidiReader::removeHandler (MidiPlayHandler* handler)
{
    handlers.erase (std::remove (handlers.begin(), handlers.end(), handler), handlers.end());
}

void MidiReader::setBeatListener (MidiBeatListener* listener, bool on)
{
    beatListener = listener;
    beatListenerOn = on && listener != nullptr;
}

void MidiReader::allNotesOff()
{
    // Controller 123 on every channel, to each handler, with tick and track 0.
    for (int channel = 0; channel < 16; ++channel)
        for (size_t i = 0; i < handlers.size(); ++i)
            handlers[i]->handleEvent (0xB0 + channel, 123, 0, 0, 0);
}

void MidiReader::rewind()
{
    allNotesOff();
    resetPlayback();
}

void MidiReader::resetPlayback()
{
    // Playback restarts at the first merged event, at the default tempo, with no beat seen.
    cursor = 0;
    playTick = 0;
    playTempo = defaultTempo;
    secondsAtTempoChange = 0.0;
    tickAtTempoChange = 0;
    lastBeatIndex = -1;
    lastBeatResult = 0;
}

int MidiReader::beatResult (int32_t tick)
{
    // Gives 2 when the tick enters a bar's first beat, 1 for a later beat, and 0 when the beat is
    // unchanged or lies outside the music; the listener hears only changes to 2 or 1.
    int result = 0;
    const size_t entry = size_t (tickToBar (tick) - 1);
    // Nothing before the music, nor in the bar that marks its end or later.
    if (tick >= 0 && entry + 1 < bars.size())
    {
        const auto& bar = bars[entry];
        // A beat is the signature's note value; e.g. 480 ticks per quarter gives 480 in 4/4 and
        // 240 in 6/8.
        const int32_t beatLength = std::max (1, ticksPerQuarter * 4 / std::max<int> (bar.denominator, 1));
        const int index = (tick - bar.tick) / beatLength;
        if (index != lastBeatIndex)
        {
            lastBeatIndex = index;
            result = tick - bar.tick < beatLength ? 2 : 1;
        }
    }
    if (result != lastBeatResult)
    {
        lastBeatResult = result;
        if (beatListenerOn && result == 2)
            beatListener->barStarted();
        else if (beatListenerOn && result == 1)
            beatListener->beatStarted();
    }
    return result;
}

bool MidiReader::playUpTo (int32_t tick)
{
    // Handlers first get a status-0 call carrying the target tick, before any event.
    for (size_t i = 0; i < handlers.size(); ++i)
        handlers[i]->handleEvent (0, 0, 0, tick, 0);
    beatResult (tick);
    playTick = tick;
    // The cursor only moves forward, so each event at or before the tick goes out once; only note
    // events reach handlers.
    while (cursor < merged.size() && merged[cursor].tick <= tick)
    {
        const auto& e = merged[cursor];
        if ((e.status & 0xF0) == 0x90)
            for (size_t i = 0; i < handlers.size(); ++i)
                handlers[i]->handleEvent (e.status, e.data1, e.data2, e.tick, e.track);
        else if (isMeta (e, metaTempo) && e.dataLength >= 3)
        {
            // The seconds up to this change are counted at the old tempo; e.g. 960 ticks at 500000
            // µs and 480 per quarter add 1.0 s.
            secondsAtTempoChange += double (e.tick - tickAtTempoChange) * playTempo / 1000000.0 / ticksPerQuarter;
            tickAtTempoChange = e.tick;
            playTempo = int (readBigEndian (bytes, e.dataOffset, 3));
        }
        ++cursor;
    }
    // Events still ahead return false; reaching the end releases all notes and returns true.
    if (cursor < merged.size())
        return false;
    allNotesOff();
    return true;
}
