#pragma once
// The bridge between the edited voice and its two players: the preview tone
// generator (common settings as controllers, audition notes, pitch bend,
// modulation, sustain) and the linked keyboard (the effect settings as live
// parameter messages). The note and sustain operations are CurrentVoice's.
// Message thread.
#include "voice/model/VoiceManager.h"

// Stops the preview engine and deletes it, then the current voice (application
// exit): the engine goes first, since its render thread reads the shared buffer.
void shutdownVoiceServices();

// Marks the preview as started and starts the engine's render thread (the
// engine is created when it does not exist yet).
void startPreviewEngine();

// Hands the common block to the engine, which applies the bytes that changed.
void applyCommonToPreview (const VoiceCommonBlock& common);
// Controller 86 (the sustain value) to the audition part.
void sendPreviewController86 (int value);
// Pitch bend 0..16383 (8192 the centre).
void sendPreviewPitchBend (int value);
// Controller 1 (the modulation wheel).
void sendPreviewModulation (int value);

// The insertion effect to the keyboard: its type and sub-type with at most its
// first five parameters when it is on, type 0 and sub-type 0 when it is off.
void sendInsertEffectType (const VoiceCommonBlock& common);
// One parameter (0..4) of the insertion effect; nothing for an index the
// effect type does not have.
void sendInsertEffectParameter (const VoiceCommonBlock& common, int index);
