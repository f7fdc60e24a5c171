#include "arpeggio/core/ArpBatchConvert.h"

#include "arpeggio/core/ArpFile.h"
#include "arpeggio/core/MidiReader.h"
#include "arpeggio/core/MidiToArp.h"
#include "platform/FilePaths.h"
#include "shared/FileUtils.h"
#include "voice/model/SoundFontConversion.h"

#include <algorithm>
#include <set>

namespace
{
// A MIDI file that did not convert for want of notes: one that reads as MIDI
// and holds none, as against one that does not read.
ArpSkipReason whyNoPhrase (const std::vector<uint8_t>& bytes)
{
    MidiReader reader;
    reader.load (bytes.data(), bytes.size());
    if (reader.parseHeader() != MidiReader::headerOk || ! reader.parseTracks())
        return ArpSkipReason::notConvertible;
    reader.buildSequence();
    return reader.notes().empty() ? ArpSkipReason::noNotes : ArpSkipReason::notConvertible;
}
} // namespace

std::unique_ptr<ArpData> arpeggioFromFile (const juce::String& path, ArpSkipReason& why)
{
    why = ArpSkipReason::notConvertible;
    const auto extension = extensionOfPath (path).toLowerCase();
    if (extension != ".arp" && extension != ".mid")
        return nullptr;
    // The shared read takes regular files only: a pipe gives nothing at once.
    const auto bytes = readFileBytes (path);
    if (extension == ".arp")
    {
        // A damaged file is passed over, not rewritten with defaults for what it lost.
        ArpFileProblem problem;
        auto data = readWholeArpFile (bytes.data(), bytes.size(), problem);
        if (data != nullptr)
            why = ArpSkipReason::none;
        return data;
    }

    ArpPhraseTables tables;
    int rate = 0;
    switch (convertMidiToArp (bytes.data(), bytes.size(), tables, rate))
    {
        case midiToArpOk: why = ArpSkipReason::none; return buildPhraseArpData (tables, rate);
        case midiToArpTooManySteps: why = ArpSkipReason::tooManySteps; break;
        case midiToArpTooManyNotes: why = ArpSkipReason::tooManyNotes; break;
        default: why = whyNoPhrase (bytes); break;
    }
    return nullptr;
}

std::unique_ptr<ArpData> arpeggioFromFile (const juce::String& path)
{
    ArpSkipReason why;
    return arpeggioFromFile (path, why);
}

int ArpBatchResult::filesWritten() const
{
    std::set<juce::String> names (written.begin(), written.end());
    return (int) names.size();
}

ArpBatchResult convertArpFolder (const juce::String& folderPath, const std::string& stamp)
{
    ArpBatchResult result;
    const auto folder = fileForPath (folderPath);
    if (folderPath.isEmpty() || ! folder.isDirectory())
        return result;

    // Listed before the output folder exists; in name order, so that of two
    // files that give the same name the later one in the list wins every time.
    // The listing only reads the folder: no entry is opened here.
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*");
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        const int byName = a.getFileName().compareIgnoreCase (b.getFileName());
        return byName != 0 ? byName < 0 : a.getFileName() < b.getFileName();
    });

    // A second run within the same second writes beside the first one's folder.
    const auto output = fileForPath (uniquePath (joinPath (folder.getFullPathName(), juce::String (stamp))));
    if (! output.createDirectory())
        return result;
    result.outputFolder = output.getFullPathName();

    for (const auto& file : files)
    {
        ArpSkipReason why;
        const auto data = arpeggioFromFile (file.getFullPathName(), why);
        switch (why)
        {
            case ArpSkipReason::none: break;
            case ArpSkipReason::notConvertible: ++result.notConvertible; break;
            case ArpSkipReason::tooManySteps: ++result.tooManySteps; break;
            case ArpSkipReason::tooManyNotes: ++result.tooManyNotes; break;
            case ArpSkipReason::noNotes: ++result.noNotes; break;
        }
        if (data == nullptr)
            continue;
        const auto target = joinPath (result.outputFolder, file.getFileNameWithoutExtension() + ".arp");
        if (writeFileVector (target, writeArpFile (*data)))
            result.written.add (target);
        else
            ++result.notWritten;
    }
    return result;
}
