#pragma once
// Conversion of a sound set into the keyboard's variant files: the sound bank
// a source list builds, a voice table and its name table. Every voice of the
// table's Preset list becomes a ".vpi" voice or, for drum kits, a ".kpt" kit,
// built from the bank's instrument with the table's 66-byte record as its
// common block, in a new run folder "output" + time stamp inside the chosen
// output folder, beside the logs "errLog.txt" and "warningLog.txt".
//
// File names come from the name table (outside input): each is made one
// file-name component inside the run folder, and two voices that would share
// a file get distinct names. A run folder that exists already is never
// replaced: the run takes the next free name.
//
// All texts are fixed English ones. Runs on a worker: it makes everything it
// uses itself and reaches its window only through the sinks.
#include "shared/TextUtils.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

struct VoiceConversionPaths
{
    juce::String soundBankList; // ".lst"
    juce::String voiceTable;    // ".bin"
    juce::String voiceTableName;
    juce::String outputFolder;
};

// What a run tells its window; empty members are left out.
struct VoiceConversionSinks
{
    // The time stamp of the run folder's name.
    std::function<std::string()> clock = currentTimeStamp;
    // The step line and the bar: -1 while a step has no measure, else 0..1.
    std::function<void (const juce::String& status)> status;
    std::function<void (double progress)> progress;
    // A box: a failed check (isError, titled "Error") or the closing message.
    std::function<void (bool isError, const juce::String& title, const juce::String& message)> message;
};

struct VoiceConversionResult
{
    bool completed = false; // reached the closing message
    juce::String message;   // what the last box said
    juce::File runFolder;   // none when the run stopped before making it
    std::vector<juce::File> writtenFiles;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

// Checks the paths, builds the bank, reads the tables, makes the run folder,
// converts every Preset voice and writes both logs. A failed check, bank,
// table or folder ends the run with an error message; a voice that cannot be
// converted or written only adds its lines to the error log.
VoiceConversionResult runVoiceConversion (const VoiceConversionPaths& paths, const VoiceConversionSinks& sinks);
