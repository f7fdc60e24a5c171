/*
 * Holds one lazily built engine state: the tone generator, the current voice's buffer, the
 * controller cache and the render thread. The render thread loops renderPass under the buffer's
 * RenderPass lock, reloading the generator when the image changed and rendering into the
 * AudioController's ring. Entry points run under the image lock through underImageLock, and the
 * two note entry points reload first. Controller sends are diffs: commonBlockChanges compares the
 * cached block with the new one, apply turns each step into generator calls, and the cache then
 * takes the whole block.
 */
#include "voice/preview/PreviewEngineState.h"

#include "voice/model/VoiceManager.h"
#include "voice/preview/AudioController.h"

#include <algorithm>
#include <utility>

namespace
{
PreviewEngineState* instance = nullptr;

constexpr int threadStopMs = 2000;
constexpr uint8_t notSentYet = 0xFE; // outside every controller's range
constexpr int playModeByte = 20;

// Every step acts on part 0 only, the audition part.
void apply (ToneGenerator& generator, const CommonBlockChange& change)
{
    auto& part = generator.parts[0];
    switch (change.kind)
    {
        case CommonBlockChange::controller: generator.toneGenControlChange (change.number, change.value); break;
        case CommonBlockChange::velocityDepth:
            part.velocityDepth = int8_t (change.value);
            // A velocity depth or offset change also turns velocity scaling on; nothing here turns
            // it off.
            part.mode |= velocityScalingMode;
            break;
        case CommonBlockChange::velocityOffset:
            part.velocityOffset = int8_t (change.value);
            part.mode |= velocityScalingMode;
            break;
        case CommonBlockChange::bendRange: part.modDest[pitchTarget].bendDepth = int8_t (change.value); break;
        case CommonBlockChange::modulationSpeed: generator.modulationLfoSpeed = uint16_t (change.value); break;
        case CommonBlockChange::modulationDepth:
        {
            auto& pitch = part.modDest[pitchTarget];
            auto& amplitude = part.modDest[amplitudeTarget];
            // Number 1 sends the byte to the pitch depth and zeroes the amplitude depth. Number 0
            // zeroes the pitch depth and sends the negated byte to the amplitude depth.
            pitch.lfoDepths[2] = change.number != 0 ? int8_t (change.value) : 0;
            amplitude.lfoDepths[2] = change.number != 0 ? 0 : int8_t (-change.value);
            // Both destinations are recomputed before the wheel leaves one, so
            // that the one it leaves keeps no offset of the old depth.
            for (auto* d : { &pitch, &amplitude })
                d->sources |= uint16_t (wheelSource >> 16);
            generator.toneGenUpdateModulation (wheelSource, 0);
            // The wheel reaches a destination while it has a depth there.
            for (auto* d : { &pitch, &amplitude })
                if (d->baseDepths[2] == 0 && d->lfoDepths[2] == 0)
                    d->sources &= uint16_t (~(wheelSource >> 16));
            break;
        }
        // Only play mode 4 turns legato on.
        case CommonBlockChange::playMode: generator.setLegato (0, change.value == 4); break;
    }
}

// Runs an entry point under the image mutex; a note reloads a changed image first.
template <typename Action> void underImageLock (bool reloadFirst, Action action)
{
    auto* engine = PreviewEngineState::getInstance();
    VoiceBuffer::ImageAccess access (*engine->voiceBuffer);
    // Only the note entry points ask for a reload, so controller sends apply to whatever image is
    // loaded.
    if (reloadFirst && access.imageChanged())
    {
        engine->reload (access.image());
        access.markImageLoaded();
    }
    action (*engine);
}
} // namespace

// --- The common block -------------------------------------------------------------------------

CommonBlockChanges commonBlockChanges (const CommonBytes& cached, const CommonBytes& block)
{
    // At most 24 steps: 14 controllers, 4 for the play mode and 6 single bytes, which exactly
    // matches the capacity.
    CommonBlockChanges out;
    const auto add = [&out] (CommonBlockChange::Kind kind, int number, int value) {
        out.steps[(size_t) out.count++] = { kind, uint8_t (number), int16_t (value) };
    };
    const auto changed = [&] (size_t byte) { return cached[byte] != block[byte]; };

    // Block byte, controller.
    constexpr std::pair<size_t, int> controllers[] = {
        { 2, 0 },   { 3, 32 },  { 6, 7 },   { 7, 91 },  { 8, 93 },  { 9, 10 },  { 10, 71 },
        { 11, 74 }, { 12, 73 }, { 13, 75 }, { 14, 72 }, { 15, 77 }, { 16, 76 }, { 17, 78 },
    };
    for (const auto& [byte, controller] : controllers)
        if (changed (byte))
            add (CommonBlockChange::controller, controller, block[byte]);

    const int mode = block[playModeByte];
    // Values above 4 add no step, but the cache still takes them.
    if (changed (playModeByte) && mode <= 4)
    {
        // Controllers 127 and 126 act with value 0 only: 0 and 1 polyphonic,
        // 2 to 4 monophonic; 1 and 3 glide.
        const bool mono = mode >= 2;
        // Example: mode 3 gives 127=127, 126=0, 65=127 and play mode 3; mode 1 gives 127=0,
        // 126=127, 65=127.
        add (CommonBlockChange::controller, 127, mono ? 127 : 0);
        add (CommonBlockChange::controller, 126, mono ? 0 : 127);
        add (CommonBlockChange::controller, 65, mode == 1 || mode == 3 ? 127 : 0);
        add (CommonBlockChange::playMode, 0, mode);
    }
    if (changed (21))
        add (CommonBlockChange::controller, 5, block[21]);
    if (changed (27))
        add (CommonBlockChange::velocityDepth, 0, block[27] * 2 - 128);
    if (changed (26))
        add (CommonBlockChange::velocityOffset, 0, block[26] == 0 ? -127 : block[26] * 2 - 128);
    if (changed (53))
        add (CommonBlockChange::bendRange, 0, std::min<int> (block[53], 12));
    if (changed (54))
    {
        const int b = block[54];
        // Two linear ranges: 63 gives 3276, and 64 starts at 3328, then rising by 128 per step.
        add (CommonBlockChange::modulationSpeed, 0, b < 64 ? b * 52 : (b - 64) * 128 + 3328);
    }
    if (changed (22) || changed (55))
        add (CommonBlockChange::modulationDepth, block[22] != 0 ? 1 : 0, block[55]);
    return out;
}

// --- The state and its thread -----------------------------------------------------------------

void KerNthread::run()
{
    while (! threadShouldExit())
    {
        engine.renderPass();
        // The 1 ms wait keeps the loop from spinning between passes.
        wait (1);
    }
}

// The buffer is taken from the voice current at construction time and kept by shared ownership.
PreviewEngineState::PreviewEngineState() : voiceBuffer (getCurrentVoice()->buffer), renderThread (*this)
{
    controllerCache.fill (notSentYet);
}

PreviewEngineState::~PreviewEngineState() { renderThread.stopThread (threadStopMs); }

void PreviewEngineState::build()
{
    // The buffer gets an up-to-date image; the engine plays it from the start.
    commitVoiceToBuffer (*getCurrentVoice());
    {
        const VoiceBuffer::ImageAccess access (*voiceBuffer);
        generator.setParameterImage (access.image().data(), access.image().size());
    }
    // Creates the audio controller if it does not exist yet, so that the ring is ready before the
    // thread first renders.
    if (auto* audio = AudioController::getInstance())
        audio->getRing().prepare();
}

PreviewEngineState* PreviewEngineState::getInstance()
{
    if (instance == nullptr)
    {
        instance = new PreviewEngineState();
        // After the pointer is set: the commit tells listeners, which may
        // come back to the engine.
        instance->build();
    }
    return instance;
}

bool PreviewEngineState::exists() { return instance != nullptr; }

void PreviewEngineState::deleteInstance()
{
    if (instance == nullptr)
        return;
    // The thread is stopped before the delete, so that no renderPass runs on freed state.
    instance->renderThread.stopThread (threadStopMs);
    delete std::exchange (instance, nullptr);
}

void PreviewEngineState::startThread()
{
    auto& thread = getInstance()->renderThread;
    // The framework sets a thread's priority only as it starts, so a running
    // thread keeps its own.
    if (! thread.isThreadRunning())
        thread.startThread (juce::Thread::Priority::low);
}

void PreviewEngineState::stopThread() { getInstance()->renderThread.stopThread (threadStopMs); }

void PreviewEngineState::resetControllerCache() { getInstance()->controllerCache.fill (notSentYet); }

void PreviewEngineState::reload (const std::vector<uint8_t>& image)
{
    // The reset stops every sounding voice before the new image replaces the old one.
    generator.toneGenReset();
    generator.setParameterImage (image.data(), image.size());
}

void PreviewEngineState::renderPass()
{
    auto* audio = AudioController::existingInstance();
    VoiceBuffer::RenderPass pass (*voiceBuffer);
    // Before any read of the pool: a changed pool raises the flag too.
    if (pass.imageChanged())
    {
        reload (pass.image());
        pass.markImageLoaded();
    }
    // The image is taken even when nothing can sound, so that a later note plays the current
    // voice.
    if (audio == nullptr || ! audio->getRing().isReady())
        return;
    auto& ring = audio->getRing();
    generator.setOutputRate (ring.getOutputRate());
    generator.setSamplePool (pass.pool(), pass.poolUsed());
    generator.toneGenRender (ring);
    // The pool pointer is valid only while the pass holds the sample mutex, so it is cleared
    // before the lock is released.
    generator.setSamplePool (nullptr, 0);
}

// --- Entry points -----------------------------------------------------------------------------

void previewNoteOn (int note, int velocity, int drumKit)
{
    underImageLock (true, [&] (PreviewEngineState& engine) {
        auto& part = engine.generator.parts[0];
        if (drumKit == 1)
            part.mode |= drumPartMode;
        else if (drumKit == 0)
            part.mode &= uint8_t (~drumPartMode);
        // A velocity above zero starts the note; previewNoteOff sends the same call with zero.
        engine.generator.toneGenNoteOnOff (note, velocity);
    });
}

void previewNoteOff (int note)
{
    underImageLock (true, [&] (PreviewEngineState& engine) {
        engine.generator.toneGenNoteOnOff (note, 0);
    });
}

void sendChangedControllers (const CommonBytes& block)
{
    underImageLock (false, [&] (PreviewEngineState& engine) {
        const auto changes = commonBlockChanges (engine.controllerCache, block);
        for (int i = 0; i < changes.count; ++i)
            apply (engine.generator, changes.steps[(size_t) i]);
        // The whole block is cached, including bytes that produced no step, such as a play mode
        // above 4.
        engine.controllerCache = block;
    });
}

void previewControl86 (int value)
{
    underImageLock (false, [&] (PreviewEngineState& engine) {
        engine.generator.toneGenControlChange (86, value);
    });
}

void previewModulation (int value)
{
    underImageLock (false, [&] (PreviewEngineState& engine) {
        engine.generator.toneGenControlChange (1, value);
    });
}

void previewPitchBend (int value)
{
    underImageLock (false, [&] (PreviewEngineState& engine) {
        // Only the low 14 bits count: 8192 gives 0, 0 gives -32768, and 16383 gives 32764.
        engine.generator.parts[0].pitchBend = int16_t ((value & 0x3FFF) * 4 - 32768);
        engine.generator.toneGenUpdateModulation (pitchBendSource, 0);
    });
}
