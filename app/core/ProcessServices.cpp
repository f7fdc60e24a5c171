#include "app/core/ProcessServices.h"

#include "app/core/LanguageManager.h"
#include "device/DeviceController.h"
#include "device/DeviceVoiceTable.h"
#include "device/MIDIController.h"
#include "release/model/ReleaseManager.h"
#include "voice/model/VoiceManager.h"
#include "voice/model/VoiceParameterDefinitions.h"
#include "voice/preview/AudioController.h"

void releaseProcessServices()
{
    LanguageManager::destroyInstance();
    shutdownAudio();
    DeviceController::deleteInstance();
    shutdownVoiceServices();
    MIDIController::deleteInstance();
    deleteVoiceParameterDefinitions();
    DeviceVoiceTable::deleteInstance();
    ReleaseManager::deleteInstance(); // saves its lists first
}
