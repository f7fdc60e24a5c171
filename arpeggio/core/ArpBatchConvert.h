#pragma once
// A folder of MIDI files and ".arp" files brought over to current ".arp" files
// in one go: each MIDI file becomes the phrase arpeggio of its lowest channel,
// each arpeggio file (the older step-only form too) is rewritten in the
// chunked form. The results go into a new folder inside the given one, named
// by the time; nothing that exists is deleted or replaced outside that folder.
// Only regular files are read: a named pipe or a device in the folder is
// passed over at once, never waited on.
#include "arpeggio/core/ArpData.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

// Why a file of the folder gave no arpeggio.
enum class ArpSkipReason
{
    none,
    notConvertible, // not a MIDI or arpeggio file, damaged, or not a regular file that reads
    tooManySteps, // a MIDI channel needs more than 64 steps
    tooManyNotes, // a MIDI channel has more than 128 notes
    noNotes // a MIDI file without a note
};

// The arpeggio a file gives by its extension (letter case ignored): ".arp" read
// as an arpeggio file that reads whole, ".mid" converted into a phrase; nothing
// for another extension, a file that cannot be read, or a MIDI file that does
// not convert, with the reason in why.
std::unique_ptr<ArpData> arpeggioFromFile (const juce::String& path, ArpSkipReason& why);
std::unique_ptr<ArpData> arpeggioFromFile (const juce::String& path);

struct ArpBatchResult
{
    // The folder made, empty when nothing could be converted into one.
    juce::String outputFolder;
    // The files written, in the order written (one name can be written twice).
    juce::StringArray written;
    // The files passed over, by reason, and those whose write failed.
    int notConvertible = 0, tooManySteps = 0, tooManyNotes = 0, noNotes = 0, notWritten = 0;

    // The files in the output folder: a name written twice counts once.
    int filesWritten() const;
    // The files whose result a later file of the same name replaced.
    int replaced() const { return written.size() - filesWritten(); }
    int skipped() const { return notConvertible + tooManySteps + tooManyNotes + noNotes + notWritten; }
};

// Converts every file directly in the folder (no subfolders), in name order,
// into folder / stamp / name + ".arp". The output folder is the first free one
// of stamp, stamp + "(1)", stamp + "(2)", ...; a folder made a moment earlier
// with the same stamp is kept. Files that give no arpeggio are passed over and
// counted. A folder that does not exist gives an empty result and makes nothing.
ArpBatchResult convertArpFolder (const juce::String& folder, const std::string& stamp);
