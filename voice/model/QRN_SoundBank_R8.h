#pragma once
// A sound bank: for each of the 128 program numbers the instruments that
// answer to it under different bank-select values, the drum sets, every
// parameter block and all sample data, laid out so that the keyboard can play
// it in place.
//
// File layout (little-endian; word offsets are byte positions / 4; lists end
// with 0x88888888): a 32-byte header, the 128-word program table, the drum-set
// index, the 128 program lists and one more end word, the drum sets, the
// parameter blocks (none crossing a 128 KiB page) and the 32-byte aligned
// sample data, zero-padded to a multiple of 1,024 bytes.
//
// A bank is used by one thread at a time; nothing here locks.
#include "voice/model/QRN_Parameter_R8.h"
#include "voice/model/QRN_Sample.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One instrument of a program slot. The key holds the bank-select LSB in byte
// 0 and the MSB in byte 1 (7 bits each); the word offset is filled in by the
// layout.
struct ProgramEntry
{
    uint32_t key = 0;
    uint32_t wordOffset = 0;
    std::shared_ptr<QRN_Parameter_R8> block;

    uint8_t bankMsb() const { return static_cast<uint8_t> ((key >> 8) & 0x7F); }
    uint8_t bankLsb() const { return static_cast<uint8_t> (key & 0x7F); }
    int bankNumber() const { return bankMsb() * 128 + bankLsb(); }
};

// The instruments of one program number, sorted by bank number.
struct ProgramSlot
{
    std::vector<ProgramEntry> entries;
};

// A drum set: one parameter block per note from startNote to endNote - 1.
class SoundBankInstrument
{
public:
    uint8_t program = 0;
    uint8_t bankMsb = 0;
    uint8_t bankLsb = 0;
    uint8_t endNote = 0; // the last note plus one
    uint8_t startNote = 0;
    uint8_t reserved[2] = {};          // read from the file, written as 0
    std::vector<uint32_t> noteOffsets; // word offsets of the notes' blocks, filled in by the layout
    std::vector<std::vector<uint8_t>> groupLists; // notes of each exclusive group, by group number
    std::vector<std::shared_ptr<QRN_Parameter_R8>> notePrograms;

    // A copy of the exclusive-group note lists.
    std::vector<std::vector<uint8_t>> exclusiveGroups() const { return groupLists; }
    // The 24-bit key of the drum-set index: program, MSB << 8, LSB << 16.
    uint32_t indexKey() const
    {
        return uint32_t (program) | (uint32_t (bankMsb) << 8) | (uint32_t (bankLsb) << 16);
    }
};

class QRN_SoundBank_R8
{
public:
    static constexpr uint32_t newBankId = 0x12345670;
    static constexpr uint32_t endOfList = 0x88888888;
    static constexpr uint32_t defaultDeviceBase = 0x60000000;
    static constexpr size_t headerSize = 32;
    static constexpr size_t nameSize = 20;
    static constexpr int programCount = 128;

    // Results of loadFromFile and saveToFile besides a size.
    static constexpr int32_t unreadable = -1; // no bytes could be read, or the file could not be written
    static constexpr int32_t malformed =
        -2; // the bytes are not a complete bank, or the bank cannot be laid out

    QRN_SoundBank_R8();

    // Stores at most 19 characters and zero-fills the rest of the 20 bytes.
    void setName (const std::string& name);
    std::string getName() const;

    // Reads a bank file and replaces this bank's content with it (deviceBase
    // stays). Returns the file size, or unreadable / malformed; on a failure
    // the bank is left as it was. Every header word, list, count and wave
    // address is checked against the file. The samples of a bank loaded from
    // a file borrow their bytes from one copy of the file in memory
    // (QRN_Sample::bytes); those loaded from bytes own copies.
    int32_t loadFromFile (const juce::String& path);
    int32_t loadFromBytes (const std::vector<uint8_t>& bytes);

    // Lays the bank out and writes it through a temporary file beside the
    // target. Returns the bytes written (a multiple of 1,024) or a negative result.
    int32_t saveToFile (const juce::String& path);
    // The file image of saveToFile; empty when the bank cannot be laid out.
    std::vector<uint8_t> saveToBytes();
    // The same image handed to `write` piece by piece (the parameter part,
    // then each sample and the zero bytes around it), so a large bank is
    // written out without a second copy of its samples in memory. Returns the
    // image size, malformed when the bank cannot be laid out (nothing
    // written), or unreadable when `write` returned false.
    using ImageWriter = std::function<bool (const uint8_t* bytes, size_t length)>;
    int64_t writeImage (const ImageWriter& write);

    // The layout alone: section positions, block and sample positions, sample
    // trimming (unused samples are dropped). Returns the end of the sample
    // data, or malformed when an entry refers to a block that is not in the
    // parameter blocks, a record refers to a sample that is not in the
    // samples, or the bank would pass 2 GiB.
    int32_t computeSize();

    // The block of the first entry of that program's slot with that MSB and
    // LSB; null when there is none or the program is outside 0..127.
    std::shared_ptr<QRN_Parameter_R8> findProgramEntry (int program, int msb, int lsb) const;
    // The first drum set with those three bytes (in index order), or null.
    // The pointer is valid until the drum sets change.
    const SoundBankInstrument* findInstrument (int program, int msb, int lsb) const;

    // Inserts an entry after every entry of the slot whose bank number is not
    // greater (bank number = MSB x 128 + LSB); with append the block also joins
    // the parameter blocks. False (and nothing added) for a program outside
    // 0..127, a bank number outside 0..16,383 or no block.
    bool addInstrumentToProgram (int program, int bankNumber, std::shared_ptr<QRN_Parameter_R8> block,
                                 bool append);
    // Adds a drum set for the notes startNote..endNote, one block per note;
    // every record of every block gets the full key range (bit-7 flags kept).
    // Inserted after every drum set whose key is not greater. False (and
    // nothing added) when the numbers are out of range, the block count is not
    // endNote - startNote + 1, or a group list has 136 notes or more.
    bool addDrumset (int program, int bankNumber, const std::vector<std::vector<uint8_t>>& exclusiveGroups,
                     const std::vector<std::shared_ptr<QRN_Parameter_R8>>& noteBlocks, int startNote,
                     int endNote, bool append);

    // Appends the sample; with reuse, an identical sample already in the bank
    // is used instead. Returns the sample the bank holds.
    std::shared_ptr<QRN_Sample> addSample (std::shared_ptr<QRN_Sample> sample, bool reuse);
    std::shared_ptr<QRN_Sample> findIdenticalSample (const std::shared_ptr<QRN_Sample>& sample) const;

    // Takes over all instruments and samples of another bank: identical
    // samples are stored once (the other bank's records are pointed at the
    // sample kept here), its blocks, program entries and drum sets are
    // inserted as by the add operations. False only for the bank itself.
    bool mergeBank (QRN_SoundBank_R8& other);

    // Replaces every bank-select LSB (program entries, drum-set index, drum
    // sets) that the map holds by its mapped value (7 bits); others stay. The
    // slots and the index stay sorted.
    void remapBankLsb (const std::map<uint8_t, uint8_t>& lsbMap);
    void remapBankLsbs (const std::map<uint8_t, uint8_t>& lsbMap) { remapBankLsb (lsbMap); }

    // Reads an instrument file and its WAV samples into a parameter block of
    // this bank (samples found by name or appended). Problems go to the log as
    // fixed English lines; null on failure. The sample names of the file must
    // stay inside sampleFolder.
    std::shared_ptr<QRN_Parameter_R8> loadInstrumentFile (const juce::File& instrumentFile,
                                                          const juce::File& sampleFolder,
                                                          std::vector<std::string>& log);

    // --- Accessors ---
    const std::vector<SoundBankInstrument>& getDrumsets() const { return drumsets; }
    const std::array<ProgramSlot, programCount>& getProgramSlots() const { return programSlots; }
    const std::vector<std::shared_ptr<QRN_Parameter_R8>>& getParameterBlocks() const
    {
        return parameterBlocks;
    }
    std::vector<std::shared_ptr<QRN_Parameter_R8>>& getParameterBlocks() { return parameterBlocks; }
    const std::vector<std::shared_ptr<QRN_Sample>>& getSamples() const { return samples; }
    const std::vector<std::pair<uint32_t, uint32_t>>& getDrumsetIndex() const { return drumsetIndex; }
    const std::array<uint32_t, programCount>& getProgramTable() const { return programTable; }
    uint32_t getSampleDataOffset() const { return sampleDataOffset; }
    uint32_t getParameterWordOffset() const { return parameterWordOffset; }
    // Bytes from the start of the parameter blocks to the start of the sample data, after a layout.
    uint32_t getParameterAreaSize() const
    {
        return sampleDataOffset >= parameterWordOffset * 4 ? sampleDataOffset - parameterWordOffset * 4 : 0;
    }
    uint64_t getLargestSampleSize() const { return largestSampleSize; }
    uint32_t getDeviceBase() const { return deviceBase; }
    void setBaseAddress (uint32_t address) { deviceBase = address; }

    uint32_t bankId = newBankId;

private:
    struct Layout;
    bool layOut (Layout& layout);
    // Lays the bank out and fills `head` with the image up to the sample data.
    bool layOutImage (Layout& layout, std::vector<uint8_t>& head);
    // With a lender (the block that holds the bytes) the samples borrow their bytes from it.
    int32_t load (const uint8_t* bytes, size_t size, const std::shared_ptr<const uint8_t[]>& lender);
    static bool parse (const uint8_t* bytes, size_t size, const std::shared_ptr<const uint8_t[]>& lender,
                       QRN_SoundBank_R8& into);

    uint32_t parameterWordOffset = 0;
    uint32_t sampleDataOffset = 0;
    std::array<uint8_t, nameSize> bankName{};
    std::array<uint32_t, programCount> programTable{};
    std::vector<std::pair<uint32_t, uint32_t>> drumsetIndex; // key, word offset
    std::array<ProgramSlot, programCount> programSlots;
    std::vector<SoundBankInstrument> drumsets; // parallel to drumsetIndex
    std::vector<std::shared_ptr<QRN_Parameter_R8>> parameterBlocks;
    std::vector<std::shared_ptr<QRN_Sample>> samples;

    // Section positions of the last layout.
    uint32_t drumsetIndexStart = 0;
    uint32_t programListsStart = 0;
    uint32_t drumsetsStart = 0;
    uint32_t parameterBlocksStart = 0;

    uint32_t deviceBase = defaultDeviceBase;
    uint64_t largestSampleSize = 0;
};
