// The release data files: the recent-target list, target and pack files, the
// size caches and instrument-information files, and the expansion files'
// voice-info table and container, their music part as the merge reads it and
// the merge itself. What a reader takes is written again and read back; from
// the first writing on the bytes stay the same.
#include "drivers/FuzzDrivers.h"

#include "device/VoiceTableFormat.h"
#include "release/model/ExpansionFile.h"
#include "release/model/ExpansionMerge.h"
#include "release/model/ExpansionSizes.h"
#include "release/model/InstrumentInfo.h"
#include "release/model/MusicPartBuilder.h"
#include "release/model/RefPackInfo.h"
#include "release/model/ReleaseManager.h"
#include "shared/FileUtils.h"
#include "shared/LanguageManager.h"
#include "style/model/StyleData.h"
#include "voice/model/ByteOrder.h"

#include "style/model/StyleFixtures.h"
#include "support/TempDir.h"
#include "voice/model/VoiceModelFixtures.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

namespace hvfuzz
{
namespace
{
Bytes textBytes (const std::string& text) { return Bytes (text.begin(), text.end()); }

// Pack files that targets name (relative to the target, which lies beside
// them) and content files that packs name; made once per process.
struct ReleaseFolder
{
    // Runs once, from the static in releaseFolder. It writes seven content files, each holding its
    // own name as text, then three packs that each name Piano.voi, Rock.kit and Waltz.sty, stored
    // beside them as Strings, Drums and Pads .HVPack.
    ReleaseFolder()
    {
        for (const auto* name : { "Piano.voi", "Organ.vpi", "Rock.kit", "Jazz.kpt", "Waltz.sty", "Up.arp", "Pad.mpd" })
            dir.child (name).replaceWithText (name);
        for (const auto* name : { "Strings", "Drums", "Pads" })
        {
            // Each pack has no parent and a path inside the folder, so the files it names lie
            // beside it.
            RefPackInfo pack (nullptr, name, path (juce::String (name) + ".HVPack"));
            // Each addFile adds the first entry of its group and must return 0; a failure stops
            // the setup through require.
            require (pack.getVoices()->addFile (path ("Piano.voi"), "Piano", false) == 0
                         && pack.getKits()->addFile (path ("Rock.kit"), "Rock", false) == 0
                         && pack.getCommonGroup (0)->addFile (path ("Waltz.sty"), "Waltz", false) == 0,
                     "the seed packs take their files");
            const auto text = pack.packText();
            // The text is stored at the path the pack was given, which is the file that
            // targetFileSeeds later adds.
            require (dir.child (juce::String (name) + ".HVPack").replaceWithData (text.data(), text.size()),
                     "the seed packs are stored");
        }
    }
    juce::String path (const juce::String& name) const { return dir.child (name).getFullPathName(); }
    // The folder's own part of a path made relative again, so the bytes hold
    // in every process.
    Bytes relative (const std::string& text) const
    {
        // Removes the folder's full path and the slash after it, so "<folder>/Strings.HVPack"
        // becomes "Strings.HVPack"; a path written with another separator stays whole.
        return textBytes (juce::String (text).replace (dir.file().getFullPathName() + "/", "").toStdString());
    }

    hvtest::TempDir dir;
};

const ReleaseFolder& releaseFolder()
{
    // A function-local static: the folder and its files are made on first use and shared by every
    // later run and seed call in the process.
    static const ReleaseFolder folder;
    return folder;
}
} // namespace

bool runRecentTargets (const uint8_t* data, size_t size)
{
    const auto paths = parseRecentTargetList (data, size);
    const auto bytes = recentTargetListBytes (paths);
    require (parseRecentTargetList (bytes.data(), bytes.size()) == paths, "a written list reads back");
    // An input that yields no paths counts as refused, though the round trip above is still
    // checked for it.
    return ! paths.empty();
}

std::vector<Bytes> recentTargetsSeeds()
{
    // The seeds mix a Unix path, a path with a non-ASCII folder name and a path with backslashes.
    return { recentTargetListBytes ({ "/home/u/Targets/Show.HVTarget", juce::String::fromUTF8 ("/home/u/\xE7\x9B\xAE.HVTarget"),
                                      "C:\\Users\\u\\Old.HVTarget" }),
             recentTargetListBytes ({ "/a.HVTarget" }) };
}

bool runTargetFile (const uint8_t* data, size_t size)
{
    const auto& folder = releaseFolder();
    const auto path = folder.path ("t.HVTarget");
    ReleaseTarget target (path);
    std::vector<juce::String> failed;
    // A refused target must list exactly its own path in failed and nothing else.
    if (target.loadTargetBytes (reinterpret_cast<const char*> (data), size, failed) != 0)
    {
        require (failed == std::vector<juce::String> { path }, "a refused target reports itself");
        return false;
    }
    std::vector<juce::String> unread;
    // Packs whose files could not be read stay in the target. Each must refuse to be saved, and
    // the paths gathered here must equal failed in the same order.
    for (const auto& pack : target.getPacks())
    {
        if (! pack->isReadable())
        {
            unread.push_back (pack->getPath());
            require (! pack->savePackFile (pack->getPath()), "a pack whose file was not read is never written");
            continue;
        }
        require (hasPackExtension (pack->getPath()) && juce::File (pack->getPath()).existsAsFile(),
                 "every pack read is an existing pack file");
    }
    require (failed == unread, "each pack whose file was not read is kept and reported, in order");

    // From the first writing on, the text stays fixed: loaded into a fresh target and written
    // again, it must give the same text and the same number of packs.
    const auto text = target.targetText();
    ReleaseTarget again (path);
    failed.clear();
    require (again.loadTargetBytes (text.data(), text.size(), failed) == 0 && again.targetText() == text
                 && again.getPacks().size() == target.getPacks().size(),
             "a written target reads back the same, with every pack it listed");
    // A target that lists no packs counts as refused even though it loaded.
    return ! target.getPacks().empty();
}

std::vector<Bytes> targetFileSeeds()
{
    const auto& folder = releaseFolder();
    ReleaseTarget target (folder.path ("t.HVTarget"));
    // All three packs that ReleaseFolder wrote are added; a negative result stops the setup.
    for (const auto* name : { "Strings", "Drums", "Pads" })
        require (target.addPackFromFile (folder.path (juce::String (name) + ".HVPack"), false) >= 0,
                 "the seed target takes its packs");
    // This is set after the packs are added and before targetText is taken, so the seed text is
    // written with this LSB in place.
    target.getPacks()[0]->setBankLsb (9);
    // Made relative so that the seed bytes do not depend on this process's temp folder.
    return { folder.relative (target.targetText()) };
}

bool runPackFile (const uint8_t* data, size_t size)
{
    const auto path = releaseFolder().path ("p.HVPack");
    // Loaded at a fixed path inside the release folder, with no parent and an empty name that the
    // loaded text must fill.
    RefPackInfo pack (nullptr, {}, path);
    if (pack.loadPackBytes (reinterpret_cast<const char*> (data), size) != 0)
        return false;
    // The limit counts UTF-8 bytes, not characters, so a name of multi-byte letters can exceed it
    // with fewer than releaseNameLimit characters.
    require (pack.getName().isNotEmpty() && (size_t) pack.getName().getNumBytesAsUTF8() <= releaseNameLimit,
             "a pack name is never empty and never too long");
    // Each voice, kit and common group must accept the path of every entry it ended up with.
    for (const auto* group : { pack.getVoices().get(), pack.getKits().get() })
        for (const auto& entry : group->getFiles())
            require (group->acceptsPath (entry->getPath()), "a voice or kit entry has its group's kind");
    for (const auto& [kind, group] : pack.getCommonGroups())
        for (const auto& entry : group->getFiles())
            require (group->acceptsPath (entry->getPath()), "a common entry has its group's kind");

    const auto text = pack.packText();
    RefPackInfo again (nullptr, {}, path);
    require (again.loadPackBytes (text.data(), text.size()) == 0 && again.packText() == text,
             "a written pack reads back the same");
    return true;
}

std::vector<Bytes> packFileSeeds()
{
    const auto& folder = releaseFolder();
    // The seed names carry a non-ASCII letter, an ampersand and double quotes. addFile must return
    // each entry's position in its group, so the second voice gives 1.
    RefPackInfo pack (nullptr, juce::String::fromUTF8 ("Str\xC3\xA4nge & Pads"), folder.path ("p.HVPack"));
    require (pack.getVoices()->addFile (folder.path ("Piano.voi"), "Piano", false) == 0
                 && pack.getVoices()->addFile (folder.path ("Organ.vpi"), "Organ \"B3\"", false) == 1
                 && pack.getKits()->addFile (folder.path ("Jazz.kpt"), "Jazz", false) == 0
                 && pack.getCommonGroup (1)->addFile (folder.path ("Up.arp"), "Up", false) == 0
                 && pack.getCommonGroup (2)->addFile (folder.path ("Pad.mpd"), "Pad", false) == 0,
             "the seed pack takes its files");
    // The second seed is an empty pack with no path, made relative the same way.
    return { folder.relative (pack.packText()), folder.relative (RefPackInfo (nullptr, "Empty", {}).packText()) };
}

bool runSizeCache (const uint8_t* data, size_t size)
{
    const auto list = parseSizeCache (reinterpret_cast<const char*> (data), size);
    // An input that yields no entries counts as refused; every input must still survive being
    // written and parsed again.
    const auto text = sizeCacheText (list);
    require (parseSizeCache (text.data(), text.size()) == list, "a written cache reads back");
    return ! list.empty();
}

std::vector<Bytes> sizeCacheSeeds()
{
    // Two entries: a pack path with large numbers, and a non-ASCII path with backslashes that
    // holds -1 and 0.
    return { textBytes (sizeCacheText ({ { "/home/u/Strings.HVPack", 9437184, 1700000000123 },
                                         { juce::String::fromUTF8 ("C:\\K\xC3\xBCr.HVTarget"), -1, 0 } })) };
}

bool runInstrumentInfo (const uint8_t* data, size_t size)
{
    InstrumentInfo info;
    if (! info.readFromBytes (data, size))
    {
        // A refused read must leave info equal to a default-constructed one.
        require (info == InstrumentInfo(), "a refused file changes nothing");
        return false;
    }
    // The product is taken in 64 bits, so large block fields cannot wrap; for example, 1024 times
    // 65536 gives 67,108,864, and the result must not be zero.
    require (info.capacity == (uint64_t) info.flashBlockSize * info.flashBlockCount && info.capacity != 0,
             "the capacity is the product of the block fields");
    // The seven bytes after the check byte are not read: the writer leaves them zero.
    const auto written = instrumentInfoFileBytes (info);
    // Only the record and its check byte, instrumentRecordSize + 1 bytes, are compared with the
    // input; every written byte after them must be zero.
    require (std::equal (written.begin(), written.begin() + (ptrdiff_t) instrumentRecordSize + 1, data)
                 && std::all_of (written.begin() + (ptrdiff_t) instrumentRecordSize + 1, written.end(),
                                 [] (uint8_t b) { return b == 0; }),
             "an accepted record writes back the same bytes");
    InstrumentInfo again;
    require (again.readFromBytes (written.data(), written.size()) && again == info, "a written record reads back");
    return true;
}

std::vector<Bytes> instrumentInfoSeeds()
{
    // This seed starts from the default record and sets both text fields and a block count of
    // 0x10000; the untouched default record is the other seed.
    auto model = defaultInstrumentRecord();
    const std::string name = "HV-61", second = "EU";
    std::copy (name.begin(), name.end(), model.modelName.begin());
    std::copy (second.begin(), second.end(), model.secondText.begin());
    model.flashBlockCount = 0x10000;
    return { instrumentInfoFileBytes (defaultInstrumentRecord()), instrumentInfoFileBytes (model) };
}

bool runVoiceInfoTable (const uint8_t* data, size_t size)
{
    std::vector<VoiceInfoEntry> entries;
    if (! readVoiceInfoTable (data, size, entries))
    {
        require (entries.empty(), "a refused table gives no entries");
        return false;
    }
    // The count is a 16-bit little-endian value at bytes 16 and 17, and 66-byte entries follow
    // from byte 18; three entries make 18 + 198 = 216 bytes.
    require (size >= 18 && entries.size() == size_t (data[16] | data[17] << 8), "the count is the table's own");
    for (size_t i = 0; i < entries.size(); ++i)
        require (std::equal (entries[i].begin(), entries[i].end(), data + 18 + 66 * i), "every entry lies inside the input");
    const auto written = writeVoiceInfoTable (entries);
    // From byte 16 on, the written table must equal the input. Bytes 0 to 15, and any input bytes
    // past the last entry, are not compared.
    require (written.size() == 18 + 66 * entries.size() && std::equal (written.begin() + 16, written.end(), data + 16),
             "the entries write back the same");
    std::vector<VoiceInfoEntry> again;
    require (readVoiceInfoTable (written, again) && again == entries, "a written table reads back");
    return true;
}

std::vector<Bytes> voiceInfoTableSeeds()
{
    std::vector<VoiceInfoEntry> three (3);
    for (size_t i = 0; i < three.size(); ++i)
        three[i].fill (uint8_t (i * 40 + 1));
    return { writeVoiceInfoTable ({}), writeVoiceInfoTable (three) };
}

namespace
{
// Where the splitter and the container writer keep their files; one per process.
const hvtest::TempDir& splitFolder()
{
    // One folder serves the whole process; each run rewrites in.mpk and the split paths inside it.
    static const hvtest::TempDir dir;
    return dir;
}

Bytes fileBytes (const juce::String& path)
{
    juce::MemoryBlock block;
    juce::File (path).loadFileAsData (block);
    const auto* p = static_cast<const uint8_t*> (block.getData());
    return Bytes (p, p + block.getSize());
}

std::array<Bytes, 4> partsOf (const ExpansionWorkPaths& paths)
{
    // The order is bank, voice info, name table, music, the same order that containerSeed and the
    // split checks use.
    return { fileBytes (paths.bank), fileBytes (paths.voiceInfo), fileBytes (paths.nameTable), fileBytes (paths.music) };
}

Bytes containerSeed (const std::array<std::string, 4>& parts, uint32_t padding)
{
    const auto& dir = splitFolder();
    const auto paths = makeReleaseWorkPaths (dir.child ("seed").getFullPathName());
    // Each seed part is first written to its work path, since writeExpansionContainer is given
    // paths rather than bytes.
    const juce::String* files[] = { &paths.bank, &paths.voiceInfo, &paths.nameTable, &paths.music };
    for (size_t i = 0; i < 4; ++i)
        require (writeFileBytes (*files[i], parts[i].data(), parts[i].size()), "the seed parts are written");
    ExpansionHeader header;
    header.bankSize = (uint32_t) parts[0].size();
    header.voiceInfoSize = (uint32_t) parts[1].size();
    header.nameTableSize = (uint32_t) parts[2].size();
    // For the first seed, the parts of 4, 11 and 10 bytes give 204 + 25 = 229. The 31 bytes of
    // padding in the second seed leave a gap before the music, which the split check allows.
    header.musicOffset = (uint32_t) (204 + parts[0].size() + parts[1].size() + parts[2].size() + padding);
    header.blockCount = 2;
    const auto output = dir.child ("seed.mpk").getFullPathName();
    require (writeExpansionContainer (paths, header, output), "the seed container is written");
    // Each call overwrites seed.mpk, and the bytes are read back before the next seed is made.
    return fileBytes (output);
}
} // namespace

bool runExpansionSplit (const uint8_t* data, size_t size)
{
    const auto& dir = splitFolder();
    const auto input = dir.child ("in.mpk").getFullPathName();
    // The splitter takes a path, so the input is first stored as a plain file.
    require (writeFileBytes (input, data, size), "the input is stored");
    const auto paths = makeReleaseWorkPaths (dir.child ("split").getFullPathName());
    // This starts at a failure value, so a split that returns true without setting none still
    // fails the check below.
    auto problem = ExpansionFileProblem::unreadable;
    const bool split = splitExpansionFile (input, paths, &problem);
    // The stored input exists and is a plain file, so missing and notPlainFile must never be
    // reported; any reason must come from the bytes.
    require (split == (problem == ExpansionFileProblem::none), "a split fails exactly when it gives a reason");
    // The input is a plain file that is there: the reason lies in its bytes.
    require (problem != ExpansionFileProblem::missing && problem != ExpansionFileProblem::notPlainFile,
             "a stored input is there and plain");
    if (! split)
        return false;

    ExpansionHeader header;
    // A split input must be at least one header long, and its first bytes must parse as the
    // header.
    require (size >= ExpansionHeader::byteSize && ExpansionHeader::fromBytes (data, header), "a split file has its header");
    const auto parts = partsOf (paths);
    // The bank, voice info and name table must follow the header back to back, each one a
    // byte-for-byte slice of the input.
    uint64_t position = ExpansionHeader::byteSize;
    for (size_t i = 0; i < 3; ++i)
    {
        require (position + parts[i].size() <= size && std::equal (parts[i].begin(), parts[i].end(), data + position),
                 "every part lies inside the input, one after another");
        position += parts[i].size();
    }
    // The music may start after a gap but must run exactly to the input's end; in the second seed
    // it starts 31 bytes after the name table.
    require (header.musicOffset >= position && header.musicOffset < size && parts[3].size() == size - header.musicOffset
                 && std::equal (parts[3].begin(), parts[3].end(), data + header.musicOffset),
             "the music part runs from its offset to the end");

    // The parts written as a container split back to the same parts.
    const auto output = dir.child ("out.mpk").getFullPathName();
    // The split parts and the header are written as a new container, which must split into the
    // same four parts under fresh paths.
    require (writeExpansionContainer (paths, header, output), "split parts write a container");
    const auto again = makeReleaseWorkPaths (dir.child ("again").getFullPathName());
    require (splitExpansionFile (output, again) && partsOf (again) == parts, "a written container splits back to its parts");
    return true;
}

std::vector<Bytes> expansionSplitSeeds()
{
    // The third seed has an empty bank, voice info and name table, so its music offset is 204 and
    // only the music part holds bytes.
    return { containerSeed ({ "BANK", "ExVoiceInfo", "ExFileName", "FFM music" }, 0),
             containerSeed ({ std::string (1024, 'b'), "t", "n", std::string (40, 'm') }, 31),
             containerSeed ({ "", "", "", "m" }, 0) };
}

namespace
{
// Where the merge drivers keep their files; one per process.
const hvtest::TempDir& mergeFolder()
{
    // Kept apart from splitFolder, so the merge runs never touch the split files.
    static const hvtest::TempDir dir;
    return dir;
}

void removeTree (const juce::File& folder)
{
    std::error_code ignored;
    // The error_code overload reports failure instead of throwing, and the error is ignored here;
    // a folder that does not exist is not a failure.
    std::filesystem::remove_all (folder.getFullPathName().toStdString(), ignored);
}

// A keyboard of small flash blocks, so that inputs and outputs carry little padding.
InstrumentInfo smallBlockKeyboard()
{
    // A block size of 1024 times 65536 blocks gives a capacity of 67,108,864, matching the product
    // rule that runInstrumentInfo checks.
    InstrumentInfo info;
    info.flashBlockSize = 1024;
    info.flashBlockCount = 1 << 16;
    info.capacity = uint64_t (info.flashBlockSize) * info.flashBlockCount;
    return info;
}

// Every file and folder below root, by path.
std::set<juce::String> entriesBelow (const juce::File& root)
{
    std::set<juce::String> entries;
    // A recursive walk that stores full paths in an ordered set, so two snapshots compare equal
    // whatever order the walk took.
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories))
        entries.insert (entry.getFile().getFullPathName());
    return entries;
}

// Content files for the seeds: a device style, an arpeggio, pad data, a
// voice and a kit, and packs that name them; made once per process.
struct MergeContent
{
    // Runs once, from the static in mergeContent. The built-in effects are loaded before the
    // style, voice and kit files are written.
    MergeContent()
    {
        voicefix::loadBuiltInEffects();
        StyleData style;
        style.resolution = 480;
        style.common = std::make_shared<CommonSegInfo>();
        // Each section is 1920 ticks long, starting at tick 1920: Intro A runs from 1920 to 3840,
        // Main A from 3840 to 5760 and Ending A from 5760 to 7680, each with note 36 on channel
        // 10.
        int64_t start = 1920;
        for (const char* section : { "Intro A", "Main A", "Ending A" })
        {
            auto& midi = stylefx::useSection (style, section, start, start + 1920);
            stylefx::addNote (midi, 10, 36, start, 100);
            // The voice is set both on the section MIDI channel that useSection returned and on
            // the channel reached through style.findSection.
            midi.channels[10]->setVoice ({ 111, 0, 4 });
            style.findSection (section)->channels[10]->setVoice ({ 111, 0, 4 });
            start += 1920;
        }
        require (style.save (path ("Waltz.sty"), 5), "the seed style is written");
        dir.child ("Up.arp").replaceWithText ("arpeggio");
        dir.child ("Pad.mpd").replaceWithText ("pad data");

        VoiceManager voice (false, false, true, std::make_shared<VoiceBuffer> (32));
        voicefix::fillVoice (voice, false);
        require (voice.writeToFile (path ("Piano.voi")), "the seed voice is written");
        VoiceManager kit (true, false, true, std::make_shared<VoiceBuffer> (32));
        voicefix::fillKit (kit);
        require (kit.writeToFile (path ("Rock.kit")), "the seed kit is written");
    }

    juce::String path (const juce::String& name) const { return dir.child (name).getFullPathName(); }

    std::shared_ptr<RefPackInfo> pack (const juce::String& name, int lsb, bool voices, bool music) const
    {
        auto p = std::make_shared<RefPackInfo> (nullptr, name, juce::String());
        p->setBankLsb (lsb);
        // added starts true, so a pack without voices is judged on its music files alone, and a
        // pack with neither always passes.
        bool added = true;
        if (voices)
            added = p->getVoices()->addFile (path ("Piano.voi"), "Piano", false) >= 0
                    && p->getKits()->addFile (path ("Rock.kit"), "Rock", false) >= 0;
        if (music)
            added = added && p->getCommonGroup (0)->addFile (path ("Waltz.sty"), "Waltz", false) >= 0
                    && p->getCommonGroup (1)->addFile (path ("Up.arp"), "Up", false) >= 0
                    && p->getCommonGroup (2)->addFile (path ("Pad.mpd"), "Pad", false) >= 0;
        require (added, "the seed packs take their files");
        return p;
    }

    // An expansion file of the packs, as the export writes it.
    Bytes exported (const std::vector<std::shared_ptr<RefPackInfo>>& packs) const
    {
        std::vector<juce::String> errors;
        // The pack contents are loaded once and used both to build the bank and to write the file,
        // so both see the same files.
        const auto contents = loadTargetPackContents (packs, errors);
        QRN_SoundBank_R8 bank;
        require (buildExpansionSoundBank (bank, contents), "the seed bank is built");
        const auto output = path ("seed.mpk");
        // The small-block keyboard keeps the padding in the seed small; the work path EXPFILE lies
        // in the content folder.
        require (buildExpansionFile (packs, smallBlockKeyboard(), output, errors, bank, contents, path ("EXPFILE")) == 0,
                 "the seed expansion file is written");
        return fileBytes (output);
    }

    hvtest::TempDir dir;
};

const MergeContent& mergeContent()
{
    static const MergeContent content;
    return content;
}

// The names of the gathered files.
std::vector<std::string> gatheredNames (const MusicPartBuilder& builder)
{
    // The names are kept in gathered order, so two builders compare by order as well as by name.
    std::vector<std::string> names;
    for (const auto& file : builder.getFiles())
        names.push_back (file.name);
    return names;
}
} // namespace

bool runMusicPart (const uint8_t* data, size_t size)
{
    const auto& dir = mergeFolder();
    const auto input = dir.child ("part.bin");
    const auto root = dir.child ("music-root");
    // Each run starts from an empty music-root, so files left by an earlier input cannot hide what
    // this one writes.
    removeTree (root);
    require (writeFileBytes (input.getFullPathName(), data, size) && root.createDirectory().wasOk(), "the input is stored");
    // Two levels of folders lie above the music folder, and none of them is made in advance.
    const auto music = root.getChildFile ("a/b/music");

    MusicPartBuilder builder;
    const int result = builder.mergeFrom (music.getFullPathName(), 1 << 16, { 1, 0, 2 }, { { 0, 1 } }, input.getFullPathName());
    require (result == MusicPartBuilder::merged || result == MusicPartBuilder::mergeFailed
                 || result == MusicPartBuilder::mergeFileTooLarge || result == MusicPartBuilder::mergePartOutside,
             "the result is one of the four");
    // Every entry below root must be the music folder, lie inside it or be one of its ancestors: a
    // and a/b pass, but a file written directly in a/b does not.
    for (const auto& entry : entriesBelow (root))
        require (juce::File (entry).isAChildOf (music) || music.isAChildOf (juce::File (entry)) || juce::File (entry) == music,
                 "every file mergeFrom writes lies inside its music folder");
    // Each gathered file must exist inside the music folder and have a name shorter than 64.
    for (const auto& file : builder.getFiles())
        require (juce::File (file.path).isAChildOf (music) && juce::File (file.path).existsAsFile() && file.name.size() < 64,
                 "every gathered file lies inside the music folder under a name that fits");
    if (result != MusicPartBuilder::merged)
        return false;

    // Written as a part and taken again, the files keep their names.
    const auto written = root.getChildFile ("written.bin").getFullPathName();
    // The part is written under root and merged into a fresh folder. That merge must return 0 and
    // gather the same names in the same order.
    require (builder.writeTo (written), "a merged part is written");
    MusicPartBuilder again;
    require (again.mergeFrom (root.getChildFile ("again").getFullPathName(), 1 << 16, { 0, 0, 0 }, {}, written) == 0
                 && gatheredNames (again) == gatheredNames (builder),
             "a written part merges again with the same names");
    return true;
}

std::vector<Bytes> musicPartSeeds()
{
    const auto& content = mergeContent();
    MusicPartBuilder builder;
    // Two music-only packs with bank LSBs 0 and 1 make the full seed; a builder with nothing
    // collected makes the empty one.
    builder.collectFiles ({ content.pack ("First", 0, false, true), content.pack ("Second", 1, false, true) });
    const auto path = content.path ("seed.bin");
    require (builder.writeTo (path), "the seed part is written");
    MusicPartBuilder empty;
    require (empty.writeTo (content.path ("empty.bin")), "the empty seed part is written");
    return { fileBytes (path), fileBytes (content.path ("empty.bin")) };
}

bool runExpansionMerge (const uint8_t* data, size_t size)
{
    const auto& dir = mergeFolder();
    const auto root = dir.child ("merge-root");
    // Each run starts from an empty merge-root that holds only deep.
    removeTree (root);
    require (root.getChildFile ("deep").createDirectory().wasOk(), "the merge folder is made");
    // One input gives two files; a missing second part is stored as an empty file.
    const auto inputs = splitParts (data, size, 2);
    std::vector<juce::String> paths;
    for (size_t j = 0; j < inputs.size(); ++j)
    {
        paths.push_back (root.getChildFile ("in" + juce::String ((int) j) + ".mpk").getFullPathName());
        require (writeFileBytes (paths.back(), inputs[j].data(), inputs[j].size()), "the inputs are stored");
    }
    const auto output = root.getChildFile ("out.mpk").getFullPathName();
    const auto work = root.getChildFile ("deep/work");
    // Taken after the inputs are stored and before the merge. Afterwards, root must hold exactly
    // these entries, plus the output on success, so deep/work must not remain.
    const auto before = entriesBelow (root);

    std::vector<juce::String> errors;
    const bool merged = mergeExpansionFiles (errors, smallBlockKeyboard(), paths, output, work.getFullPathName());
    require (merged ? errors.empty() : errors.size() <= 1, "a failed merge says one message at most");
    // A merge that fails on an input's bytes names that input.
    const auto* language = LanguageManager::getInstance();
    // When the first message reads as a load error or a file error, it must start with the
    // file-error text and contain the path of one of the inputs.
    if (! errors.empty()
        && (errors.front().contains (language->translate ("Release_Mpk_Load_Error"))
            || errors.front().startsWith (language->translate ("Release_Warning_File_Error_Part1"))))
        require (errors.front().startsWith (language->translate ("Release_Warning_File_Error_Part1"))
                     && std::any_of (paths.begin(), paths.end(), [&errors] (const auto& p) { return errors.front().contains (p); }),
                 "a merge that fails on an input names it");
    auto expected = before;
    if (merged)
        expected.insert (output);
    require (entriesBelow (root) == expected, "nothing is written outside the work folder and the output");
    for (size_t j = 0; j < inputs.size(); ++j)
        require (fileBytes (paths[j]) == inputs[j], "the inputs stay as they were");
    if (! merged)
        return false;

    const auto split = makeReleaseWorkPaths (root.getChildFile ("split").getFullPathName());
    // The merged output must split like any container, which yields the name table for the checks
    // below.
    require (splitExpansionFile (output, split), "a merged file splits");
    // Every group of a merged name block lies within that block's names.
    const auto names = fileBytes (split.nameTable);
    require (names.size() >= 16, "a merged file has its name tables");
    // The name table holds its block count as a 32-bit little-endian value at byte 12, followed by
    // the block offsets from byte 16, four bytes each; two blocks need at least 24 bytes.
    const uint64_t blocks = readU32LE (names.data() + 12);
    require (names.size() >= 16 + 4 * blocks, "a merged file has its name block offsets");
    for (uint64_t b = 0; b < blocks; ++b)
    {
        NameBlock block;
        require (readVoiceNameBlock (names, readU32LE (names.data() + 16 + 4 * b), block), "a merged name block reads back");
        for (const auto& range : block.groupRanges)
            require (uint64_t (range.first) + range.count <= block.names.size(), "a merged group lies within its block's names");
    }
    return true;
}

std::vector<Bytes> expansionMergeSeeds()
{
    const auto& content = mergeContent();
    const auto first = content.exported ({ content.pack ("Strings", 0, true, true), content.pack ("Pads", 4, false, true) });
    const auto second = content.exported ({ content.pack ("Drums", 0, true, false), content.pack ("More", 1, false, true) });
    // The two exported files are joined in both orders, so each one is merged first once.
    return { joinParts ({ first, second }), joinParts ({ second, first }) };
}
} // namespace hvfuzz
