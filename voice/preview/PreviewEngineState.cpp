#include "voice/preview/PreviewEngineState.h"

namespace
{
PreviewEngineState* instance = nullptr;

bool isMidiNumber (int n) { return n >= 0 && n < 128; }
} // namespace

void KerNthread::run()
{
    while (! threadShouldExit())
        wait (1);
}

PreviewEngineState::PreviewEngineState()
{
    appliedCommon.fill (0xFE);
    controllers.fill (-1);
}

PreviewEngineState::~PreviewEngineState() { renderThread.stopThread (2000); }

PreviewEngineState* PreviewEngineState::getInstance()
{
    if (instance == nullptr)
        instance = new PreviewEngineState();
    return instance;
}

bool PreviewEngineState::exists() { return instance != nullptr; }

void PreviewEngineState::deleteInstance()
{
    delete instance;
    instance = nullptr;
}

int PreviewEngineState::auditionController (int number) const
{
    return isMidiNumber (number) ? controllers[(size_t) number] : -1;
}

int PreviewEngineState::noteVelocity (int note) const
{
    return isMidiNumber (note) ? velocities[(size_t) note] : 0;
}

void sendChangedControllers (const std::array<juce::uint8, 66>& common)
{
    PreviewEngineState::getInstance()->appliedCommon = common;
}

void toneGenControlChange (int controller, int value)
{
    if (isMidiNumber (controller))
        PreviewEngineState::getInstance()->controllers[(size_t) controller] = value;
}

void toneGenUpdateModulation (int) { PreviewEngineState::getInstance(); }

void previewNoteOn (int note, int velocity, bool drum)
{
    auto* engine = PreviewEngineState::getInstance();
    engine->drum = drum;
    if (isMidiNumber (note))
        engine->velocities[(size_t) note] = velocity;
}

void previewNoteOff (int note)
{
    if (isMidiNumber (note))
        PreviewEngineState::getInstance()->velocities[(size_t) note] = 0;
}
