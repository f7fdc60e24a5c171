#pragma once
// Conversion of a SoundFont 2 bank into the keyboard's own content: a voice
// file (".voi") for every (program, bank) pair of a melodic bank and a kit
// file (".kit") for every program of the percussion bank 128, written by the
// voice model's own file writers (so every file reads back with its readers).
//
// Output names come from the bank (instrument names) and are outside input:
// each becomes one file-name component inside the chosen folder, and two
// outputs that would land on the same file get distinct names ("Name",
// "Name(1)", ...), in conversion order, so the same bank always gives the
// same files.
//
// Memory: the bank's sample words are held once, in the reader's pool; each
// output holds only its own samples, and only while it is written (streamed
// to a temporary file that is renamed into place).
//
// Runs on a worker thread; touches no shared state besides the files it writes.
#include "voice/model/QRN_Parameter_R8.h"
#include "voice/model/SoundFontObjects.h"
#include "voice/model/VoiceBuffer.h"
#include "voice/model/VoiceCommonBlock.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A converted voice's or kit's name -> the full path of the file written.
using ConvertedFileList = std::map<std::string, juce::String>;
// VoiceGroupName ("Voi") and KitGroupName ("Kit") -> their lists.
using ConvertedFileLists = std::map<std::string, std::shared_ptr<ConvertedFileList>>;

struct SoundFontConversionReport
{
    struct FailedFile
    {
        std::string name; // as it would have been listed
        juce::String path;
    };

    // SoundFontReader::read: the file size, or unreadable / malformed.
    int64_t readResult = 0;
    // Why the bank could not be read, or why the conversion stopped early.
    std::string error;
    // Outputs whose file could not be written; they are not in the lists.
    std::vector<FailedFile> failedFiles;
    // Zones left out because no layer had room (40 per voice, 20 per kit key).
    int droppedSplits = 0;

    bool succeeded() const { return readResult >= 0 && error.empty() && failedFiles.empty(); }
};

// Converts the bank into the folder outputFolder/<bank base name> (made
// unique with "(1)", "(2)", ...): voices into its subfolder "voi", kits into
// "kit". Both lists are created in `result` when missing and receive every
// file written. Nothing is thrown; the report says what failed.
SoundFontConversionReport convertSoundFontToSoundBank (ConvertedFileLists& result, const juce::String& soundFontPath,
                                                       const juce::String& outputFolder);

// One zone as a split record playing `sample`, a copy of the zone's
// SoundFont sample (its window of the pool, from the sample's start). The end
// of the sample's data may grow by silence that the record's loop needs; the
// sample is shared by every record of one output that uses the same
// SoundFont sample.
void regionToSplitRecord (InstrumentSplitRecord& record, const SF_Region& region,
                          const std::shared_ptr<QRN_Sample>& sample, bool drum);

// path + extension when nothing exists there, else the first of path +
// "(1)" + extension, path + "(2)" + extension, ... that does not exist.
juce::String uniquePath (const juce::String& path, const juce::String& extension = {});

// A name read from a bank (system code page) as one file-name component:
// no path separators, no characters a file name cannot hold, no control
// characters, no leading or trailing blanks, no trailing dots, no device
// names; "_" when nothing is left.
juce::String convertedFileStem (const std::string& name);

// The voice file of one parameter block: every record is one mono split,
// placed in the first of the 40 layers where its key range fits; the samples
// are the records' own (each written once). False when the file could not be
// written. droppedSplits, when given, is raised by the records left out.
// buffer, when given, is emptied and used for the samples (a conversion
// hands one buffer from file to file); else a buffer of its own is made.
bool writeConvertedVoiceFile (const QRN_Parameter_R8& parameterBlock, const VoiceCommonBlock& common,
                              const juce::String& path, int* droppedSplits = nullptr,
                              std::shared_ptr<VoiceBuffer> buffer = nullptr);

// The kit file of per-key parameter blocks (key -> block) with their
// exclusive groups (key -> group 1..7; missing keys have none). Each record
// takes one of a key's 20 layers.
bool writeConvertedKitFile (const std::map<int, QRN_Parameter_R8>& keyBlocks,
                            const std::map<int, uint8_t>& exclusiveGroups, const VoiceCommonBlock& common,
                            const juce::String& path, int* droppedSplits = nullptr,
                            std::shared_ptr<VoiceBuffer> buffer = nullptr);
