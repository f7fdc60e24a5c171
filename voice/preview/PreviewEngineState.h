#pragma once
// The preview tone generator's process-wide state, its render thread and the
// entry points through which the voice model plays notes and sends
// controllers to the audition part (part 0).
//
// Locks: the render thread holds the voice buffer's sample mutex, then its
// image mutex, for a whole pass; every entry point holds the image mutex
// alone. So the engine, the sample pool and the voice image are never seen
// half-changed, and a note never lands in the middle of a pass.
#include "voice/model/VoiceBuffer.h"
#include "voice/preview/ToneGenerator.h"

#include <array>
#include <juce_core/juce_core.h>
#include <memory>

class PreviewEngineState;

// Renders a pass, waits 1 ms, until asked to stop.
class KerNthread : public juce::Thread
{
public:
    explicit KerNthread (PreviewEngineState& owner) : juce::Thread ("KerNthread"), engine (owner) {}
    void run() override;

private:
    PreviewEngineState& engine;
};

// The voice's 66 common-block bytes, as the engine receives them.
using CommonBytes = std::array<uint8_t, 66>;

// One step of taking the audition part from one common block to the next.
struct CommonBlockChange
{
    enum Kind : uint8_t
    {
        controller,      // number, value
        velocityDepth,   // value: the signed depth
        velocityOffset,  // value: the signed offset
        bendRange,       // value: semitones
        modulationSpeed, // value: the modulation LFO's speed
        modulationDepth, // number 1: the wheel's pitch depth, 0: its amplitude depth; value: byte 55
        playMode,        // value 0..4, after its controllers
    };
    Kind kind;
    uint8_t number;
    int16_t value;

    bool operator== (const CommonBlockChange&) const = default;
};

struct CommonBlockChanges
{
    static constexpr int capacity = 24;
    std::array<CommonBlockChange, capacity> steps {};
    int count = 0;
};

// The steps that the bytes changed between `cached` and `block` call for, in
// the order they are applied (only bytes the engine compares count).
CommonBlockChanges commonBlockChanges (const CommonBytes& cached, const CommonBytes& block);

class PreviewEngineState
{
public:
    // Built on first use: takes the current voice's buffer, commits the voice,
    // and prepares the audio output's ring.
    static PreviewEngineState* getInstance();
    static bool exists();
    // Stops the render thread (2,000 ms) and destroys the state.
    static void deleteInstance();
    static void startThread();
    // Stops the render thread, waiting up to 2,000 ms.
    static void stopThread();
    // The next sendChangedControllers sends every controller again.
    static void resetControllerCache();

    // One pass of the render thread: reloads the voice when its image
    // changed, then renders what the audio ring lacks.
    void renderPass();
    // Every voice off and the new image taken: the image or the pool changed.
    void reload (const std::vector<uint8_t>& image);

    std::shared_ptr<VoiceBuffer> voiceBuffer;
    ToneGenerator generator;
    CommonBytes controllerCache;
    KerNthread renderThread;

    // What the audition part holds (while the render thread is stopped).
    int noteVelocity (int note) const { return generator.recordedVelocity (note); }
    bool drumMode() const { return (generator.parts[0].mode & drumPartMode) != 0; }

private:
    PreviewEngineState();
    ~PreviewEngineState();
    void build();
};

// Note entry points; the voice reloads first when its image changed.
// drumKit 1 makes the audition part a drum part, 0 a voice part, other
// values leave it.
void previewNoteOn (int note, int velocity, int drumKit);
void previewNoteOff (int note);
// Sends the controllers whose bytes changed since the last call, then keeps the block.
void sendChangedControllers (const CommonBytes& block);
// Controller 86 (the sustain depth in force) and controller 1 (the wheel).
void previewControl86 (int value);
void previewModulation (int value);
// Pitch bend 0..16,383 (8,192 the centre).
void previewPitchBend (int value);
