#pragma once
// The instrument-information file chooser of the export page and the merge
// window: it opens in the remembered folder, reports a chosen path that is no
// file, and remembers the folder of a file that exists. Message thread only.
#include "controls/FileChooserSeam.h"

#include <functional>

// onChosen receives an existing file; it is not called when the user cancels
// or the path is no file.
void chooseInstrumentInfoFile (FileChooserSeam& chooser, std::function<void (const juce::File&)> onChosen);
