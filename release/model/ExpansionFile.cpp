/*
 * Builds the keyboard's expansion container from part files prepared in a work folder, and takes
 * such a container apart again into part files. A build writes the sound bank, voice-info table,
 * name tables and music part into the work folder, then measures them. It lays them out against
 * the flash block size and capacity, fills an ExpansionHeader, and streams the header, the parts,
 * the zero padding and the music into the output. Splitting checks the header against the file's
 * length, then copies each part from the offsets the header gives. Build steps fail by throwing
 * BuildFailure, which buildExpansionFile catches before it removes the work folder.
 */
#include "release/model/ExpansionFile.h"

#include "release/model/MusicPartBuilder.h"
#include "release/model/RefPackInfo.h"
#include "release/model/ResolvedPaths.h"
#include "release/model/StreamCopy.h"
#include "shared/AppFolders.h"
#include "shared/FileUtils.h"
#include "voice/model/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>

// --- Header ---------------------------------------------------------------------

std::array<uint8_t, ExpansionHeader::byteSize> ExpansionHeader::toBytes() const
{
    // Zero-initialised, so bytes 24-31, the terminating 0 copied after each magic and the tail
    // from 194 on stay zero.
    std::array<uint8_t, byteSize> b {};
    std::memcpy (b.data(), "ExP", 4);
    std::memcpy (b.data() + 4, "V01", 4);
    writeU32LE (b.data() + 8, musicOffset);
    writeU32LE (b.data() + 12, styleBlockOffset);
    writeU32LE (b.data() + 16, arpBlockOffset);
    writeU32LE (b.data() + 20, padBlockOffset);
    // The device area fills the bytes from 32 up to the bank size at 172.
    std::copy (deviceArea.begin(), deviceArea.end(), b.begin() + 32);
    writeU32LE (b.data() + 172, bankSize);
    writeU32LE (b.data() + 176, voiceInfoSize);
    writeU32LE (b.data() + 180, nameTableSize);
    // Fixed filler fields at 184, 188 and 192 are written as all-ones; fromBytes does not read
    // them back.
    writeU16LE (b.data() + 184, 0xFFFF);
    writeU16LE (b.data() + 186, blockCount);
    writeU32LE (b.data() + 188, 0xFFFFFFFF);
    writeU16LE (b.data() + 192, 0xFFFF);
    return b;
}

bool ExpansionHeader::fromBytes (const uint8_t* b, ExpansionHeader& header)
{
    // The zero bytes after the magic and the version are not compared.
    if (std::memcmp (b, "ExP", 3) != 0 || std::memcmp (b + 4, "V01", 3) != 0)
        return false;
    header.musicOffset = readU32LE (b + 8);
    header.styleBlockOffset = readU32LE (b + 12);
    header.arpBlockOffset = readU32LE (b + 16);
    header.padBlockOffset = readU32LE (b + 20);
    // Reads byteSize bytes without a length check, so the caller must supply a whole header, as
    // splitInto does after comparing the file length.
    std::copy (b + 32, b + 32 + instrumentRecordSize, header.deviceArea.begin());
    header.bankSize = readU32LE (b + 172);
    header.voiceInfoSize = readU32LE (b + 176);
    header.nameTableSize = readU32LE (b + 180);
    header.blockCount = readU16LE (b + 186);
    return true;
}

ExpansionWorkPaths makeReleaseWorkPaths (const juce::String& root)
{
    const auto folder = fileForPath (root);
    const auto child = [&folder] (const char* name) { return folder.getChildFile (name).getFullPathName(); };
    const juce::String bin = ContentFileExtensions::Bin;
    return { root,
             child (WorkVoiceFolderName),
             child ((WorkTableName + bin).toRawUTF8()),
             child ((WorkNameTableName + bin).toRawUTF8()),
             child ("BIN"),
             child ("music") };
}

int layOutExpansion (uint64_t bankSize, uint64_t voiceInfoSize, uint64_t nameTableSize, const InstrumentInfo& info,
                     ExpansionLayout& layout)
{
    // Cleared first, so a failing layout leaves zeros in every field.
    layout = {};
    const uint64_t blockSize = info.flashBlockSize;
    if (blockSize == 0 || info.flashBlockCount == 0)
        return expansionFailed;
    const uint64_t parts = bankSize + voiceInfoSize + nameTableSize;
    // The 32 bytes count with the parts toward the block boundary: with parts of 1000 and blocks
    // of 256, 1032 % 256 = 8, padding is 248, and 1280 bytes make 5 whole blocks.
    const uint64_t rest = (parts + 32) % blockSize;
    const uint64_t padding = rest == 0 ? 0 : blockSize - rest;
    // Capacity is blockSize * flashBlockCount; the padding alone can push a build over it.
    if (parts + 32 + padding > blockSize * info.flashBlockCount)
        return expansionTooLarge;
    layout.partsSize = parts;
    layout.padding = padding;
    // The music starts after the full 204-byte header, not the 32 bytes used for rounding: 204 +
    // 1000 + 248 = 1452 in the example above.
    layout.musicOffset = ExpansionHeader::byteSize + parts + padding;
    return expansionBuilt;
}

// --- Build -------------------------------------------------------------------------

namespace
{
// A failed step: its problem line goes to the errors, the build returns -1.
struct BuildFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Turns a failed check into a BuildFailure carrying the problem line, caught at the end of
// buildExpansionFile.
void require (bool condition, const juce::String& problem)
{
    if (! condition)
        throw BuildFailure (problem.toStdString());
}

void removeFolder (const juce::String& root)
{
    if (root.isEmpty())
        return; // never the current folder
    std::error_code ignored;
    // Errors are ignored: a folder that cannot be removed does not fail the step.
    std::filesystem::remove_all (fileForPath (root).getFullPathName().toStdString(), ignored);
}

// Header fields are 32 bits; the casts into them are guarded with this.
bool fitsIn32 (uint64_t value) { return value <= std::numeric_limits<uint32_t>::max(); }

// The parts are work files, read once by the container writer and then
// removed: they are written without the sync of a lasting save.
template <typename Produce>
bool writeWorkFileWith (const juce::String& path, Produce&& produce)
{
    const auto file = fileForPath (path);
    // juce::FileOutputStream appends to an existing file, so old bytes would stay in front of the
    // new ones; deleteFile also succeeds when nothing is there.
    if (! file.deleteFile())
        return false;
    juce::FileOutputStream out (file, 1 << 18); // many small samples in few writes
    // When produce returns false, the stream is not flushed and a partial file stays behind.
    if (! out.openedOk() || ! produce (out))
        return false;
    out.flush();
    // Write errors held back until the flush show up only in the stream status.
    return out.getStatus().wasOk();
}

bool writeWorkFile (const juce::String& path, const std::vector<uint8_t>& bytes)
{
    return writeWorkFileWith (path, [&bytes] (juce::FileOutputStream& out) { return out.write (bytes.data(), bytes.size()); });
}

// The bank's image goes to its work file sample by sample: a whole image in
// memory beside the bank would hold every sample twice.
bool writeBankWorkFile (const juce::String& path, QRN_SoundBank_R8& bank)
{
    return writeWorkFileWith (path, [&bank] (juce::FileOutputStream& out) {
        // Each chunk goes straight to the stream; a writeImage result of 0 or less counts as
        // failure.
        return bank.writeImage ([&out] (const uint8_t* bytes, size_t length) { return out.write (bytes, length); }) > 0;
    });
}

uint64_t partSize (const juce::String& path)
{
    const auto size = readableFileSize (path);
    // A missing, unreadable or empty part stops the build, since every part must hold at least one
    // byte.
    require (size.has_value() && *size > 0, "A part of the expansion file is missing: " + path);
    return *size;
}
} // namespace

int buildExpansionFile (const std::vector<std::shared_ptr<RefPackInfo>>& packs, InstrumentInfo info,
                        const juce::String& outputPath, std::vector<juce::String>& errors, QRN_SoundBank_R8& bank,
                        const PackContents& contents)
{
    return buildExpansionFile (packs, info, outputPath, errors, bank, contents, AppFolders::get().TempExportFolder);
}

int buildExpansionFile (const std::vector<std::shared_ptr<RefPackInfo>>& packs, InstrumentInfo info,
                        const juce::String& outputPath, std::vector<juce::String>& errors, QRN_SoundBank_R8& bank,
                        const PackContents& contents, const juce::String& workRoot)
{
    // Stays -1 unless the last step succeeds or the too-large branch sets -2 before its throw.
    int result = expansionFailed;
    try
    {
        require (workRoot.isNotEmpty(), "There is no work folder for the expansion file.");
        // The work folders are emptied while the jobs run: an output in one,
        // reached through a link or not, would be lost after it was reported
        // written. Checked before anything is deleted.
        const auto& folders = AppFolders::get();
        // workRoot is listed as well, since a caller-given root may be neither of the program's
        // folders.
        for (const auto& folder : { workRoot, folders.TempExportFolder, folders.TempMergeFolder })
            require (! pathLiesIn (outputPath, folder),
                     "The expansion file cannot be written into a work folder of the program: " + outputPath);
        // Parts left from an earlier build go before the folder is made anew, so stale files are
        // never measured.
        removeFolder (workRoot);
        // isDirectory is checked as well, so the work paths below always lie inside a real folder.
        require (fileForPath (workRoot).createDirectory().wasOk() && fileForPath (workRoot).isDirectory(),
                 "The work folder cannot be created: " + workRoot);
        const auto paths = makeReleaseWorkPaths (workRoot);

        // The bank holds every sample (it shares the pool's storage): the
        // buffer's list is not needed again, and letting it go leaves the bank
        // the only holder of the samples' memory.
        for (const auto& [lsb, pack] : contents)
            if (pack != nullptr && pack->voiceData.buffer != nullptr && bank.bankId == expansionBankId)
                pack->voiceData.buffer->clearSamples();

        // Set before the image is written, so the image uses the target keyboard's base address.
        bank.setBaseAddress (info.soundBankBaseAddress);
        require (writeBankWorkFile (paths.bank, bank), "The sound bank cannot be written: " + paths.bank);

        const auto voiceInfo = buildVoiceInfoTable (contents);
        // An empty table fails with the same line as a failed write.
        require (! voiceInfo.empty() && writeWorkFile (paths.voiceInfo, voiceInfo),
                 "The voice information table cannot be written: " + paths.voiceInfo);

        NameTableLayout names;
        // The builder adds its own messages to errors and fills names with the block offsets and
        // count used for the header.
        const auto nameTable = buildNameTableData (contents, errors, names);
        if (nameTable.empty())
            throw BuildFailure (std::string()); // a bad style: its message is in the errors
        require (writeWorkFile (paths.nameTable, nameTable), "The name tables cannot be written: " + paths.nameTable);

        MusicPartBuilder music;
        require (music.build (packs, paths.music), "The music part cannot be written: " + paths.music);

        // Sizes are read back from the written files, so the header gives exactly what the
        // container will copy.
        const uint64_t v = partSize (paths.bank), t = partSize (paths.voiceInfo), n = partSize (paths.nameTable);
        ExpansionLayout layout;
        const int fits = layOutExpansion (v, t, n, info, layout);
        if (fits == expansionTooLarge)
        {
            // Set before the throw, so the catch leaves -2 and adds no error line.
            result = expansionTooLarge;
            throw BuildFailure (std::string()); // the page tells the capacities
        }
        // Apart from -2, layOutExpansion fails only for a zero block size or count.
        require (fits == expansionBuilt, "The keyboard's flash block size or count is 0.");

        ExpansionHeader header;
        // Block offsets count from V + T + 224: with V 1000, T 500 and a style offset of 16, the
        // header holds 1740.
        const uint64_t blockBase = v + t + ExpansionHeader::blockOffsetBase;
        // Checked before the narrowing casts below.
        require (fitsIn32 (v) && fitsIn32 (t) && fitsIn32 (n) && fitsIn32 (layout.musicOffset)
                     && fitsIn32 (blockBase + names.padOffset),
                 "The parts of the expansion file pass the 4 GB that its header can point at.");
        header.musicOffset = (uint32_t) layout.musicOffset;
        header.styleBlockOffset = (uint32_t) (blockBase + names.styleOffset);
        header.arpBlockOffset = (uint32_t) (blockBase + names.arpOffset);
        header.padBlockOffset = (uint32_t) (blockBase + names.padOffset);
        header.bankSize = (uint32_t) v;
        header.voiceInfoSize = (uint32_t) t;
        header.nameTableSize = (uint32_t) n;
        header.blockCount = (uint16_t) names.blockCount;
        // The output is touched only here, after every part is in its work file.
        require (writeExpansionContainer (paths, header, outputPath), "The expansion file cannot be written: " + outputPath);
        result = expansionBuilt;
    }
    catch (const BuildFailure& failure)
    {
        // An empty message marks a failure already reported in errors or by the -2 result, so no
        // line is added.
        if (failure.what()[0] != 0)
            errors.push_back (juce::String::fromUTF8 (failure.what()));
    }
    catch (const std::exception& e)
    {
        // Any other standard exception, such as from the file helpers, gets a generic line.
        errors.push_back ("The expansion file cannot be built: " + juce::String (e.what()));
    }
    // Reached after success and after every caught failure, so no parts stay in the work folder.
    removeFolder (workRoot);
    return result;
}

// --- Container ---------------------------------------------------------------------------

bool writeExpansionContainer (const ExpansionWorkPaths& paths, ExpansionHeader header, const juce::String& outputPath)
{
    try
    {
        // Summed in 64 bits from the 32-bit fields, so the total cannot wrap.
        const uint64_t partsEnd = uint64_t (ExpansionHeader::byteSize) + header.bankSize + header.voiceInfoSize
                                  + header.nameTableSize;
        // A music offset inside the parts would make the zero-fill count below wrap around, so it
        // is refused first.
        if (header.musicOffset < partsEnd)
            return false;
        const auto bytes = header.toBytes();
        const auto musicFile = fileForPath (paths.music);
        // The music size is taken once before writing, and exactly that many bytes are copied.
        const auto musicSize = regularFileSize (musicFile);
        if (! musicSize.has_value())
            return false;
        // The steps run in order, and the first that returns false ends the write.
        return writeFileStreamed (outputPath, [&] (const FileChunkWriter& write) {
            return write (bytes.data(), bytes.size())
                   && copyWholeFile (fileForPath (paths.bank), header.bankSize, write)
                   && copyWholeFile (fileForPath (paths.voiceInfo), header.voiceInfoSize, write)
                   && copyWholeFile (fileForPath (paths.nameTable), header.nameTableSize, write)
                   && writeZeroBytes (header.musicOffset - partsEnd, write)
                   && copyWholeFile (musicFile, *musicSize, write);
        });
    }
    catch (const std::exception&)
    {
        // Any exception from the file helpers counts as a failed write.
        return false;
    }
}

// --- Splitter ----------------------------------------------------------------------------

namespace
{
// The parts are work files like the build's, written without the sync of a
// lasting save: most are removed again before the system writes them out.
ExpansionFileProblem copyPart (juce::InputStream& in, uint64_t offset, uint64_t length, const juce::String& target)
{
    // Each part is read from its absolute offset, so the position left by an earlier copy does not
    // matter.
    if (! in.setPosition ((int64_t) offset))
        return ExpansionFileProblem::unreadable;
    if (! fileForPath (target).getParentDirectory().createDirectory().wasOk())
        return ExpansionFileProblem::notWritten;
    // Set inside the producer, so that after writeWorkFileWith returns a short read can be told
    // apart from a failed write.
    bool readEnded = false;
    const bool copied = writeWorkFileWith (target, [&] (juce::FileOutputStream& out) {
        bool writeFailed = false;
        const bool whole = copyStreamBytes (in, length, [&] (const void* bytes, size_t count) {
            writeFailed = ! out.write (bytes, count);
            return ! writeFailed;
        });
        // A read that ends early: the file shrank while it was copied.
        readEnded = ! whole && ! writeFailed;
        return whole;
    });
    if (copied)
        return ExpansionFileProblem::none;
    return readEnded ? ExpansionFileProblem::cutShort : ExpansionFileProblem::notWritten;
}

ExpansionFileProblem openProblem (const juce::String& inputPath)
{
    const auto file = fileForPath (inputPath);
    // Opening failed: a missing path comes first, then anything that is not a regular file, else
    // the file is unreadable.
    if (inputPath.isEmpty() || ! file.exists())
        return ExpansionFileProblem::missing;
    return regularFileSize (file).has_value() ? ExpansionFileProblem::unreadable : ExpansionFileProblem::notPlainFile;
}

ExpansionFileProblem splitInto (const juce::String& inputPath, const ExpansionWorkPaths& paths)
{
    // An empty path is never opened; openProblem then reports it as missing.
    const auto in = inputPath.isEmpty() ? nullptr : openRegularFileStream (fileForPath (inputPath));
    if (in == nullptr)
        return openProblem (inputPath);
    const auto length = (uint64_t) in->getTotalLength();
    std::array<uint8_t, ExpansionHeader::byteSize> bytes {};
    // At most the 204 header bytes are read, fewer for a shorter file, so a short file can still
    // be judged by its start.
    const auto headLength = (size_t) std::min<uint64_t> (length, bytes.size());
    if (in->read (bytes.data(), (int) headLength) != (int) headLength)
        return ExpansionFileProblem::unreadable;
    if (length < ExpansionHeader::byteSize)
    {
        // A file that begins as an expansion file does, as far as it goes, was cut.
        const auto begun = std::min<size_t> (headLength, 3);
        return std::memcmp (bytes.data(), "ExP", begun) == 0 ? ExpansionFileProblem::cutShort
                                                             : ExpansionFileProblem::notExpansionFile;
    }
    ExpansionHeader header;
    if (! ExpansionHeader::fromBytes (bytes.data(), header))
        return ExpansionFileProblem::notExpansionFile;

    // The music part starts behind the name tables (the padding between is
    // not copied) and holds at least one byte. A header that puts it earlier
    // cannot come from a file that was only cut.
    const uint64_t partsEnd = uint64_t (ExpansionHeader::byteSize) + header.bankSize + header.voiceInfoSize
                              + header.nameTableSize;
    if (header.musicOffset < partsEnd)
        return ExpansionFileProblem::partOutside;
    // An offset equal to the length would leave an empty music part, so that counts as cut too: a
    // length of 1452 with an offset of 1452, for example.
    if (partsEnd > length || header.musicOffset >= length)
        return ExpansionFileProblem::cutShort;

    // The three parts are copied back to back from the end of the header, each moving the position
    // on by its size.
    uint64_t position = ExpansionHeader::byteSize;
    const std::pair<uint32_t, const juce::String*> parts[] = {
        { header.bankSize, &paths.bank }, { header.voiceInfoSize, &paths.voiceInfo }, { header.nameTableSize, &paths.nameTable }
    };
    for (const auto& [size, target] : parts)
    {
        if (const auto problem = copyPart (*in, position, size, *target); problem != ExpansionFileProblem::none)
            return problem;
        position += size;
    }
    // The music runs from its offset to the end of the file; the padding before it is skipped.
    return copyPart (*in, header.musicOffset, length - header.musicOffset, paths.music);
}
} // namespace

bool splitExpansionFile (const juce::String& inputPath, const ExpansionWorkPaths& paths, ExpansionFileProblem* problem)
{
    // An exception anywhere in splitting is reported as unreadable.
    auto found = ExpansionFileProblem::unreadable;
    try
    {
        found = splitInto (inputPath, paths);
    }
    catch (const std::exception&)
    {
        found = ExpansionFileProblem::unreadable;
    }
    // The reason is optional; only the boolean result is required.
    if (problem != nullptr)
        *problem = found;
    return found == ExpansionFileProblem::none;
}
