#include "arpeggio/core/ArpBatchConvert.h"

#include "arpeggio/core/ArpFile.h"
#include "arpeggio/core/MidiToArp.h"
#include "platform/FilePaths.h"
#include "shared/FileUtils.h"
#include "voice/model/SoundFontConversion.h"

#include <algorithm>

std::unique_ptr<ArpData> arpeggioFromFile (const juce::String& path)
{
    const auto extension = extensionOfPath (path).toLowerCase();
    if (extension != ".arp" && extension != ".mid")
        return nullptr;
    const auto bytes = readFileBytes (path);
    if (extension == ".arp")
        return readArpFile (bytes.data(), bytes.size());

    ArpPhraseTables tables;
    int rate = 0;
    if (convertMidiToArp (bytes.data(), bytes.size(), tables, rate) != midiToArpOk)
        return nullptr;
    return buildPhraseArpData (tables, rate);
}

ArpBatchResult convertArpFolder (const juce::String& folderPath, const std::string& stamp)
{
    ArpBatchResult result;
    const auto folder = fileForPath (folderPath);
    if (folderPath.isEmpty() || ! folder.isDirectory())
        return result;

    // Listed before the output folder exists; in name order, so that of two
    // files that give the same name the later one in the list wins every time.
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
        const auto data = arpeggioFromFile (file.getFullPathName());
        if (data == nullptr)
            continue;
        const auto target = joinPath (result.outputFolder, file.getFileNameWithoutExtension() + ".arp");
        if (writeFileVector (target, writeArpFile (*data)))
            result.written.add (target);
    }
    return result;
}
