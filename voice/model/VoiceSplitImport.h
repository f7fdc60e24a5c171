#pragma once
// Adding the splits of another voice or kit file to the open document. The
// file is read into a model of its own, on its own buffer, and only its splits
// move over: shifted so that its lowest used layer lands just above the
// highest one in use, with the samples they play. A file that would pass the
// layer limit (40, or 20 in a kit) asks first whether to drop what does not
// fit. A voice file that fails or is refused leaves the document as it was; a
// kit file keeps the keys merged before one whose samples could not be copied.
//
// The model's thread (the voice-file worker while the Voice page waits).
#include "voice/model/VoiceManager.h"

#include <functional>
#include <vector>

// Results of the two adds. The voice file into a kit key also passes on the
// codes of VoiceManager::importVoiceIntoDrumNote.
enum SplitAddResult
{
    splitsAdded = 0,
    splitsNotRead = -1,   // the file could not be read; for a voice file also: its samples not copied
    splitsNotCopied = -2, // kit file: the samples of at least one key could not be copied
    splitsDeclined = 1,   // the user kept the layers: nothing added, or for a kit file not the keys that overflowed
    splitsNoneInFile = 2  // the voice file holds no split
};

// True to drop the layers that would pass the limit, false to add nothing.
using LayerLimitQuestion = std::function<bool()>;

// Moves layers first..last of source into destination, each shift layers up
// (those destination layers are empty). The samples of every source record are
// first copied from sourceBuffer into destinationBuffer, identical ones stored
// once; when that fails nothing is moved and the result is false.
bool mergeSplitLayers (R8iInfoUse& source, R8iInfoUse& destination, const VoiceBuffer& sourceBuffer,
                       VoiceBuffer& destinationBuffer, int first, int last, int shift);

// Keeps in buffer only the samples that the records of these split sets use,
// and renumbers those records to the kept list.
void compactSamples (VoiceBuffer& buffer, const std::vector<R8iInfoUse*>& splitSets);

// A voice file's splits into the split set being edited (the selected key's
// in a kit, where the file is first read as a kit key). The question is asked
// at most once.
int addSplitsFromVoiceFile (VoiceManager& voice, const juce::String& path, const LayerLimitQuestion& askToDrop);

// A kit file's splits, key by key (1 to 127; key 0 never), into the same keys
// of the kit. The question is asked at most once, for the first key that
// overflows; the answer holds for every key.
int addSplitsFromKitFile (VoiceManager& kit, const juce::String& path, const LayerLimitQuestion& askToDrop);
