/*
 * Connects the audio-output provider at startup and deletes the process-wide objects at exit, in
 * the order the header gives.
 */
#include "app/core/ProcessServices.h"

#include "device/AudioOutputChoice.h"
#include "device/DeviceController.h"
#include "device/DeviceVoiceTable.h"
#include "device/MIDIController.h"
#include "release/model/ReleaseManager.h"
#include "shared/LanguageManager.h"
#include "voice/model/VoiceManager.h"
#include "voice/model/VoiceParameterDefinitions.h"
#include "voice/preview/AudioController.h"
#include "voice/preview/VoiceAudition.h"

void connectProcessServices()
{
    // The lambda looks up the audio controller each time the provider is asked, not when the
    // provider is connected.
    AudioOutputChoice::setProvider ([]() -> AudioOutputChoice* { return AudioController::getInstance(); });
}

void releaseProcessServices()
{
    // Each step runs after the one before it, so later objects still exist while earlier ones shut
    // down.
    LanguageManager::destroyInstance();
    shutdownAudio();
    DeviceController::deleteInstance();
    shutdownVoiceServices();
    MIDIController::deleteInstance();
    deleteVoiceParameterDefinitions();
    DeviceVoiceTable::deleteInstance();
    ReleaseManager::deleteInstance(); // saves its lists first
}
