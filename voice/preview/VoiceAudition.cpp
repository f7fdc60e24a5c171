/*
 * Sends the edited voice to two destinations. The preview engine gets common-block controllers,
 * audition notes, pitch bend, modulation and the sustain value. The linked keyboard gets
 * insertion-effect, EQ, reverb and chorus messages. Incoming MIDI enters through
 * handleAuditionMidi, which turns note messages into playAuditionKey calls, forwards modulation
 * and pitch bend, and reads the keyboard's sustain report into setSustainState. soundingNotes maps
 * each key to the note it started (0xFF for none), so a release ends that same note.
 */
#include "voice/preview/VoiceAudition.h"

#include "voice/model/LiveParameterMessages.h"
#include "voice/model/VoiceParameterDefinitions.h"
#include "voice/preview/PreviewEngineState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace
{
constexpr int modulationController = 1;
// The common block holds five insertion-effect parameter values.
constexpr int storedEffectParameters = 5;
constexpr uint16_t noEffectValue = 0xFFFF;

// Bytes between F0 and F7 of the keyboard's sustain report, before its panel flag and value.
constexpr uint8_t sustainReport[] = { 0x00, 0x3D, 0x71, 0x10, 0x10, 0x7E, 0x0B };
constexpr size_t sustainReportLength = sizeof (sustainReport) + 2;

// Fills parameters with the list for the current insertion type and sub-type and returns how many
// have a stored value: a list of eight gives 5, a list of three gives 3, and an empty list gives
// 0.
int sentEffectParameterCount (const VoiceCommonBlock& common, std::vector<EffectParameterDescription>& parameters)
{
    parameters = getVoiceParameterDefinitions()->effectTypeList (common[VoiceCommonBlock::insertType],
                                                                 common[VoiceCommonBlock::insertSubType]);
    return std::min (storedEffectParameters, (int) parameters.size());
}

// A word of 0xFFFF holds no value (a parameter without a default): sending
// it would hand the keyboard 7F 7F as a value, so it is left out.
void sendEffectParameter (const VoiceCommonBlock& common, const EffectParameterDescription& parameter, int index)
{
    const uint16_t value = common.word (VoiceCommonBlock::insertParameters + 2 * (size_t) index);
    if (value == noEffectValue)
        return;
    sendInsertEffectParameterSysEx (parameter.number, value);
}

// The first played record of the splits the pages work on, or null.
const VoiceSplitRecord* firstPlayedRecord (const R8iInfoUse& splits)
{
    // Splits with fromBank set are searched first across every layer, and the others only when
    // none of them qualifies. Excluded splits and splits without records are skipped in both
    // passes.
    for (const bool bankPass : { true, false })
        for (const auto& layer : splits.layers)
            for (const auto& split : layer)
                if ((split->fromBank != 0) == bankPass && split->excluded == 0 && ! split->records.empty())
                    return &split->records.front();
    return nullptr;
}
} // namespace

// --- Preview engine ------------------------------------------------------------------

void shutdownVoiceServices()
{
    PreviewEngineState::deleteInstance();
    deleteCurrentVoice();
}

void startPreviewEngine()
{
    // The flag is raised before the thread starts, and stopPreviewEngine clears it only after the
    // thread has stopped.
    getCurrentVoice()->previewStarted = 1;
    PreviewEngineState::startThread();
}

void CurrentVoice::stopPreviewEngine()
{
    PreviewEngineState::stopThread();
    previewStarted = 0;
}

void applyCommonToPreview (const VoiceCommonBlock& common) { sendChangedControllers (common.bytes); }

void sendPreviewController86 (int value) { previewControl86 (value); }

void sendPreviewPitchBend (int value) { previewPitchBend (value); }

void sendPreviewModulation (int value) { previewModulation (value); }

// --- Keyboard messages ---------------------------------------------------------------

void sendInsertEffectType (const VoiceCommonBlock& common)
{
    if (! common.insertEffectOn())
    {
        sendInsertEffectTypeSysEx (0, 0);
        return;
    }
    sendInsertEffectTypeSysEx (common[VoiceCommonBlock::insertType], common[VoiceCommonBlock::insertSubType]);
    std::vector<EffectParameterDescription> parameters;
    const int count = sentEffectParameterCount (common, parameters);
    for (int i = 0; i < count; ++i)
        sendEffectParameter (common, parameters[(size_t) i], i);
}

void sendInsertEffectParameter (const VoiceCommonBlock& common, int index)
{
    std::vector<EffectParameterDescription> parameters;
    // Only five values are stored: a type with more parameters has none beyond them.
    if (index < 0 || index >= sentEffectParameterCount (common, parameters))
        return;
    sendEffectParameter (common, parameters[(size_t) index], index);
}

void VoiceManager::sendReverbLevel() const
{
    const auto* record = firstPlayedRecord (*currentSplits());
    // The send is masked to 0..127 and scales the common level as a fraction of 128: level 100
    // with send 64 gives (100 * 64) >> 7 = 50. Without a played record the send is 0, so level 0
    // is sent.
    const int send = record != nullptr ? (record->parameters.amplitude[0].reverbSend & 0x7F) : 0;
    sendReverbLevelSysEx ((common[7] * send) >> 7);
}

void VoiceManager::sendChorusLevel() const
{
    const auto* record = firstPlayedRecord (*currentSplits());
    const int send = record != nullptr ? (record->parameters.amplitude[0].chorusSend & 0x7F) : 0;
    sendChorusLevelSysEx ((common[8] * send) >> 7);
}

void VoiceManager::sendCommonToDevice() const
{
    sendInsertEffectType (common);
    const auto* definitions = getVoiceParameterDefinitions();
    const auto& channelEffects = definitions->effectTable.channelEffects;
    // Only the first channel effect is treated as the EQ. With an empty table no EQ messages go
    // out, but reverb and chorus still follow.
    if (! channelEffects.empty())
    {
        const auto& eq = *channelEffects.front();
        sendCommonParameterSysEx (eq.number);
        for (size_t i = 0; i < eq.parameters.size(); ++i)
            sendEqParameterSysEx (eq.parameters[i].number, definitions->eqParameterValue (common, (int) i));
    }
    sendReverbLevel();
    sendChorusLevel();
}

// --- Audition notes ------------------------------------------------------------------

void CurrentVoice::startAuditionNote (int note, int velocity)
{
    previewNoteOn (note, velocity, isDrumKit != 0 ? 1 : 0);
    notifyGeneratorNoteOn (note, velocity);
}

void CurrentVoice::releaseAuditionNote (int note)
{
    previewNoteOff (note);
    notifyGeneratorNoteOff (note);
}

bool CurrentVoice::isNoteSounding (int key) const
{
    return key >= 0 && key < keyCount && soundingNotes[(size_t) key] != 0xFF;
}

void CurrentVoice::playAuditionKey (int key, int velocity, bool setVelocity)
{
    if (key < 0 || key >= keyCount)
        return;
    auto& sounding = soundingNotes[(size_t) key];
    // Velocity 0 or less is a release. The slot is emptied first, and the stored shifted note is
    // released rather than one recomputed from the current octave.
    if (velocity <= 0)
    {
        if (sounding != 0xFF)
        {
            const int note = sounding;
            sounding = 0xFF;
            releaseAuditionNote (note);
        }
        return;
    }
    if (sounding != 0xFF)
        return;

    // rightOctave is read as a signed byte, so 0xFE gives -2 octaves, a shift of -24.
    const auto shift = static_cast<int8_t> (static_cast<int8_t> (common[VoiceCommonBlock::rightOctave]) * 12);
    int note = key + shift;
    // Out-of-range notes fold back by octaves and note 0 is never played: key 5 shifted by -24
    // gives -19, then -7, then 5; key 120 shifted by +24 gives 144, then 132, then 120.
    while (note > 127)
        note -= 12;
    while (note <= 0)
        note += 12;
    sounding = static_cast<uint8_t> (note);
    startAuditionNote (note, velocity);
    if (setVelocity)
        setAuditionVelocity (velocity, true);
}

void CurrentVoice::releaseAllAuditionKeys()
{
    for (int key = 0; key < keyCount; ++key)
        playAuditionKey (key, 0, false);
}

void CurrentVoice::handleAuditionMidi (const juce::MidiMessage& message)
{
    handleAuditionMidi (message.getRawData(), (size_t) std::max (0, message.getRawDataSize()));
}

void CurrentVoice::handleAuditionMidi (const uint8_t* bytes, size_t size)
{
    // Every read below is preceded by a check that the byte is there.
    if (bytes == nullptr || size == 0)
        return;
    const uint8_t status = bytes[0];
    if (status >= 0x80 && status <= 0x9F)
    {
        if (size < 3)
            return;
        // Note-off, and note-on with velocity 0, both become a release; the channel nibble is
        // ignored.
        const int velocity = (status < 0x90 || bytes[2] == 0) ? 0 : bytes[2];
        playAuditionKey (bytes[1], velocity, true);
    }
    else if (status >= 0xB0 && status <= 0xBF)
    {
        if (size >= 3 && bytes[1] == modulationController)
            sendPreviewModulation (bytes[2]);
    }
    else if (status >= 0xE0 && status <= 0xEF)
    {
        if (size >= 3)
            sendPreviewPitchBend (bytes[1] + 128 * bytes[2]);
    }
    else if (status == 0xF0)
    {
        // The bytes between F0 and F7 (or the end, when F7 is missing).
        const uint8_t* body = bytes + 1;
        const size_t bodyLength = (size_t) (std::find (body, bytes + size, uint8_t (0xF7)) - body);
        // At least nine body bytes are needed: the seven fixed bytes, then the panel flag and the
        // value read below.
        if (bodyLength < sustainReportLength
            || ! std::equal (std::begin (sustainReport), std::end (sustainReport), body))
            return;
        setSustainState (body[sizeof (sustainReport)], body[sizeof (sustainReport) + 1]);
    }
}

// --- Sustain ----------------------------------------------------------------------

uint8_t CurrentVoice::sustainValue() const
{
    // The pedal takes precedence: pedalState 2 reads common[24] and 1 reads common[25]. common[23]
    // applies only while the pedal is up and panel sustain is on.
    if (pedalState == 2)
        return common[24];
    if (pedalState == 1)
        return common[25];
    if (panelSustainOn == 1)
        return common[23];
    return 0;
}

void CurrentVoice::setSustainState (int panelFlag, int value)
{
    const uint8_t old = sustainValue();
    if (panelFlag != 0)
        panelSustainOn = value != 0 ? 1 : 0;
    else
        pedalState = value == 0 ? 0 : (value == 127 ? 1 : 2);
    const uint8_t now = sustainValue();
    if (now != old)
        sendPreviewController86 (now);
}
