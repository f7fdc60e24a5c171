// The preview tone generator playing what a file holds: a voice or kit file
// opened as the Voice page opens it and committed as the page commits it, or,
// when the input is no such file, the input itself taken as the voice image.
// Every key is played at three velocities, as a voice and as a drum part, with
// passes rendered in between; the pool is handed over at its exact size, so
// the sanitizer sees any read past it, and after every pass each sounding
// voice must lie inside the pool.
#include "drivers/FuzzDrivers.h"

#include "voice/model/VoiceManager.h"
#include "voice/preview/ToneGenerator.h"

#include "voice/model/VoiceModelFixtures.h"

#include <cstring>
#include <memory>

namespace hvfuzz
{
namespace
{
void loadDefinitions()
{
    static const bool loaded = (voicefix::loadBuiltInEffects(), true);
    (void) loaded;
}

struct Played
{
    std::vector<uint8_t> image;
    std::unique_ptr<uint8_t[]> pool;
    size_t poolBytes = 0;
};

// The image and pool the engine would play for the input.
Played committed (const uint8_t* data, size_t size)
{
    Played out;
    std::vector<uint8_t> poolBytes;
    bool opened = false;
    for (bool kit : { false, true })
    {
        auto model = std::make_unique<VoiceManager> (kit, false, true, std::make_shared<VoiceBuffer> (32));
        opened = kit ? model->openKitBytes (data, size) : model->openVoiBytes (data, size);
        if (! opened)
            continue;
        const auto splits = model->playableSplits();
        out.image = buildInstrumentImage (*splits, *model->buffer).writeImage (0);
        const VoiceBuffer::SampleAccess samples (*model->buffer);
        poolBytes.assign (samples.pool(), samples.pool() + samples.poolUsed());
        break;
    }
    if (! opened)
    {
        // Any bytes as an image, over a pool of a short looped ramp.
        out.image.assign (data, data + size);
        poolBytes.resize (4096);
        for (size_t i = 0; i < poolBytes.size(); ++i)
            poolBytes[i] = uint8_t (i * 7);
    }
    out.poolBytes = poolBytes.size();
    out.pool = std::make_unique<uint8_t[]> (std::max<size_t> (out.poolBytes, 1));
    if (out.poolBytes > 0)
        std::memcpy (out.pool.get(), poolBytes.data(), out.poolBytes);
    return out;
}

void renderAndCheck (ToneGenerator& g, size_t poolBytes)
{
    float left[256], right[256];
    g.renderFrames (256, left, right);
    for (int v = 0; v < ToneGenerator::voiceCount; ++v)
    {
        const auto& r = g.registers (v);
        if (! r.isOn())
            continue;
        const uint64_t samples = r.format != 0 ? poolBytes / 2 : poolBytes;
        require ((r.position >> 16) < samples, "a sounding voice plays inside the pool");
        require ((r.loopEnd + 15) / 16 <= samples, "a sounding voice loops inside the pool");
    }
}
} // namespace

bool runVoicePreview (const uint8_t* data, size_t size)
{
    loadDefinitions();
    const Played played = committed (data, size);
    auto g = std::make_unique<ToneGenerator>();
    g->setSamplePool (played.pool.get(), played.poolBytes);
    g->setParameterImage (played.image.empty() ? nullptr : played.image.data(), played.image.size());
    for (bool drum : { false, true })
    {
        auto& part = g->parts[0];
        part.mode = uint8_t (drum ? part.mode | drumPartMode : part.mode & ~drumPartMode);
        for (int velocity : { 1, 64, 127 })
        {
            for (int key = 0; key < 128; ++key)
            {
                g->toneGenNoteOnOff (key, velocity);
                if (key % 32 == 31)
                    renderAndCheck (*g, played.poolBytes);
            }
            for (int key = 0; key < 128; ++key)
                g->toneGenNoteOnOff (key, 0);
            renderAndCheck (*g, played.poolBytes);
        }
    }
    return ! played.image.empty();
}

// Seeds: a filled voice and a filled kit as the writers make them.
std::vector<Bytes> voicePreviewSeeds()
{
    loadDefinitions();
    std::vector<Bytes> seeds;
    for (bool kit : { false, true })
    {
        auto model = std::make_unique<VoiceManager> (kit, false, true, std::make_shared<VoiceBuffer> (32));
        if (kit)
            voicefix::fillKit (*model);
        else
            voicefix::fillVoice (*model, false);
        seeds.push_back (model->serialize());
    }
    return seeds;
}
} // namespace hvfuzz
