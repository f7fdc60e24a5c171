#include "voice/preview/PreviewEngineState.h"

namespace
{
PreviewEngineState* instance = nullptr;
}

void KerNthread::run()
{
    while (! threadShouldExit())
        wait (1);
}

PreviewEngineState::PreviewEngineState() { appliedCommon.fill (0xFE); }

PreviewEngineState::~PreviewEngineState() { renderThread.stopThread (2000); }

PreviewEngineState* PreviewEngineState::getInstance()
{
    if (instance == nullptr)
        instance = new PreviewEngineState();
    return instance;
}

void PreviewEngineState::deleteInstance()
{
    delete instance;
    instance = nullptr;
}

void sendChangedControllers (const std::array<juce::uint8, 66>& common)
{
    PreviewEngineState::getInstance()->appliedCommon = common;
}

void toneGenControlChange (int, int) {}
void toneGenUpdateModulation (int) {}
void previewNoteOn (int, int, bool) {}
void previewNoteOff (int) {}
