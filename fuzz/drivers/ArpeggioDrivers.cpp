// The arpeggio files (".arp"), in both forms.
#include "drivers/FuzzDrivers.h"

#include "arpeggio/core/ArpEngine.h"
#include "arpeggio/core/ArpFile.h"

namespace hvfuzz
{
namespace
{
class FixedTime : public ArpTimeSource
{
public:
    uint32_t wholeSeconds() override { return 12345; }
};

// A few steps of the record under three held keys: whatever its counts say,
// the engine stays inside its tables.
void play (std::unique_ptr<ArpData> data)
{
    FixedTime time;
    ArpEngine engine (time);
    engine.setData (std::move (data));
    engine.restartClock();
    for (int key : { 48, 60, 67 })
        engine.pushKey (key, 100);
    for (int32_t t = 1; t <= 800; ++t)
        engine.tick (t);
    engine.reset();
}

ArpPhraseEvent phraseEvent (int position, int note, int duration)
{
    ArpPhraseEvent e{};
    e.position.set (uint16_t (position));
    e.duration.set (uint16_t (duration));
    e.note = uint8_t (note);
    e.velocity = 100;
    e.bar = uint8_t (1 + position / 16);
    e.beat = uint8_t ((position / 4) % 4);
    return e;
}
} // namespace

bool runArpFile (const uint8_t* data, size_t size)
{
    auto record = readArpFile (data, size);
    if (record == nullptr)
        return false;
    const Bytes written = writeArpFile (*record);
    const auto again = readArpFile (written.data(), written.size());
    require (again != nullptr, "a written arpeggio reads back");
    require (writeArpFile (*again) == written, "a written arpeggio reads back to the same bytes");
    play (std::move (record));
    return true;
}

std::vector<Bytes> arpFileSeeds()
{
    std::vector<Bytes> seeds;
    seeds.push_back (writeArpFile (ArpData()));

    ArpData steps;
    steps.parameters.stepCount = 8;
    steps.parameters.ratchet = 80;
    steps.parameters.ratchetProbability = 100;
    for (int i = 0; i < 8; ++i)
    {
        steps.steps[size_t (i)].noteMask.set (uint16_t (1 << (i % 3)));
        steps.steps[size_t (i)].gate = uint8_t (i == 2 ? arpLegatoGate : i == 5 ? arpTieGateBase + 3 : 80);
        steps.steps[size_t (i)].pitch = int8_t (i - 4);
    }
    seeds.push_back (writeArpFile (steps));

    ArpData phrase;
    phrase.parameters.type = arpPhrase;
    phrase.parameters.triggerKey = 0x80 | 60;
    const ArpPhraseEvent events[] = { phraseEvent (0, 60, 100), phraseEvent (0, 64, 50), phraseEvent (3, 67, arpLegatoGate),
                                      phraseEvent (6, 72, 250), phraseEvent (8, 0, 0) };
    phrase.setPhrase (events, 5);
    seeds.push_back (writeArpFile (phrase));

    ArpData basic;
    basic.parameters.type = arpAlt2;
    basic.parameters.octaveMode = octaveAlt2;
    basic.parameters.octaveRange = 3;
    basic.parameters.swing = 66;
    seeds.push_back (writeArpFile (basic));

    // The older form: a count and the step entries.
    Bytes legacy { 2, 0 };
    for (int i = 0; i < 2; ++i)
    {
        const ArpStep& step = steps.steps[size_t (i)];
        const auto* bytes = reinterpret_cast<const uint8_t*> (&step);
        legacy.insert (legacy.end(), bytes, bytes + sizeof (ArpStep));
    }
    seeds.push_back (legacy);
    return seeds;
}
} // namespace hvfuzz
