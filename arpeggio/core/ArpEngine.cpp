/*
 * Runs an arpeggio tick by tick and returns each tick's events in a fixed output array ended by
 * 0xFFFF entries, where velocity 0 means note-off. Keys pushed into a ring are applied at the
 * start of tick, which then rebuilds a played-order table and a pitch-sorted table of held notes.
 * A swing-aware clock (pairBase, pairSlot, swingPhase, set by reschedule) decides when a step
 * falls due. A due step advances pattern and octave, generates notes by arpeggio type, splits them
 * into ratchet parts and schedules them as pool nodes, kept in order by end time and chained per
 * note number.
 */
#include "arpeggio/core/ArpEngine.h"

#include <algorithm>
#include <ctime>

namespace
{
class SystemTimeSource : public ArpTimeSource
{
public:
    uint32_t wholeSeconds() override { return static_cast<uint32_t> (std::time (nullptr)); }
};

// An arpeggio that was never given data plays nothing; its setters change nothing.
const ArpParameters& noParameters()
{
    static const ArpParameters none = [] {
        // Value-initialized first, since setDefaults keeps bit 7 of flags.
        ArpParameters p{};
        p.setDefaults();
        return p;
    }();
    return none;
}

int32_t ticksForRate (int code)
{
    // Lengths at 192 ticks a quarter, whole down to sixty-fourth; code / 7 picks plain, triplet
    // (two thirds) or dotted (half again). Code 9 gives 192 * 2 / 3 = 128, code 16 gives 192 / 2 *
    // 3 = 288; a quotient of 3 or more plays plain.
    static constexpr int32_t base[] = { 768, 384, 192, 96, 48, 24, 12 };
    const int32_t length = base[code % 7];
    switch (code / 7)
    {
        case 1: return (2 * length) / 3;
        case 2: return (length / 2) * 3;
        default: return length;
    }
}

// Shortest part a note gets: splitStep lowers the ratchet count to keep parts at least this long,
// and ends are set at least this far past the start.
constexpr int minimumNoteTicks = 8;
} // namespace

ArpTimeSource& ArpTimeSource::system()
{
    static SystemTimeSource source;
    return source;
}

// Works on a copy of the state and returns it. With range 3, Up gives 0, 1, 2, 0; Down gives 0,
// -1, -2, 0; UpDown bounces without repeating an end, 0, 1, 2, 1, 0, 1; Alt1 plays each end twice,
// 0, 1, 2, 2, 1, 0, 0, with direction 2 marking the way down, which resolveNotePosition uses to
// run the pattern backward.
ArpOctaveState nextOctave (int octaveMode, int range, int patternLength, ArpOctaveState state)
{
    int& o = state.octave;
    int& direction = state.direction;
    switch (octaveMode)
    {
        case octaveUp:
            direction = 0;
            if (++o >= range)
                o = 0;
            break;
        case octaveDown:
            direction = 1;
            if (--o <= -range)
                o = 0;
            break;
        case octaveUpDown:
            if (direction == 0)
            {
                if (++o >= range)
                {
                    direction = 1;
                    o = range - 2;
                }
            }
            else if (--o < 0)
            {
                direction = 0;
                o = 1;
            }
            break;
        case octaveAlt1:
        case octaveAlt2:
        {
            // Alt_2 with a one-note pattern turns without playing the end octave twice.
            const bool skipTurn = octaveMode == octaveAlt2 && patternLength == 1;
            if (direction == 0)
            {
                if (++o >= range)
                {
                    direction = 2;
                    o = skipTurn ? range - 2 : range - 1;
                }
            }
            else if (--o < 0)
            {
                direction = 0;
                o = skipTurn ? 1 : 0;
            }
            break;
        }
        case octaveParalled:
            // octaveParalled plays every octave within one step in generateNotes, so the state
            // stays at its start.
            return {};
        default:
            break;
    }
    // A single octave always stays at 0; this also catches the range - 2 of -1 that UpDown sets
    // when range is 1.
    if (range <= 1)
        o = 0;
    return state;
}

// Cumulative shares out of a 15-bit draw 0..32767: countFor picks counts[i] for the first sums[i]
// above the draw. d = 2 * probability squared is the total given out. Ratchet below 32 gives only
// doubles, d * ratchet / 64; 32..63 fixes doubles at half of d and grows quadruples; 64 and up
// grows eights and splits the rest between doubles and quadruples. Probability 100, ratchet 16: d
// = 20000, c2 = 5000, so about 15 percent of steps play twice.
ArpRatchetShares::ArpRatchetShares (const ArpParameters& parameters)
{
    const int p = parameters.ratchetProbability;
    const int ratchet = parameters.ratchet;
    const int d = 2 * p * p;
    int c2 = 0, c4 = 0, c8 = 0;
    if (ratchet < 32)
        c2 = (d * ratchet) >> 6;
    else if (ratchet < 64)
    {
        c2 = p * p;
        c4 = (ratchet - 32) * d / 64;
    }
    else
    {
        c8 = ((ratchet - 64) * d) / 192;
        c4 = c2 = (d - c8) / 2;
    }
    // With Triple each share gives half to its triplet partner.
    int shares[6] = { c2, 0, c4, 0, c8, 0 };
    if (parameters.ratchetTriple != 0)
        for (int i = 0; i < 6; i += 2)
        {
            // The partner takes the odd unit: a share of 5001 splits into 2500 for the plain count
            // and 2501 for its triplet.
            shares[i + 1] = shares[i] - shares[i] / 2;
            shares[i] /= 2;
        }
    uint32_t sum = 0;
    // Running totals, so the six ranges lie one after another and sums never falls.
    for (size_t i = 0; i < 6; ++i)
        sums[i] = sum += uint32_t (shares[i]);
}

int ArpRatchetShares::countFor (uint32_t r) const
{
    // Same order as the shares: each plain count before its triplet partner, 2 and 3, 4 and 6, 8
    // and 12. A draw at or above the last sum means no ratchet.
    static constexpr int counts[6] = { 2, 3, 4, 6, 8, 12 };
    for (size_t i = 0; i < 6; ++i)
        if (sums[i] > r)
            return counts[i];
    return 1;
}

ArpRatchetSplit splitStep (int count, int baseLength)
{
    // Fewer parts when they would be shorter than minimumNoteTicks: 48 ticks asked to play 12
    // times plays 6 parts of 8, and a length under 16 plays once, whole.
    if (baseLength < count * minimumNoteTicks)
        count = std::max (1, baseLength / minimumNoteTicks);
    return { count, baseLength / count };
}

// --- Construction and data ---------------------------------------------------

ArpEngine::ArpEngine (ArpTimeSource& timeSource) : time (timeSource)
{
    // Room for a busy schedule, written once so that the first steps find
    // their memory in place.
    const auto prepare = [] (auto& v, size_t size) {
        // resize forces the capacity, clear empties the vector and keeps that capacity.
        v.resize (size);
        v.clear();
    };
    latched.keys.reserve (128);
    pressed.keys.reserve (128);
    prepare (pool, 2048);
    // As many free slots as the pool can hold nodes, so the push_back in freeNode finds room.
    prepare (freeNodes, pool.capacity());
    prepare (order, 2048);
    prepare (merged, 2048);
    // Each generated note can make up to 12 ratchet parts, and every part passes through batch.
    prepare (batch, outputSize * 12);
    prepare (batchScratch, batch.capacity());
    chainHead.fill (noNode);
    // 0xFF / 0xFFFF marks an unused table entry; the output starts filled with its 0xFFFF
    // terminator.
    const TableEntry empty { 0xFF, 0xFFFF };
    playedTable.fill (empty);
    sortedTable.fill (empty);
    output.fill ({ 0xFFFF, 0xFFFF });
}

ArpEngine::~ArpEngine() = default;

void ArpEngine::setData (std::unique_ptr<ArpData> newData)
{
    arp = std::move (newData);
    // The stored rate is applied at once, so the step length follows the new data.
    if (arp != nullptr)
        setRate (arp->parameters.rate);
}

void ArpEngine::setRate (int code)
{
    if (arp == nullptr)
        return;
    arp->parameters.rate = static_cast<uint8_t> (code);
    setStepTicks (ticksForRate (arp->parameters.rate));
}

const ArpParameters& ArpEngine::params() const
{
    return arp != nullptr ? arp->parameters : noParameters();
}

// --- Keys --------------------------------------------------------------------

void ArpEngine::pushKey (int note, int velocity)
{
    if (note < 0 || note > 127)
        return;
    const int next = (ringWrite + 1) % ringSize;
    if (next == ringRead)
        return; // full: a key more would make the ring read as empty
    // Velocity is clamped to 0..127; applyKey reads 0 as a release.
    ring[size_t (ringWrite)] = { uint16_t (note), uint16_t (std::clamp (velocity, 0, 127)) };
    ringWrite = next;
}

bool ArpEngine::isKeyHeld (int note) const
{
    return note >= 0 && note < 128 && pressed.contains (note);
}

void ArpEngine::KeyList::append (int note, int velocity)
{
    keys.push_back ({ uint16_t (note), uint16_t (velocity) });
    ++copies[size_t (note)];
}

void ArpEngine::KeyList::remove (int note)
{
    // Drops every entry of the note, so a note listed twice leaves in one call.
    if (!contains (note))
        return;
    keys.erase (std::remove_if (keys.begin(), keys.end(), [note] (const KeyEntry& k) { return k.note == note; }),
                keys.end());
    copies[size_t (note)] = 0;
}

void ArpEngine::KeyList::clear()
{
    keys.clear();
    copies.fill (0);
}

void ArpEngine::applyKey (int note, int velocity)
{
    const auto& p = params();
    const bool press = velocity > 0;
    // A press with no key down starts a new chord: both lists restart, so with latch on the new
    // chord replaces the latched one.
    if (press && pressedCount == 0)
    {
        const bool tablesWereEmpty = heldCount == 0;
        latched.clear();
        pressed.clear();
        // A latched pattern keeps its clock when a new chord replaces it.
        if (!p.latch() || tablesWereEmpty)
        {
            // swingPhase 1 makes the new chord's first step a long one, since advanceStep flips it
            // to 0.
            swingPhase = 1;
            anchor = now;
            reschedule();
        }
        if (!p.keySync())
        {
            // Without key sync the positions go to -1, so the next step plays position 0; Down
            // starts with direction 1.
            stepCounter = patternPosition = notePosition = -1;
            octave = { 0, p.octaveMode == octaveDown ? 1 : 0 };
        }
    }
    // A released key leaves the latched list only with latch off; outside synth mode a key pressed
    // again moves to the end of it.
    if (!p.latch() || (!p.isSynth() && press))
        latched.remove (note);
    pressed.remove (note);
    if (press)
    {
        // Only the first 128 latched notes are ever played.
        if (latched.keys.size() < 128)
            latched.append (note, velocity);
        pressed.append (note, velocity);
    }
    pressedCount = int (pressed.keys.size());
    // The tables are rebuilt once the ring is empty; until then only their size counts.
    heldCount = int (std::min<size_t> (latched.keys.size(), 128));
}

void ArpEngine::rebuildTables()
{
    const TableEntry empty { 0xFF, 0xFFFF };
    heldCount = int (std::min<size_t> (latched.keys.size(), 128));
    std::array<uint8_t, 128> counts{};
    std::array<uint16_t, 128> lastValue{};
    // playedTable keeps latched order; sortedTable lists the same keys by rising note, each copy
    // of a note carrying the last velocity listed for it. Keys 64, 60, 67 give played 64, 60, 67
    // and sorted 60, 64, 67. The value holds the velocity alone, which generateAt reads as channel
    // 0.
    for (int i = 0; i < heldCount; ++i)
    {
        const auto& key = latched.keys[size_t (i)];
        playedTable[size_t (i)] = { uint8_t (key.note), key.velocity };
        ++counts[key.note];
        lastValue[key.note] = key.velocity;
    }
    int at = 0;
    for (int note = 0; note < 128; ++note)
        for (int c = 0; c < counts[size_t (note)]; ++c)
            sortedTable[size_t (at++)] = { uint8_t (note), lastValue[size_t (note)] };
    // Entries past heldCount are marked empty.
    for (int i = heldCount; i < 128; ++i)
        playedTable[size_t (i)] = sortedTable[size_t (i)] = empty;
}

// --- Clock -------------------------------------------------------------------

int ArpEngine::patternLength() const
{
    if (arp == nullptr)
        return 0;
    const int n = heldCount;
    // Steps in one pass: with 3 held notes Alt1 is 6 (0, 1, 2, 2, 1, 0) and Alt2 is 4 (0, 1, 2,
    // 1), folded back by resolveNotePosition; Step and Phrase use stepCount.
    switch (arp->parameters.type)
    {
        case arpUp:
        case arpDown:
        case arpAsPlayed:
        case arpRandom: return n;
        case arpAlt1: return 2 * n;
        case arpAlt2: return n <= 1 ? n : 2 * n - 2;
        case arpStep:
        case arpPhrase: return arp->parameters.usedStepCount();
        default: return 1;
    }
}

int32_t ArpEngine::swingOffset() const
{
    // Swing outside 50..75 would make the short step negative.
    const int swing = std::clamp<int> (params().swing, 50, 75);
    // Swing 60 on a 192-tick step gives (10 * 192 * 2) / 100 = 38: a long step of 230 and a short
    // one of 154, a pair of 384.
    return ((swing - 50) * stepLength * 2) / 100;
}

int32_t ArpEngine::lengthOf (int phase) const
{
    // Phase 0 is the long step of a pair, phase 1 the short one.
    return phase == 0 ? stepLength + swingOffset() : stepLength - swingOffset();
}

int32_t ArpEngine::nextStepTime() const
{
    // pairSlot is the number of steps played since pairBase, less one: -1 puts the next step at
    // pairBase, slot 0 adds the length of the step just played, slot 1 a whole pair, slot 2 a pair
    // and one more step. swingPhase already holds the phase of the last step played.
    if (now < pairBase || pairSlot == -1)
        return pairBase;
    int64_t t = int64_t (pairBase) + lengthOf (swingPhase) + int64_t (pairSlot / 2) * 2 * stepLength;
    if (pairSlot % 2 == 1)
        t += lengthOf (1 - swingPhase);
    return int32_t (t);
}

template <typename Change> void ArpEngine::changeTimedNotes (Change change)
{
    // Applies change to each started note with a set end; a timed note not yet started, such as a
    // later ratchet part, is dropped instead. Held notes are left alone.
    for (size_t i = orderHead; i < order.size(); ++i)
    {
        const int node = order[i];
        auto& n = pool[size_t (node)];
        if (!n.live || n.end == noEnd)
            continue;
        if (n.started)
            change (n);
        else
        {
            unchain (node);
            n.live = false;
        }
    }
}

void ArpEngine::reschedule()
{
    const int64_t s = stepLength;
    const int64_t g = swingOffset();
    const bool straight = std::clamp<int> (params().swing, 50, 75) == 50;
    const int64_t period = straight ? s : 2 * s;
    // The grid point at or below now, counted from the anchor.
    int64_t c = anchor;
    // Anchor 500, now 300, period 192: c moves back two periods to 116, and base is then 116.
    if (c > now)
        c -= ((c - now + period - 1) / period) * period;
    const int64_t base = c + ((now - c) - (now - c) % period);
    int64_t next;
    if (straight)
    {
        // Straight, the next step lies a full period after base, so strictly after now.
        next = base + period;
        pairBase = int32_t (next);
        pairSlot = -1;
    }
    else
    {
        pairBase = int32_t (base);
        // Two ways to lay the pair at base: long step first puts its second step at t1 = base + s
        // + g, short first puts it at t0 = base + s - g. A candidate already passed moves on to
        // the next pair start, base + 2s, and a or b records that.
        int64_t t1 = base + s + g;
        const int a = t1 <= now ? 1 : 0;
        if (a != 0)
            t1 += s - g;
        int64_t t0 = base + s - g;
        const int b = t0 <= now ? 1 : 0;
        if (b != 0)
            t0 += s + g;
        // The next step has phase 1 - swingPhase, so a candidate fits when it continues the long
        // and short alternation. The earlier fitting one wins, and pairSlot is set so that
        // nextStepTime gives the same time.
        const bool aFits = a == swingPhase;
        const bool bFits = (1 - b) == swingPhase;
        if (aFits && bFits)
        {
            pairSlot = t1 <= t0 ? a : b;
            next = t1 <= t0 ? t1 : t0;
        }
        else if (aFits)
        {
            pairSlot = a;
            next = t1;
        }
        else if (bFits)
        {
            pairSlot = b;
            next = t0;
        }
        else
        {
            // Neither fits: the next step waits for the following pair start.
            pairSlot = -1;
            next = base + period;
            pairBase = int32_t (next);
        }
    }
    // Sounding notes end by the new step.
    changeTimedNotes ([next] (ScheduledNote& n) {
        // Capping ends at one value keeps them in rising order, so order needs no resort.
        if (int64_t (n.end) > next)
            n.end = uint32_t (next);
    });
}

void ArpEngine::setStepTicks (int32_t newLength)
{
    const int32_t old = stepLength;
    // Sounding notes keep their share of the step: a gate of 96 at 192 ticks becomes 48 at 96.
    // Ends measured from different starts can change places, hence the resort.
    changeTimedNotes ([newLength, old] (ScheduledNote& n) {
        n.gateLength = int32_t ((int64_t (newLength) * n.gateLength) / old);
        n.end = uint32_t (int64_t (n.start) + std::max (n.gateLength, minimumNoteTicks));
    });
    stepLength = newLength;
    resortByEnd();
    reschedule();
}

void ArpEngine::restartClock()
{
    // Empties this tick's output and counts time from 0; reschedule then finds the next step from
    // the kept anchor.
    clearOutput();
    now = 0;
    reschedule();
}

// --- Setters -----------------------------------------------------------------

void ArpEngine::clampOctave()
{
    // Brings the current octave back into what mode and range allow: Up 0..range-1, Down
    // -(range-1)..0, octaveParalled its start state; other modes start over when outside
    // 0..range-1.
    const auto& p = params();
    const int range = p.octaveCount();
    int& o = octave.octave;
    switch (p.octaveMode)
    {
        case octaveUp:
            octave.direction = 0;
            if (o >= range || o < 0)
                o = 0;
            break;
        case octaveDown:
            octave.direction = 1;
            if (o <= -range || o > 0)
                o = 0;
            break;
        case octaveParalled:
            octave = {};
            break;
        default:
            if (o >= range || o < 0)
                octave = {};
            break;
    }
}

void ArpEngine::setType (int type)
{
    if (arp == nullptr)
        return;
    auto& p = arp->parameters;
    // Only a real change of type checks the octave mode: Alt modes fall back to Up for types that
    // do not allow them.
    if (p.type != type)
    {
        p.type = static_cast<uint8_t> (type);
        if ((p.octaveMode == octaveAlt1 || p.octaveMode == octaveAlt2) && !allowsAltOctaves())
            p.octaveMode = octaveUp;
        clampOctave();
    }
    // Random reseeds from the seconds on every call, even with the type unchanged.
    if (type == arpRandom)
        randomState = time.wholeSeconds();
}

void ArpEngine::setLatch (bool on)
{
    if (arp == nullptr || arp->parameters.latch() == on)
        return;
    arp->parameters.setLatch (on);
    if (!on)
    {
        // Latch off keeps only the keys still pressed.
        latched = pressed;
        rebuildTables();
    }
}

void ArpEngine::setOctaveMode (int mode)
{
    if (arp == nullptr)
        return;
    arp->parameters.octaveMode = static_cast<uint8_t> (mode);
    clampOctave();
}

void ArpEngine::setOctaveRange (int range)
{
    if (arp == nullptr)
        return;
    arp->parameters.octaveRange = static_cast<int8_t> (range);
    clampOctave();
}

void ArpEngine::setSwing (int percent)
{
    if (arp == nullptr)
        return;
    arp->parameters.swing = static_cast<uint8_t> (percent);
    reschedule();
}

void ArpEngine::setGate (int percent) { store (&ArpParameters::gate, percent); }

void ArpEngine::setVelocityMode (int mode) { store (&ArpParameters::velocityMode, mode); }

void ArpEngine::setFixedVelocity (int velocity) { store (&ArpParameters::fixedVelocity, velocity); }

void ArpEngine::setVelocityMin (int velocity) { store (&ArpParameters::velocityMin, velocity); }

void ArpEngine::setVelocityMax (int velocity) { store (&ArpParameters::velocityMax, velocity); }

void ArpEngine::setStepCount (int count) { store (&ArpParameters::stepCount, count); }

void ArpEngine::setCycleLength (int steps) { store (&ArpParameters::length, steps); }

void ArpEngine::setSort (int sort)
{
    if (arp != nullptr)
        arp->parameters.setSort (sort);
}

void ArpEngine::setKeySync (bool on)
{
    if (arp != nullptr)
        arp->parameters.setKeySync (on);
}

void ArpEngine::setKeySound (bool on)
{
    if (arp != nullptr)
        arp->parameters.setKeySound (on);
}

bool ArpEngine::isKeySound() const { return params().keySound(); }

bool ArpEngine::acceptsVelocity (int velocity) const
{
    const auto& p = params();
    // Only the AsKey mode filters: velocities outside min..max are refused, and other modes take
    // any.
    return !(p.velocityMode == velocityAsKey && (velocity < p.velocityMin || velocity > p.velocityMax));
}

bool ArpEngine::allowsAltOctaves() const
{
    const int type = params().type;
    return type == arpUp || type == arpDown || type == arpAsPlayed;
}

// --- Random ------------------------------------------------------------------

uint32_t ArpEngine::stepRandom()
{
    // The seconds are read once a tick: they cannot change within it in any way that matters.
    if (!secondsRead)
    {
        secondsThisTick = time.wholeSeconds();
        secondsRead = true;
    }
    // The next state mixes the seconds into state * (state + 1) and stays within 0..65536.
    randomState = (secondsThisTick + randomState * (randomState + 1)) % 65537u;
    return randomState;
}

int ArpEngine::drawRandom (int modulo)
{
    // A modulo below 1 gives 0.
    return int (stepRandom() % uint32_t (std::max (modulo, 1)));
}

int ArpEngine::drawRatchetCount (const ArpRatchetShares& shares)
{
    // The low 15 bits, 0..32767, are matched against the ratchet sums.
    return shares.countFor (stepRandom() & 0x7FFF);
}

// --- Tick --------------------------------------------------------------------

void ArpEngine::clearOutput()
{
    // Entries past the last one written still hold 0xFFFF.
    std::fill (output.begin(), output.begin() + std::min (outputCount + 1, outputSize), ArpEvent { 0xFFFF, 0xFFFF });
    outputCount = 0;
}

void ArpEngine::emit (int note, int channel, int velocity)
{
    // The second field packs channel * 256 + velocity, velocity 0 being a note-off. Callers check
    // hasRoom first, except reset.
    output[size_t (outputCount++)] = { uint16_t (note), uint16_t (channel * 256 + velocity) };
}

void ArpEngine::flushOwedOffs()
{
    // Owed offs are counted by note only, so they go out on channel 0, lowest note first.
    for (int note = 0; owedTotal > 0 && note < 128; ++note)
        while (owedOffs[size_t (note)] > 0)
        {
            if (!hasRoom())
                return;
            emit (note, 0, 0);
            --owedOffs[size_t (note)];
            --owedTotal;
        }
}

const ArpEngine::Output& ArpEngine::tick (int32_t tickCount)
{
    // Output, the seconds used by random draws and the time all belong to one tick.
    clearOutput();
    secondsRead = false;
    now = tickCount;
    if (ringRead != ringWrite)
    {
        // Every queued key is applied before the tables are rebuilt once; with no key queued the
        // rebuild is skipped.
        while (ringRead != ringWrite)
        {
            const auto key = ring[size_t (ringRead)];
            ringRead = (ringRead + 1) % ringSize;
            applyKey (key.note, key.velocity);
        }
        rebuildTables();
    }
    // Note-offs owed from an earlier tick go before anything new.
    flushOwedOffs();

    const int32_t d = nextStepTime();
    // slotAfter differs from pairSlot exactly when a step falls due at or before now.
    const int32_t slotAfter = now >= d ? pairSlot + 1 : pairSlot;

    // Due notes end first; one that finds no room ends in the next tick. A
    // part that never began (its ticks were skipped) ends without a note-off,
    // which would cut another copy of the note short.
    for (dropDeadHead(); orderHead < order.size(); dropDeadHead())
    {
        auto& n = pool[size_t (order[orderHead])];
        if (n.end > uint32_t (now))
            break;
        if (n.started)
        {
            if (!hasRoom())
                break;
            emit (n.note, n.channel, 0);
        }
        unchain (order[orderHead]);
        n.live = false;
    }

    // No step due: ratchet parts whose start has come sound now, and so do parts that found no
    // room earlier. Order runs by end, so the scan stops at the first live part not yet due.
    if (slotAfter == pairSlot)
    {
        for (size_t i = orderHead; i < order.size(); ++i)
        {
            auto& n = pool[size_t (order[i])];
            if (!n.live)
                continue;
            if (n.start > now)
                break;
            if (!n.started)
            {
                if (!hasRoom())
                    break;
                emit (n.note, n.channel, n.velocity);
                n.started = true;
            }
        }
        return output;
    }

    // A due step: advance the pattern, end held notes on a restart, move the octave, then make and
    // schedule the step's notes from step time d, which lies before now when ticks were skipped.
    const auto advance = advanceStep();
    if (advance.restarted)
    {
        // Held notes sort last.
        for (size_t i = order.size(); i > orderHead && pool[size_t (order[i - 1])].end == noEnd; --i)
            if (pool[size_t (order[i - 1])].live)
                releaseNode (order[i - 1]);
    }
    if (advance.octave)
        octave = nextOctave (params().octaveMode, params().octaveCount(), patternLength(), octave);
    resolveNotePosition();

    generateNotes();
    // swingPhase now belongs to the step being played, so baseLength is its own long or short
    // length.
    const int32_t baseLength = lengthOf (swingPhase);
    const ArpRatchetShares shares (params());
    for (int i = 0; i < generatedCount; ++i)
        playGenerated (generated[size_t (i)], d, baseLength, shares);
    // The new nodes join order only here, once the step is done.
    mergeBatch();

    pairSlot = slotAfter;
    return output;
}

ArpEngine::StepAdvance ArpEngine::advanceStep()
{
    const auto& p = params();
    StepAdvance result;
    swingPhase = 1 - swingPhase;
    ++stepCounter;
    ++patternPosition;
    const int length = patternLength();
    // No pattern: positions go back to -1 and nothing plays.
    if (length <= 0)
    {
        result.restarted = true;
        stepCounter = patternPosition = -1;
        octave.octave = 0;
    }
    else if (p.length > 0 && stepCounter >= p.length)
    {
        result.restarted = true;
        stepCounter = patternPosition = 0;
        octave = { 0, p.octaveMode == octaveDown ? 1 : 0 };
    }
    else if (patternPosition >= length)
    {
        // Alt_2 turns without repeating the note at the turn.
        const int range = p.octaveCount();
        // At a turn the pattern runs the other way and starts one step in, so the note just played
        // is not played again.
        const bool turning = p.octaveMode == octaveAlt2 && length > 1
                             && ((octave.direction == 0 && octave.octave == range - 1)
                                 || (octave.direction == 2 && octave.octave == 0));
        patternPosition = turning ? 1 : 0;
        result.restarted = true;
        result.octave = true;
    }
    return result;
}

void ArpEngine::resolveNotePosition()
{
    int p = patternPosition;
    if (p != -1)
    {
        const int length = patternLength();
        const int n = heldCount;
        const int type = params().type;
        // Alt octaves run the pattern backward on the way down, direction 2.
        if (octave.direction == 2)
            p = length - p - 1;
        // Alt1 folds 3 held notes over 6 positions into 0, 1, 2, 2, 1, 0; Alt2 over 4 positions
        // into 0, 1, 2, 1.
        if (type == arpAlt1 && p >= n)
            p = length - p - 1;
        else if (type == arpAlt2 && p >= n)
            p = length - p;
    }
    notePosition = p;
}

const ArpEngine::TableEntry* ArpEngine::heldByOrder (int index) const
{
    // Sort 0 and 4 take played order, 1 rising pitch, 3 falling pitch; any other sort gives no
    // note, and a Step or Phrase step plays nothing for it.
    switch (params().sort())
    {
        case 0:
        case 4: return &playedTable[size_t (index)];
        case 1: return &sortedTable[size_t (index)];
        case 3: return &sortedTable[size_t (heldCount - 1 - index)];
        default: return nullptr;
    }
}

void ArpEngine::addGenerated (int channel, int note, int velocity, int gateValue)
{
    // A note outside the keyboard is dropped and takes no place.
    if (note < 0 || note > 127 || generatedCount == outputSize)
        return;
    generated[size_t (generatedCount++)] = { uint8_t (channel), uint8_t (note), uint8_t (velocity), gateValue };
}

void ArpEngine::generateNotes()
{
    generatedCount = 0;
    if (arp == nullptr || notePosition < 0 || heldCount == 0)
        return;
    const auto& p = arp->parameters;
    // octaveParalled plays the position in each octave of the range at once, counted up from the
    // current octave.
    if (p.octaveMode == octaveParalled)
        for (int k = 0; k < p.octaveCount(); ++k)
            generateAt (notePosition, octave.octave + k);
    else
        generateAt (notePosition, octave.octave);
}

void ArpEngine::generateAt (int position, int octaveIndex)
{
    const auto& p = arp->parameters;
    const int n = heldCount;
    const int shift = 12 * octaveIndex;

    // Velocity of every type but Phrase.
    const auto velocityFor = [&] (int keyVelocity) {
        // Fixed always wins; Auto lets a Step entry's own velocity through unless it is 128; every
        // other mode keeps the key's.
        switch (p.velocityMode)
        {
            case velocityFixed: return int (p.fixedVelocity);
            case velocityAuto:
                if (p.type == arpStep && arp->steps[size_t (position)].velocity != arpKeyVelocity)
                    return int (arp->steps[size_t (position)].velocity);
                return keyVelocity;
            default: return keyVelocity;
        }
    };
    const auto addHeld = [&] (const TableEntry& held, int note, int gateValue) {
        // The table value holds the channel in its high byte and the velocity in its low byte.
        addGenerated (held.value >> 8, note, velocityFor (held.value & 0xFF), gateValue);
    };

    switch (p.type)
    {
        case arpUp:
        case arpAlt1:
        case arpAlt2:
            if (position < n)
                addHeld (sortedTable[size_t (position)], sortedTable[size_t (position)].note + shift, 100);
            break;
        case arpDown:
            if (position < n)
                addHeld (sortedTable[size_t (n - 1 - position)], sortedTable[size_t (n - 1 - position)].note + shift, 100);
            break;
        case arpAsPlayed:
            if (position < n)
                addHeld (playedTable[size_t (position)], playedTable[size_t (position)].note + shift, 100);
            break;
        case arpRandom:
        {
            // Random picks a played note and an octave within the range, apart from the octave
            // state.
            const auto& held = playedTable[size_t (drawRandom (n))];
            const int k = drawRandom (p.octaveCount());
            addHeld (held, held.note + 12 * k, 100);
            break;
        }
        case arpStep:
        {
            if (position >= p.usedStepCount())
                break;
            const auto& step = arp->steps[size_t (position)];
            // Bits 0 to 11 each pick a held note modulo the held count: with 2 held notes, bits 0
            // and 2 pick the same one, which scheduleNote then drops as a duplicate.
            const int mask = step.noteMask.get();
            // A tie gate 128 + n becomes n * 100, so gate 130 gives 200; other values pass
            // through, 101 staying legato.
            const int gateValue = step.gate >= arpTieGateBase && step.gate < arpTieGateBase + 16
                                      ? (step.gate - arpTieGateBase) * 100
                                      : step.gate;
            for (int bit = 0; bit < 12; ++bit)
                if ((mask & (1 << bit)) != 0)
                    if (const auto* held = heldByOrder (bit % n))
                        addHeld (*held, held->note + shift + step.pitch, gateValue);
            break;
        }
        case arpPhrase:
        {
            // phraseIndex covers steps 0..63 only.
            if (position >= ArpData::phraseSteps)
                break;
            const auto* first = heldByOrder (0);
            if (first == nullptr)
                break;
            // Trigger key 0 plays the events as written; otherwise they move by the first held
            // note less the key, for that note alone or, with poly, for each held note. Key 60,
            // held 64 and event note 62 give 66.
            const int key = p.triggerNote();
            // Unlike the other types, Auto here takes the event's own velocity.
            const auto velocityOf = [&] (const ArpPhraseEvent& e, const TableEntry& held) {
                switch (p.velocityMode)
                {
                    case velocityAsKey: return held.value & 0xFF;
                    case velocityFixed: return int (p.fixedVelocity);
                    default: return int (e.velocity);
                }
            };
            for (int e = arp->phraseIndex[size_t (position)]; e < arp->phraseIndex[size_t (position) + 1]; ++e)
            {
                const auto& event = arp->phrase[size_t (e)];
                const int gateValue = event.duration.get();
                if (key == 0)
                    addGenerated (first->value >> 8, event.note + shift, velocityOf (event, *first), gateValue);
                else if (!p.polyPhrase())
                    addGenerated (first->value >> 8, event.note + shift + first->note - key, velocityOf (event, *first),
                                  gateValue);
                else
                    for (int j = 0; j < n; ++j)
                    {
                        const auto& held = playedTable[size_t (j)];
                        addGenerated (held.value >> 8, event.note + shift + held.note - key, velocityOf (event, held),
                                      gateValue);
                    }
            }
            break;
        }
        default:
            break;
    }
}

void ArpEngine::playGenerated (const Generated& g, int32_t stepStart, int32_t baseLength, const ArpRatchetShares& shares)
{
    // A note-on of velocity 0 would read as a note-off: such a note is silent, so it is not made.
    if (g.velocity == 0)
        return;
    ScheduledNote note { g.channel, g.note, g.velocity, false, true, stepStart, noEnd, 0, noNode, noNode };
    // Legato notes get no end: they sound until a new copy on their channel, a pattern restart or
    // reset releases them.
    if (g.gateValue == arpLegatoGate)
    {
        const int node = scheduleNote (note);
        if (node != noNode && hasRoom())
        {
            emit (g.note, g.channel, g.velocity);
            pool[size_t (node)].started = true;
        }
        return;
    }
    const auto split = splitStep (drawRatchetCount (shares), baseLength);
    const int64_t sub = split.subLength;
    // Up to 100 the gate is a share of the part; above it the surplus counts in whole steps, so a
    // 96-tick part at gate 200 sounds 96 + stepLength ticks.
    const int64_t soundLength = g.gateValue <= 100 ? g.gateValue * sub / 100
                                                   : int64_t (g.gateValue - 100) * stepLength / 100 + sub;
    // The parameter gate scales that: gate 100 on a 96-tick part with the parameter gate at 50
    // sounds 48 ticks.
    const auto gateTicks = int32_t (soundLength * params().gate / 100);
    // Parts start one part length apart; only the first may sound now, and the rest, like a first
    // part without room, start in later ticks through the pending scan in tick.
    for (int j = 0; j < split.count; ++j)
    {
        note.start = int32_t (stepStart + j * sub);
        note.end = uint32_t (int64_t (note.start) + std::max (gateTicks, minimumNoteTicks));
        note.gateLength = gateTicks;
        const int node = scheduleNote (note);
        if (j == 0 && node != noNode && hasRoom())
        {
            emit (g.note, g.channel, g.velocity);
            pool[size_t (node)].started = true;
        }
    }
}

// --- Schedule ----------------------------------------------------------------

int ArpEngine::allocateNode()
{
    // Freed indices are reused first; a new node may move the pool, so references into it do not
    // survive this call.
    if (!freeNodes.empty())
    {
        const int node = freeNodes.back();
        freeNodes.pop_back();
        return node;
    }
    pool.push_back ({});
    // Freeing never allocates, so a tick without a step stays free of allocation.
    freeNodes.reserve (pool.capacity());
    return int (pool.size()) - 1;
}

void ArpEngine::freeNode (int node)
{
    // Only called when a node's entry leaves order or batch, so an index is never handed out while
    // still listed.
    freeNodes.push_back (node);
}

int ArpEngine::scheduleNote (const ScheduledNote& note)
{
    bool heldCopy = false;
    // The chain holds every node of this note number on all channels. A copy on the same channel
    // starting on the same tick makes this one a duplicate, and nothing is scheduled.
    for (int i = chainHead[note.note]; i != noNode; i = pool[size_t (i)].nextSameNote)
    {
        const auto& other = pool[size_t (i)];
        if (other.channel != note.channel)
            continue;
        if (other.start == note.start)
            return noNode;
        heldCopy = heldCopy || other.end == noEnd;
    }
    // A held copy of the note ends where the note plays again.
    for (int i = chainHead[note.note]; heldCopy && i != noNode;)
    {
        const int next = pool[size_t (i)].nextSameNote;
        if (pool[size_t (i)].channel == note.channel && pool[size_t (i)].end == noEnd)
            releaseNode (i);
        i = next;
    }
    // Field by field: a copy of the whole argument after changing a byte of it stalls.
    const int node = allocateNode();
    auto& n = pool[size_t (node)];
    n.channel = note.channel;
    n.note = note.note;
    n.velocity = note.velocity;
    n.started = false;
    n.live = true;
    n.start = note.start;
    n.end = note.end;
    n.gateLength = note.gateLength;
    n.previousSameNote = noNode;
    n.nextSameNote = chainHead[note.note];
    if (n.nextSameNote != noNode)
        pool[size_t (n.nextSameNote)].previousSameNote = node;
    chainHead[note.note] = node;
    // New nodes wait in batch until mergeBatch places them in order.
    batch.push_back (node);
    return node;
}

void ArpEngine::unchain (int node)
{
    auto& n = pool[size_t (node)];
    if (n.previousSameNote != noNode)
        pool[size_t (n.previousSameNote)].nextSameNote = n.nextSameNote;
    else
        chainHead[n.note] = n.nextSameNote;
    if (n.nextSameNote != noNode)
        pool[size_t (n.nextSameNote)].previousSameNote = n.previousSameNote;
    n.nextSameNote = n.previousSameNote = noNode;
}

void ArpEngine::releaseNode (int node)
{
    auto& n = pool[size_t (node)];
    if (n.started)
    {
        // Without room the note-off is owed and goes out first in a later tick.
        if (hasRoom())
            emit (n.note, n.channel, 0);
        else
        {
            ++owedOffs[n.note];
            ++owedTotal;
        }
    }
    unchain (node);
    n.live = false; // its place in the order is given up later
}

void ArpEngine::dropDeadHead()
{
    // Dead nodes at the head are freed as the head moves; an order used up is emptied so that it
    // starts again at 0.
    while (orderHead < order.size() && !pool[size_t (order[orderHead])].live)
        freeNode (order[orderHead++]);
    if (orderHead == order.size())
    {
        order.clear();
        orderHead = 0;
    }
}

void ArpEngine::sortBatchByEnd()
{
    // A stable radix sort on the ends counted from the earliest: a step's ends
    // lie close together, so it is mostly two passes, and it needs no memory
    // of its own as std::stable_sort would.
    uint32_t first = noEnd, last = 0;
    for (int node : batch)
    {
        first = std::min (first, pool[size_t (node)].end);
        last = std::max (last, pool[size_t (node)].end);
    }
    batchScratch.resize (batch.size());
    // Eight bits a pass, only while the spread has bits left: ends 1000 to 1300 spread 300, so the
    // passes run at shift 0 and 8.
    for (int shift = 0; shift < 32 && ((last - first) >> shift) != 0; shift += 8)
    {
        std::array<uint32_t, 257> starts{};
        for (int node : batch)
            ++starts[((pool[size_t (node)].end - first) >> shift & 0xFF) + 1];
        for (size_t i = 1; i < starts.size(); ++i)
            starts[i] += starts[i - 1];
        for (int node : batch)
            batchScratch[starts[(pool[size_t (node)].end - first) >> shift & 0xFF]++] = node;
        // swap keeps both buffers' capacity for the next step.
        batch.swap (batchScratch);
    }
}

void ArpEngine::mergeBatch()
{
    if (batch.empty())
        return;
    // isDead frees each dead node it meets, in batch (released within this tick) or in order.
    auto isDead = [this] (int node) {
        if (pool[size_t (node)].live)
            return false;
        freeNode (node);
        return true;
    };
    batch.erase (std::remove_if (batch.begin(), batch.end(), isDead), batch.end());
    sortBatchByEnd();
    // Equal ends keep the order they were made in, after the notes already there.
    merged.clear();
    merged.reserve (order.size() - orderHead + batch.size());
    size_t j = 0;
    for (size_t i = orderHead; i < order.size(); ++i)
    {
        const int node = order[i];
        if (isDead (node))
            continue;
        while (j < batch.size() && pool[size_t (batch[j])].end < pool[size_t (node)].end)
            merged.push_back (batch[j++]);
        merged.push_back (node);
    }
    merged.insert (merged.end(), batch.begin() + long (j), batch.end());
    order.swap (merged);
    // After the swap order holds the other buffer; reserving brings it up to merged's capacity, so
    // neither buffer lags when they swap again.
    order.reserve (merged.capacity());
    orderHead = 0;
    batch.clear();
}

void ArpEngine::resortByEnd()
{
    // Only the live part from orderHead is sorted, and stably, so equal ends keep their order.
    std::stable_sort (order.begin() + long (orderHead), order.end(),
                      [this] (int a, int b) { return pool[size_t (a)].end < pool[size_t (b)].end; });
}

const ArpEngine::Output& ArpEngine::reset()
{
    clearOutput();
    ringRead = ringWrite = 0;
    latched.clear();
    pressed.clear();

    // A note counts as sounding when it still owes a note-off or has a started live node; each is
    // ended once, on channel 0.
    std::array<bool, 128> sounding{};
    for (int note = 0; note < 128; ++note)
        sounding[size_t (note)] = owedOffs[size_t (note)] > 0;
    owedOffs.fill (0);
    owedTotal = 0;
    for (size_t i = orderHead; i < order.size(); ++i)
    {
        const auto& n = pool[size_t (order[i])];
        if (n.live && n.started)
            sounding[n.note] = true;
    }
    // Every node from the head on is freed, dead ones included, as none of these was freed yet;
    // nodes before orderHead were freed as the head passed them.
    for (size_t i = orderHead; i < order.size(); ++i)
        freeNode (order[i]);
    order.clear();
    orderHead = 0;
    chainHead.fill (noNode);
    // One note-off per sounding note: at most 128, so they always fit.
    for (int note = 0; note < 128; ++note)
        if (sounding[size_t (note)])
            emit (note, 0, 0);

    // The next step falls at pairBase again; now and the anchor are kept.
    pairSlot = -1;
    swingPhase = 1;
    stepCounter = patternPosition = notePosition = -1;
    octave = {};
    pressedCount = 0;
    // With both lists empty this marks every table entry empty and sets heldCount to 0.
    rebuildTables();
    return output;
}
