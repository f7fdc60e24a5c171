#pragma once
// The process-wide objects are deleted in one fixed order at exit: the device
// controller before the MIDI controller, the preview engine before the MIDI
// ports close, the release state last after it saved its lists. The
// application object runs it; the test programs run it after their last test.
// Message thread only.

// Connects the seams that lower layers call to the objects above them: the
// device dialog lists and picks the preview's audio outputs. Before the first
// window; the test programs run it before their first test.
void connectProcessServices();

// Deletes the language manager, the audio output, the device controller, the
// voice services, the MIDI controller, the parameter definitions and the voice
// table, then saves and deletes the release state. Objects that do not exist
// are skipped.
void releaseProcessServices();
