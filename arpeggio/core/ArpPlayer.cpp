/*
 * Drives the preview. A 1 ms timer either advances the arpeggio engine by tempo-scaled ticks,
 * sending its note events on channel 1, or advances the phrase reader in seconds; the reader then
 * calls handleEvent with the file's notes. Starting one mode stops the other, and the two share
 * the timer and lastCounter. Phrase notes actually sent are tracked in phraseSounding, so a
 * channel change, a stop, the end of the file or the reader's controller 123 can release them one
 * by one. Delegates hear starts, stops, step changes and position changes through tellDelegates,
 * which tolerates removal during a call.
 */
#include "arpeggio/core/ArpPlayer.h"

#include "device/MIDIController.h"

#include <algorithm>

namespace
{
// Forwards both messages to the MIDIController instance, fetched at each call.
class MIDIControllerOutput : public ArpPreviewOutput
{
public:
    void sendShortMessage (uint8_t status, uint8_t data1, uint8_t data2) override
    {
        MIDIController::getInstance()->sendShortMessage (status, data1, data2);
    }
    void sendAllNotesOff() override { MIDIController::getInstance()->sendAllNotesOff(); }
};

// The timer period only; positions come from the counter's elapsed time, not from the number of
// callbacks.
constexpr int previewTimerMs = 1;
} // namespace

// A function-local static, so every player that takes the default shares one output, built on the
// first call.
ArpPreviewOutput& ArpPreviewOutput::midiController()
{
    static MIDIControllerOutput output;
    return output;
}

ArpPlayer::ArpPlayer (HeldNotes notes, ArpPreviewOutput& out, MillisecondCounter millisecondCounter)
    : heldNotes (std::move (notes)), output (out), counter (std::move (millisecondCounter))
{
}

// Stopping the timer and leaving the reader's handlers first means neither the framework nor the
// reader can call into a destroyed player.
ArpPlayer::~ArpPlayer()
{
    stopTimer();
    if (phraseReader != nullptr)
        phraseReader->removeHandler (this);
}

uint32_t ArpPlayer::readCounter() const
{
    // An injected counter wins when set; otherwise JUCE's millisecond counter is read.
    return counter ? counter() : juce::Time::getMillisecondCounter();
}

// Iterates a copy and skips any delegate no longer in the live list, so a removal made inside a
// callback neither breaks the loop nor reaches a removed delegate.
template <typename Call> void ArpPlayer::tellDelegates (Call call)
{
    // A delegate may leave the list while it is told.
    const auto listeners = delegates;
    for (auto* d : listeners)
        if (std::find (delegates.begin(), delegates.end(), d) != delegates.end())
            call (*d);
}

void ArpPlayer::addDelegate (ArpPlayerDelegate* delegate)
{
    // Null and duplicates are ignored, so each delegate is told once per event.
    if (delegate != nullptr && std::find (delegates.begin(), delegates.end(), delegate) == delegates.end())
        delegates.push_back (delegate);
}

void ArpPlayer::removeDelegate (ArpPlayerDelegate* delegate)
{
    delegates.erase (std::remove (delegates.begin(), delegates.end(), delegate), delegates.end());
}

void ArpPlayer::setChannel (int channel)
{
    // Returning early keeps sounding notes when nothing changes; out-of-range values are clamped,
    // e.g. 17 becomes 15.
    if (channel == phraseChannel)
        return;
    releasePhraseNotes(); // they sound on the old channel
    phraseChannel = std::clamp (channel, 0, 15);
}

void ArpPlayer::setPhraseReader (MidiReader* reader)
{
    // The old reader is detached only when it differs; addHandler ignores duplicates, so setting
    // the same reader again leaves one registration.
    if (phraseReader != nullptr && phraseReader != reader)
        phraseReader->removeHandler (this);
    phraseReader = reader;
    if (phraseReader != nullptr)
        phraseReader->addHandler (this);
}

// --- Arpeggio mode -----------------------------------------------------------

void ArpPlayer::startArpeggio (const std::vector<uint16_t>& notes)
{
    if (phrasePlaying)
        stopPhrase();
    // Without an engine nothing starts, though a playing phrase has already been stopped.
    if (arpEngine == nullptr)
        return;
    // Clock and positions are reset before any key is pushed, so the first callback measures from
    // now.
    arpEngine->restartClock();
    arpPlaying = true;
    arpPosition = 0.0;
    arpTick = 0;
    lastCounter = readCounter();
    startTimer (previewTimerMs);
    for (const uint16_t value : notes)
    {
        // Velocity is in the high byte and the note in the low byte, e.g. 0x6440 is note 64 at
        // velocity 100; keys the engine's velocity test refuses are dropped.
        const int velocity = value >> 8;
        if (arpEngine->acceptsVelocity (velocity))
            arpEngine->pushKey (value & 0xFF, velocity);
    }
    tellDelegates ([] (ArpPlayerDelegate& d) { d.arpPlayStarted(); });
}

void ArpPlayer::startFromKeyboard()
{
    // With no held-notes source the arpeggio starts with no keys.
    startArpeggio (heldNotes ? heldNotes() : std::vector<uint16_t>());
}

void ArpPlayer::restartIfPlaying()
{
    if (!arpPlaying)
        return;
    // Stopping resets the engine and silences everything, so the restart picks up the keyboard's
    // current notes afresh.
    stopArpeggio();
    startFromKeyboard();
}

void ArpPlayer::stopArpeggio()
{
    arpPlaying = false;
    stopTimer();
    // The events reset returns go out before the all-notes-off.
    if (arpEngine != nullptr)
        sendEvents (arpEngine->reset());
    output.sendAllNotesOff();
    tellDelegates ([] (ArpPlayerDelegate& d) { d.arpPlayStopped(); });
}

void ArpPlayer::sendEvents (const ArpEngine::Output& events)
{
    for (const auto& e : events)
    {
        // A note byte of 0xFF ends the list; events after it are never sent.
        if ((e.note & 0xFF) == 0xFF)
            break;
        // Every event is a note-on on channel 1, with the value's low byte as velocity.
        output.sendShortMessage (0x90, uint8_t (e.note), uint8_t (e.value & 0xFF));
    }
}

void ArpPlayer::sendAllNotesOffNow() { output.sendAllNotesOff(); }

// --- Phrase mode -------------------------------------------------------------

void ArpPlayer::startPhrase()
{
    // The phrase keeps its position across stops, so it resumes where it was unless rewound.
    if (arpPlaying)
        stopArpeggio();
    phrasePlaying = true;
    // Resetting lastCounter keeps the time spent stopped from jumping the position.
    lastCounter = readCounter();
    startTimer (previewTimerMs);
    tellDelegates ([] (ArpPlayerDelegate& d) { d.phrasePlayStarted(); });
}

void ArpPlayer::stopPhrase()
{
    phrasePlaying = false;
    stopTimer();
    releasePhraseNotes();
    tellDelegates ([] (ArpPlayerDelegate& d) { d.phrasePlayStopped(); });
}

void ArpPlayer::rewindPhrase()
{
    // Only the player's own position returns to 0 here; the reader is not rewound.
    releasePhraseNotes();
    phrasePosition = 0.0;
}

void ArpPlayer::handleEvent (int status, int data1, int data2, int32_t, int)
{
    // The reader's per-tick calls with status 0 either fail this test or match neither branch
    // below.
    if ((status & 0x0F) != phraseChannel)
        return;
    if ((status & 0xF0) == 0x90 && data1 != 0)
    {
        // Note-offs arrive as velocity-0 note-ons and clear their flag here; phraseSent marks that
        // something may need releasing.
        output.sendShortMessage (uint8_t (status), uint8_t (data1), uint8_t (data2));
        phraseSounding[size_t (data1 & 0x7F)] = data2 > 0;
        phraseSent = true;
    }
    else if ((status & 0xF0) == 0xB0 && data1 == 123)
        releasePhraseNotes(); // the reader's all-notes-off at the end or a rewind
}

void ArpPlayer::releasePhraseNotes()
{
    // Nothing is sent when no phrase note went out since the last release.
    if (!phraseSent)
        return;
    const auto noteOn = uint8_t (0x90 | phraseChannel);
    for (int note = 0; note < 128; ++note)
        if (phraseSounding[size_t (note)])
            output.sendShortMessage (noteOn, uint8_t (note), 0);
    output.sendShortMessage (uint8_t (0xB0 | phraseChannel), 123, 0);
    phraseSounding.fill (false);
    phraseSent = false;
}

// --- Timer -------------------------------------------------------------------

void ArpPlayer::timerCallback()
{
    const uint32_t now = readCounter();
    if (phrasePlaying)
    {
        // Losing the reader while playing stops the phrase.
        if (phraseReader == nullptr)
        {
            stopPhrase();
            return;
        }
        // Unsigned subtraction keeps elapsed time right across the counter's wrap; e.g. 10 ms
        // since the last call adds 0.01 s.
        phrasePosition += double (uint32_t (now - lastCounter)) * 0.001;
        lastCounter = now;
        phraseReader->playToSeconds (phrasePosition);
        // Past the end, the reader's rewind sends its controller 123 back through handleEvent, and
        // the delegates are then told 0.
        if (phrasePosition > phraseReader->totalSeconds())
        {
            stopPhrase();
            phraseReader->rewind();
            phrasePosition = 0.0;
        }
        const auto seconds = float (phrasePosition);
        tellDelegates ([seconds] (ArpPlayerDelegate& d) { d.phrasePositionChanged (seconds); });
    }
    else if (arpPlaying && arpEngine != nullptr)
    {
        // A signed value, so a counter that seems to step back adds nothing; at 120 bpm, 10 ms
        // adds 10 × 120 / 60 / 1000 = 0.02 quarter, scaled by arpTicksPerQuarter.
        const auto elapsed = int32_t (now - lastCounter);
        lastCounter = now;
        if (elapsed > 0)
            arpPosition += elapsed * tempo / 60.0 / 1000.0 * arpTicksPerQuarter;
        // The engine is ticked only when the whole tick changes, and only with the latest one, so
        // several ticks passing in one callback reach it as a single call.
        const auto whole = int32_t (arpPosition);
        if (whole == arpTick)
            return;
        arpTick = whole;
        const int before = arpEngine->currentPosition();
        sendEvents (arpEngine->tick (whole));
        const int after = arpEngine->currentPosition();
        // Delegates hear the step only when the engine's position moved, as a 1-based number.
        if (after != before)
            tellDelegates ([after] (ArpPlayerDelegate& d) { d.stepChanged (after + 1); });
    }
}
