#pragma once
// Reads a SoundFont 2 bank (RIFF form "sfbk" with the lists "INFO", "sdta" and
// "pdta") into the object model of SoundFontObjects.h and flattens it into
// regions.
//
// The file is read chunk by chunk: the sample words go straight from the file
// into one pool that the samples share, the other chunks are small. Every
// header, chunk size, record count, index and sample range is checked against
// the file; a bank that fails a check is refused as a whole (read returns
// malformed and getError says why) and the reader is left empty.
//
// One reader is used by one thread at a time.
#include "voice/model/SoundFontObjects.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class SoundFontReader
{
public:
    static constexpr int64_t unreadable = -1; // the file cannot be opened
    static constexpr int64_t malformed = -2;  // the bytes are not a complete, consistent SoundFont 2 bank

    SoundFontReader();
    ~SoundFontReader();
    SoundFontReader (const SoundFontReader&) = delete;
    SoundFontReader& operator= (const SoundFontReader&) = delete;

    // Reads and links a bank. Returns the file size, or unreadable / malformed.
    int64_t read (const juce::String& path);
    // The same from bytes in memory (the bytes are only read during the call).
    int64_t readFromMemory (const uint8_t* bytes, size_t size);

    // Why the last read failed; empty after a successful one.
    const std::string& getError() const { return error; }

    // The banks (ascending) of all presets with that program number, the
    // terminal preset record excluded.
    std::set<int> banksForProgram (int program) const;
    // The regions, in list order, whose preset has that program number and bank.
    std::vector<const SF_Region*> regionsFor (int program, int bank) const;
    // The shared samples in "shdr" order (the terminal record excluded).
    const std::vector<std::shared_ptr<SF_Sample>>& samples() const { return sampleList; }

    const std::vector<std::unique_ptr<SF_Preset>>& presets() const { return presetList; }
    const std::vector<std::unique_ptr<SF_Instrument>>& instruments() const { return instrumentList; }
    const std::vector<std::unique_ptr<SF_Region>>& regions() const { return regionList; }
    const std::vector<std::unique_ptr<SF_Zone>>& presetZones() const { return presetZoneList; }
    const std::vector<std::unique_ptr<SF_Zone>>& instrumentZones() const { return instrumentZoneList; }
    const std::vector<std::unique_ptr<SF_Generator>>& presetGenerators() const { return presetGeneratorList; }
    const std::vector<std::unique_ptr<SF_Generator>>& instrumentGenerators() const
    {
        return instrumentGeneratorList;
    }
    const std::vector<std::unique_ptr<SF_Modulator>>& presetModulators() const { return presetModulatorList; }
    const std::vector<std::unique_ptr<SF_Modulator>>& instrumentModulators() const
    {
        return instrumentModulatorList;
    }

    int64_t getFileSize() const { return fileSize; }
    uint32_t getVersion() const { return version; }
    // The raw bytes of an INFO text chunk ("isng", "INAM", "ICOP", "ICMT",
    // "IENG", "ISFT", "IPRD", "ICRD"), pad bytes included; empty when absent.
    std::vector<uint8_t> getInfoText (const std::string& id) const;
    // The words of the "smpl" chunk.
    const std::shared_ptr<const std::vector<int16_t>>& getPool() const { return pool; }
    // The records of a "pdta" sub-chunk exactly as stored ("phdr", "pbag", ...).
    const std::vector<uint8_t>& getRawRecords (const std::string& id) const;

    class Source;

private:
    int64_t readFrom (Source& source);
    void clear();
    bool fail (const std::string& why);

    bool parseRiff (Source& source);
    bool parseInfo (const std::vector<uint8_t>& payload);
    bool parseSampleData (Source& source, uint64_t offset, uint64_t size);
    bool parsePresetData (const std::vector<uint8_t>& payload);
    bool buildObjects();
    bool linkObjects();
    bool linkGenerator (SF_Generator& generator);

    int64_t fileSize = 0;
    uint32_t version = 0;
    std::map<std::string, std::vector<uint8_t>> infoTexts;
    std::shared_ptr<const std::vector<int16_t>> pool;
    std::map<std::string, std::vector<uint8_t>> rawRecords;
    bool seenSampleData = false;
    bool seenPresetData = false;

    std::vector<std::unique_ptr<SF_Preset>> presetList;
    std::vector<std::unique_ptr<SF_Zone>> presetZoneList;
    std::vector<std::unique_ptr<SF_Modulator>> presetModulatorList;
    std::vector<std::unique_ptr<SF_Generator>> presetGeneratorList;
    std::vector<std::unique_ptr<SF_Instrument>> instrumentList;
    std::vector<std::unique_ptr<SF_Zone>> instrumentZoneList;
    std::vector<std::unique_ptr<SF_Modulator>> instrumentModulatorList;
    std::vector<std::unique_ptr<SF_Generator>> instrumentGeneratorList;
    std::vector<std::shared_ptr<SF_Sample>> sampleList;
    std::vector<std::unique_ptr<SF_Region>> regionList;

    std::string error;
};

// Writes "0x%.8x " of the id as a little-endian number, then its four bytes as characters.
void printChunkId (const uint8_t* id);
