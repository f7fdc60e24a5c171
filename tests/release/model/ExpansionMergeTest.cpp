// The merge of expansion files: exports of small targets joined, moved bank
// LSBs and group numbers, the capacity checks, and crafted inputs that must
// fail with their message without touching anything outside the work folder.
#include "release/model/ExpansionMerge.h"

#include "release/model/ExpansionFixtures.h"
#include "shared/AppFolders.h"
#include "shared/LanguageManager.h"

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using namespace expfx;

namespace
{
// Looks up a key through the shared language manager, so the expected messages below are built
// from the same translated texts the merge reports.
juce::String tr (const char* key) { return LanguageManager::getInstance()->translate (key); }

// What a merge says of an input it cannot take: the file named, then why.
juce::String inputMessage (const juce::String& path, const char* reason)
{
    // The message is the translated first part, the path, the translated second part, a newline
    // and the translated reason; for path p and reason "File_Not_Exist" it reads tr(Part1) + p +
    // tr(Part2) + "\n" + tr("File_Not_Exist").
    return tr ("Release_Warning_File_Error_Part1") + path + tr ("Release_Warning_File_Error_Part2") + "\n" + tr (reason);
}

// What it says of an output in a work folder: the output named, then why.
juce::String outputInWorkMessage (const juce::String& path)
{
    // Built like inputMessage, but from the save-error parts and always ending with the hint that
    // the output lies in a work folder.
    return tr ("Release_Warning_File_Save_Error_Part1") + path + tr ("Release_Warning_File_Save_Error_Part2") + "\n"
           + tr ("Release_Mpks_Output_In_Work_Folder_Hint");
}

// Writes v little-endian, low byte first, so u32At reads it back. For example 0x01020304 at 12
// puts 04 03 02 01 into bytes 12 to 15. Bytes at to at + 3 must already exist, because nothing
// grows the vector.
void put32 (Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + (size_t) i] = uint8_t (v >> (8 * i));
}

// --- Inputs made by hand -------------------------------------------------------------

// One music file of a hand-made music part: its kind, the 64-byte name field
// as given (64 bytes leave no terminator) and its bytes.
struct MusicFile
{
    // Kind 0, 1 or 2, in the order of the kind table below; these tests pair 0 with ExSty names, 1
    // with ExArp and 2 with ExMpd. musicPart counts only these three, so a file of any other kind
    // is counted under none.
    int kind = 0;
    // Up to 64 bytes are copied into the entry. A shorter field leaves zeros after it, and a
    // longer one is cut at 64.
    std::string nameField;
    // Appended after the file table. Its offset is counted from the start of the part.
    Bytes data;
};

// A music part laid out as the writer lays it out; the files must come in kind order.
Bytes musicPart (const std::vector<MusicFile>& files)
{
    // A 52-byte header, then the 36-byte kind table (three kinds of 12 bytes), so the file table
    // starts at 88. Each file entry is 72 bytes: a 64-byte name, a 4-byte offset and a 4-byte
    // size. For two files the data starts at 88 + 144 = 232.
    const size_t fileTable = 52 + 36, dataStart = fileTable + 72 * files.size();
    Bytes b (dataStart, 0);
    // Each copy takes four bytes from a three-character literal, so the terminating zero is
    // written as well.
    std::memcpy (b.data(), "FFM", 4);
    std::memcpy (b.data() + 4, "200", 4);
    // The word at 12 holds 3, which the crafted case "three kinds not said" changes to 4. The word
    // at 16 points at the kind table, which the case "a music kind table past the end" moves. The
    // word at 20 holds that table's size, 3 × 12.
    put32 (b, 12, 3);
    put32 (b, 16, 52);
    put32 (b, 20, 36);
    put32 (b, 24, 64);
    // Fills the five remaining words of the 52-byte header, at 32 to 51.
    for (int i = 0; i < 5; ++i)
        put32 (b, 32 + 4 * (size_t) i, 0xFFFFFFFF);
    // Where the current kind's entries begin. It starts at the file table and moves forward by
    // each kind's entries.
    size_t first = fileTable;
    for (int kind = 0; kind < 3; ++kind)
    {
        // Each kind's 12-byte row holds its count, the offset of its first entry and the byte
        // length 72 × count. Entries are written in the order given, so these ranges match only
        // when files are sorted by kind. For kinds {1, 2}, kind 0 gets count 0 at 88, kind 1 gets
        // count 1 at 88 and kind 2 gets count 1 at 160.
        const auto count = (uint32_t) std::count_if (files.begin(), files.end(), [kind] (const auto& f) { return f.kind == kind; });
        put32 (b, 52 + 12 * (size_t) kind, count);
        put32 (b, 56 + 12 * (size_t) kind, (uint32_t) first);
        put32 (b, 60 + 12 * (size_t) kind, 72 * count);
        // An empty kind still gets an offset: the place where the next kind's entries start.
        first += 72 * count;
    }
    for (size_t i = 0; i < files.size(); ++i)
    {
        const size_t entry = fileTable + 72 * i;
        // A 64-byte name fills the field and leaves no terminating zero, which is what the crafted
        // case "no terminator in the field" relies on.
        std::memcpy (b.data() + entry, files[i].nameField.data(), std::min<size_t> (64, files[i].nameField.size()));
        // The current size is the offset of this file's data. Each insert below grows the part, so
        // each later offset already counts the data of the files before it.
        put32 (b, entry + 64, (uint32_t) b.size());
        put32 (b, entry + 68, (uint32_t) files[i].data.size());
        b.insert (b.end(), files[i].data.begin(), files[i].data.end());
    }
    return b;
}

// A voice-info entry: the number in bytes 0 and 1, low byte first, then MSB, LSB and program in
// bytes 2 to 4. Value-initialising the entry leaves every other byte zero.
VoiceInfoEntry voiceEntry (uint16_t number, uint8_t msb, uint8_t lsb, uint8_t program)
{
    VoiceInfoEntry e {};
    e[0] = uint8_t (number);
    e[1] = uint8_t (number >> 8);
    e[2] = msb;
    e[3] = lsb;
    e[4] = program;
    return e;
}

// The four parts of an input; the defaults make a valid expansion file with
// nothing in it.
struct Parts
{
    // Each default part is a valid but empty section: a bank with nothing in it, a table with no
    // entries, name blocks with no names, and a music part with no files.
    Bytes bank = QRN_SoundBank_R8().saveToBytes();
    Bytes voiceInfo = writeVoiceInfoTable ({});
    Bytes names = namesOf (emptySources());
    Bytes music = musicPart ({});

    // The four name blocks carry their standard block names. Block 0, the presets, has six lists
    // and block 1, the styles, has two. The crafted case with five preset lists is refused, so
    // these counts matter.
    static std::array<NameTableSource, 4> emptySources()
    {
        std::array<NameTableSource, 4> s;
        for (size_t b = 0; b < 4; ++b)
            s[b].blockName = nameTableBlockNames[b];
        s[0].lists.resize (6);
        s[1].lists.resize (2);
        return s;
    }
    // A fresh layout is filled by the writer and then dropped; only the bytes are kept.
    static Bytes namesOf (const std::array<NameTableSource, 4>& sources)
    {
        NameTableLayout layout;
        return writeNameTableFile (sources, layout);
    }

    // The container of the parts, without padding.
    Bytes file() const
    {
        // The header records the sizes of the first three parts. The music offset says the music
        // begins right after the 204-byte header and those parts, which holds here because nothing
        // is padded.
        ExpansionHeader h;
        h.bankSize = (uint32_t) bank.size();
        h.voiceInfoSize = (uint32_t) voiceInfo.size();
        h.nameTableSize = (uint32_t) names.size();
        h.musicOffset = uint32_t (204 + bank.size() + voiceInfo.size() + names.size());
        // The merged file is checked for this same count, read at byte 186 in the two-export test.
        h.blockCount = 4;
        const auto head = h.toBytes();
        Bytes out (head.begin(), head.end());
        // The parts are appended in the order the header's sizes and music offset assume.
        for (const auto* part : { &bank, &voiceInfo, &names, &music })
            out.insert (out.end(), part->begin(), part->end());
        return out;
    }

    // The parts of an expansion file.
    static Parts of (const Bytes& file)
    {
        // Writes the bytes to a temporary folder and splits them with SplitParts. If the split
        // fails, the failure is recorded and all four returned parts are empty.
        hvtest::TempDir dir;
        const auto input = dir.child ("in.mpk");
        input.replaceWithData (file.data(), file.size());
        SplitParts split (input.getFullPathName(), dir.child ("split"));
        EXPECT_TRUE (split.ok);
        return { split.bank, split.voiceInfo, split.names, split.music };
    }
};

// A style as the export takes it, with the voice (MSB, LSB, program) on its
// drum channel in every section.
juce::String styleWithVoice (const ContentFolder& folder, const juce::String& name, VoiceKey voice)
{
    // Three sections of 1920 ticks each, at 1920, 3840 and 5760, each holding one note (key 36,
    // velocity 100) on channel 10.
    StyleData s;
    s.resolution = 480;
    s.common = std::make_shared<CommonSegInfo>();
    int64_t start = 1920;
    for (const char* section : { "Intro A", "Main A", "Ending A" })
    {
        auto& midi = stylefx::useSection (s, section, start, start + 1920);
        stylefx::addNote (midi, 10, 36, start, 100);
        // The voice is set both on the section's MIDI channel and on the section's channel record.
        midi.channels[10]->setVoice (voice);
        s.findSection (section)->channels[10]->setVoice (voice);
        start += 1920;
    }
    const auto path = folder.file (name + ".sty");
    // Saved with format code 5, the same device style container that ContentFolder::style writes.
    EXPECT_TRUE (s.save (path, 5)) << name;
    return path;
}

// Loads a style and returns the voice on channel 10 of its "Main A" section. The two-export test
// uses this to check which LSB a merged style's drum channel points at.
VoiceKey drumVoiceOf (const juce::String& path)
{
    StyleData s;
    EXPECT_EQ (s.load (path, false), 0) << path;
    return s.findSection ("Main A")->channels[10]->voice();
}

// An expansion file exported from packs, as the export job writes it.
Bytes exportOf (const Packs& packs)
{
    // Exports with a default instrument and an "EXPFILE" work root next to the output. It expects
    // a built bank, a zero result and no errors, then returns the written file's bytes.
    Measured m (packs);
    EXPECT_TRUE (m.built);
    hvtest::TempDir work;
    const auto out = work.child ("e.mpk").getFullPathName();
    EXPECT_EQ (m.build (out, InstrumentInfo(), work.child ("EXPFILE").getFullPathName()), 0);
    EXPECT_THAT (m.errors, IsEmpty());
    return readBytes (juce::File (out));
}

// One merge in a folder of its own: the inputs, the output and the work
// folder, which lies seven levels above a music file's folder:
// root/w/x/work/Merged/music/ExSty/<group>/.
struct MergeRun
{
    // Only root/w/x is made, so the work folder's parents exist but the work folder itself does
    // not. The tests then check that no work folder is left behind. The relative link "hop" in a
    // later test points at this w/x.
    MergeRun() { root.child ("w/x").createDirectory(); }

    // Input j is written as in<j>.mpk directly under root, outside the work tree.
    juce::String input (int j, const Bytes& bytes) const
    {
        const auto file = root.child ("in" + juce::String (j) + ".mpk");
        file.replaceWithData (bytes.data(), bytes.size());
        return file.getFullPathName();
    }
    juce::String work() const { return root.child ("w/x/work").getFullPathName(); }
    juce::String output() const { return root.child ("out.mpk").getFullPathName(); }

    // Writes each byte vector as an input in order, in0, in1 and so on, and merges them.
    bool merge (const std::vector<Bytes>& files, const InstrumentInfo& info = InstrumentInfo())
    {
        std::vector<juce::String> paths;
        for (size_t j = 0; j < files.size(); ++j)
            paths.push_back (input ((int) j, files[j]));
        return mergePaths (paths, info);
    }
    bool mergePaths (const std::vector<juce::String>& paths, const InstrumentInfo& info = InstrumentInfo())
    {
        // Cleared so that after each call the list holds only that merge's messages; the tests
        // compare it with ElementsAre.
        errors.clear();
        return mergeExpansionFiles (errors, info, paths, output(), work());
    }

    hvtest::FreshReleaseManager manager;
    hvtest::TempDir root;
    std::vector<juce::String> errors;
};

// Reads the name of entry `entry` from the file table, which starts at 88 with 72-byte entries.
// strnlen stops at 64, so a name that fills its field is still read without going past it.
std::string nameAt (const Bytes& music, size_t entry)
{
    const auto* p = reinterpret_cast<const char*> (music.data() + 88 + 72 * entry);
    return std::string (p, strnlen (p, 64));
}

Bytes musicFileBytes (const Bytes& music, size_t entry)
{
    // The offset and size sit at bytes 64 and 68 of the entry, as musicPart writes them. The
    // offset counts from the start of the part.
    const auto at = u32At (music, 88 + 72 * entry + 64), size = u32At (music, 88 + 72 * entry + 68);
    return Bytes (music.begin() + at, music.begin() + at + size);
}

// --- Bank LSBs ------------------------------------------------------------------------

TEST (MergeBankLsbs, LaterInputsMoveTakenLsbsToTheLowestFreeOnes)
{
    // all is LSBs 0 to 127, low is 0 to 63, and lowAndOne is 0 to 64.
    std::set<uint8_t> all, low, lowAndOne;
    for (int i = 0; i < 128; ++i)
        all.insert ((uint8_t) i);
    for (int i = 0; i < 64; ++i)
        low.insert ((uint8_t) i);
    lowAndOne = low;
    lowAndOne.insert (64);

    // Each case gives the LSBs used by each input in order and the expected moves per input. A map
    // lists only the LSBs that move, so the first input's map is always empty.
    const struct
    {
        const char* what;
        std::vector<std::set<uint8_t>> used;
        bool ok;
        std::vector<BankLsbMap> maps;
    } cases[] = {
        { "both on 0", { { 0 }, { 0 } }, true, { {}, { { 0, 1 } } } },
        { "a move does not chain", { { 0, 5 }, { 0, 1 } }, true, { {}, { { 0, 1 }, { 1, 2 } } } },
        { "free ones stay", { { 3 }, { 0, 3, 9 }, { 9 } }, true, { {}, { { 3, 1 } }, { { 9, 2 } } } },
        { "128 in all", { low, { 64, 0 } }, true, { {}, { { 0, 64 }, { 64, 65 } } } },
        { "129 distinct fail at the 129th", { low, lowAndOne }, false, {} },
        { "all taken, one more", { all, { 7 } }, false, {} },
        { "an LSB over 127", { { 128 } }, false, {} },
    };
    for (const auto& c : cases)
    {
        std::vector<BankLsbMap> maps;
        // The maps are compared only on success; what a failed allocation leaves in them is not
        // checked.
        EXPECT_EQ (allocateMergeBankLsbs (c.used, maps), c.ok) << c.what;
        if (c.ok)
            EXPECT_EQ (maps, c.maps) << c.what;
    }
}

// --- A merge of two exports -----------------------------------------------------------

TEST (ExpansionMerge, TwoExportsJoinWithMovedLsbsAndGroupNumbers)
{
    MergeRun run;
    ContentFolder folder;
    // A on LSBs 0 and 5, B on 0 and 1: B's 0 becomes 1 and its 1 becomes 2.
    const auto a = exportOf (makePacks ({
        { "A-Zero", 0, { { "Violin", folder.voice ("violin", false, 1) } }, { { "Rock", folder.kit ("rock", false, { 36, 38 }) } },
          { { "Waltz", styleWithVoice (folder, "waltz", { 111, 0, 7 }) } }, {}, {} },
        { "A-Five", 5, { { "Cello", folder.voice ("cello", true, 2) } }, {}, { { "Tango", folder.style ("tango", 600000) } },
          { { "Up", folder.text ("up.arp", "up arpeggio") } }, {} },
    }));
    // The pad's path is kept so its bytes can be compared with the merged music file later.
    const auto glass = folder.text ("glass.mpd", "glass pad");
    const auto b = exportOf (makePacks ({
        { "B-Zero", 0, { { "Warm", folder.voice ("warm", false, 3) } }, { { "Jazz", folder.kit ("jazz", true, { 40 }) } },
          { { "Swing", styleWithVoice (folder, "swing", { 111, 0, 7 }) } }, {}, { { "Glass", glass } } },
        { "B-One", 1, { { "Bass", folder.voice ("bass", false, 4) } }, {}, { { "Polka", styleWithVoice (folder, "polka", { 110, 1, 3 }) } },
          { { "Down", folder.text ("down.arp", "down arpeggio") } }, {} },
    }));

    // On failure, the first message is printed with the assertion.
    ASSERT_TRUE (run.merge ({ a, b })) << (run.errors.empty() ? "" : run.errors[0]);
    EXPECT_THAT (run.errors, IsEmpty());
    // A successful merge removes its work folder as well.
    EXPECT_FALSE (juce::File (run.work()).exists());

    SplitParts parts (run.output(), run.root.child ("split"));
    ASSERT_TRUE (parts.ok);
    const auto inputA = Parts::of (a), inputB = Parts::of (b);

    // The voice-info table: A's entries, then B's renumbered and moved.
    std::vector<VoiceInfoEntry> entries, entriesA, entriesB;
    ASSERT_TRUE (readVoiceInfoTable (parts.voiceInfo, entries));
    ASSERT_TRUE (readVoiceInfoTable (inputA.voiceInfo, entriesA));
    ASSERT_TRUE (readVoiceInfoTable (inputB.voiceInfo, entriesB));
    // Three entries from A (Violin, Rock, Cello) and three from B (Warm, Jazz, Bass).
    ASSERT_THAT (entries, SizeIs (6));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (entries[i], entriesA[i]) << i;
    // B's entries in order: Warm and Jazz from B-Zero, whose 0 moves to 1, then Bass from B-One,
    // whose 1 moves to 2. Their numbers continue after A's, at 3 to 5, so only the low byte is
    // set.
    const uint8_t movedLsbs[] = { 1, 1, 2 };
    for (size_t i = 0; i < 3; ++i)
    {
        auto expected = entriesB[i];
        expected[0] = uint8_t (3 + i);
        expected[3] = movedLsbs[i];
        EXPECT_EQ (entries[3 + i], expected) << i;
    }

    // Every name block reads back at the header's offsets.
    const auto file = readBytes (juce::File (run.output()));
    // The header words at 12, 16 and 20 are turned into offsets of name blocks 1 to 3 inside the
    // name part by subtracting the bank and voice-info sizes and 224. Block 0 is read at 32.
    const uint32_t base = uint32_t (parts.bank.size() + parts.voiceInfo.size() + 224);
    const uint32_t offsets[] = { 32, u32At (file, 12) - base, u32At (file, 16) - base, u32At (file, 20) - base };
    EXPECT_EQ (u16At (file, 186), 4);
    std::array<NameBlock, 4> blocks;
    for (size_t i = 0; i < 4; ++i)
    {
        ASSERT_TRUE (readVoiceNameBlock (parts.names, offsets[i], blocks[i])) << i;
        EXPECT_EQ (blocks[i].blockName, nameTableBlockNames[i]);
    }
    const auto& preset = blocks[0];
    EXPECT_THAT (preset.names, ElementsAre ("Violin", "Rock", "Cello", "Warm", "Jazz", "Bass"));
    EXPECT_THAT (preset.groupNames, ElementsAre ("A-Zero", "A-Five", "B-Zero", "B-One"));
    // A range is (count, first index). A-Zero has two names from 0, A-Five one at 2, B-Zero two
    // from 3 and B-One one at 5.
    EXPECT_THAT (preset.groupRanges, ElementsAre (GroupRange { 2, 0 }, GroupRange { 1, 2 }, GroupRange { 2, 3 }, GroupRange { 1, 5 }));
    // List 4 holds MSB × 128 + LSB. Violin is 111/0, Rock 110/0, Cello 111/5. B's entries moved:
    // Warm is 111/1, Jazz 110/1 and Bass 111/2. For example 111 × 128 + 1 = 14209.
    EXPECT_THAT (preset.lists[4], ElementsAre (111 * 128 + 0, 110 * 128 + 0, 111 * 128 + 5, 111 * 128 + 1, 110 * 128 + 1, 111 * 128 + 2));
    // List 1 holds 0xFFFF for every entry, and the merge leaves those values as they are.
    EXPECT_THAT (preset.lists[1], ElementsAre (0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF));
    const auto& styles = blocks[1];
    EXPECT_THAT (styles.names, ElementsAre ("Waltz", "Tango", "Swing", "Polka"));
    EXPECT_THAT (styles.groupRanges, ElementsAre (GroupRange { 1, 0 }, GroupRange { 1, 1 }, GroupRange { 1, 2 }, GroupRange { 1, 3 }));
    // Tango's main tempo of 600000 µs per quarter gives 60000000 / 600000 = 100. The other styles
    // give 120, the value for the default 500000.
    EXPECT_THAT (styles.lists[0], ElementsAre (120, 100, 120, 120));
    EXPECT_THAT (blocks[2].names, ElementsAre ("Up", "Down"));
    EXPECT_THAT (blocks[3].names, ElementsAre ("Glass"));

    // The music part: B's style groups 0 and 1 follow A's two; files in kind order.
    ASSERT_EQ (u32At (parts.music, 52) + u32At (parts.music, 64) + u32At (parts.music, 76), 7u);
    std::vector<std::string> names;
    for (size_t i = 0; i < 7; ++i)
        names.push_back (nameAt (parts.music, i));
    // B's style groups 0 and 1 become 2 and 3 after A's two. Arpeggios and pads are numbered
    // within their own kind.
    EXPECT_THAT (names, ElementsAre ("ExSty/P000^Waltz", "ExSty/P001^Tango", "ExSty/P002^Swing", "ExSty/P003^Polka", "ExArp/P000^Up",
                                     "ExArp/P001^Down", "ExMpd/P000^Glass"));
    // Entries 5 and 6 are Down and Glass; their bytes come through the merge unchanged.
    EXPECT_EQ (musicFileBytes (parts.music, 5), readBytes (juce::File (folder.file ("down.arp"))));
    EXPECT_EQ (musicFileBytes (parts.music, 6), readBytes (juce::File (glass)));
    // The styles' channel voices follow their pack's LSB.
    const VoiceKey expectedVoices[] = { { 111, 0, 7 }, { 111, 1, 7 }, { 110, 2, 3 } };
    const size_t styleEntries[] = { 0, 2, 3 };
    for (size_t i = 0; i < 3; ++i)
    {
        // Each merged style is written to a file, because drumVoiceOf loads from a path.
        const auto style = run.root.child ("style" + juce::String ((int) i) + ".sty");
        const auto bytes = musicFileBytes (parts.music, styleEntries[i]);
        style.replaceWithData (bytes.data(), bytes.size());
        const auto voice = drumVoiceOf (style.getFullPathName());
        EXPECT_EQ (voice.msb, expectedVoices[i].msb) << i;
        EXPECT_EQ (voice.lsb, expectedVoices[i].lsb) << i;
        EXPECT_EQ (voice.program, expectedVoices[i].program) << i;
    }

    // The bank loads with B's programs and drum sets on their new LSBs.
    QRN_SoundBank_R8 bank;
    // A positive result from loadFromBytes is taken as a successful load.
    ASSERT_GT (bank.loadFromBytes (parts.bank), 0);
    EXPECT_EQ (bank.getName(), "UserVoice");
    EXPECT_EQ (bank.bankId, 0x12345671u);
    std::vector<int> programZero;
    // Bank numbers of the entries in program slot 0, in the order the bank lists them. Here they
    // come out ascending: Violin at LSB 0, Warm at 1, Bass at 2 and Cello at 5.
    for (const auto& entry : bank.getProgramSlots()[0].entries)
        programZero.push_back (entry.bankNumber());
    EXPECT_THAT (programZero, ElementsAre (111 * 128 + 0, 111 * 128 + 1, 111 * 128 + 2, 111 * 128 + 5));
    // Rock stays on 110/0. Jazz moves from 0 to 110/1 and keeps its only key, 40, as its start
    // note.
    ASSERT_NE (bank.findInstrument (0, 110, 0), nullptr);
    ASSERT_NE (bank.findInstrument (0, 110, 1), nullptr);
    EXPECT_EQ (bank.findInstrument (0, 110, 1)->startNote, 40);
    EXPECT_EQ (bank.getDrumsets().size(), 2u);
}

// a merged with itself puts the copies on LSBs 0 and 1. Merging that with a again moves the third
// copy's 0 to 2, so the voice numbers and LSBs both run 0, 1, 2 and the third style goes to group
// 2.
TEST (ExpansionMerge, AMergedFileMergesAgain)
{
    MergeRun run;
    ContentFolder folder;
    const auto a = exportOf (makePacks ({ { "A", 0, { { "V", folder.voice ("v", false, 1) } }, {}, { { "S", folder.style ("s") } }, {}, {} } }));
    ASSERT_TRUE (run.merge ({ a, a }));
    const auto twice = readBytes (juce::File (run.output()));
    ASSERT_TRUE (run.merge ({ twice, a }));
    const auto parts = Parts::of (readBytes (juce::File (run.output())));
    std::vector<VoiceInfoEntry> entries;
    ASSERT_TRUE (readVoiceInfoTable (parts.voiceInfo, entries));
    ASSERT_THAT (entries, SizeIs (3));
    for (uint8_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (entries[i][0], i);
        EXPECT_EQ (entries[i][3], i);
    }
    EXPECT_EQ (nameAt (parts.music, 2), "ExSty/P002^S");
}

// --- Limits ------------------------------------------------------------------------------

TEST (ExpansionMerge, AMusicFileAtTheLimitIsTakenAndOneByteMoreNamesItsInput)
{
    // fileLimitKb = 1 allows music files of up to 1024 bytes. The message names the offending
    // input by its 1-based number.
    const struct
    {
        size_t sizeInFirst, sizeInSecond;
        const char* number; // of the input named, or none
    } cases[] = {
        { 1024, 1024, nullptr },
        { 1025, 10, "1" },
        { 10, 1025, "2" },
    };
    InstrumentInfo info;
    info.fileLimitKb = 1;
    for (const auto& c : cases)
    {
        MergeRun run;
        Parts first, second;
        // Pad files (kind 2) filled with the given number of bytes, one in each input.
        first.music = musicPart ({ { 2, "ExMpd/P000^one.mpd", Bytes (c.sizeInFirst, 1) } });
        second.music = musicPart ({ { 2, "ExMpd/P000^two.mpd", Bytes (c.sizeInSecond, 2) } });
        const bool merged = run.merge ({ first.file(), second.file() }, info);
        EXPECT_EQ (merged, c.number == nullptr) << c.sizeInFirst << " " << c.sizeInSecond;
        if (c.number != nullptr)
            EXPECT_THAT (run.errors, ElementsAre (tr ("Release_Mpks_Common_File_Size_Exceed_Head") + c.number
                                                  + tr ("Release_Mpks_Common_File_Size_Exceed_Tail")));
        // The work folder is gone whether the merge passed or failed.
        EXPECT_FALSE (juce::File (run.work()).exists());
    }
}

// The exported input has a 300-byte arpeggio. Since 299 fails and 300 passes, the measured music
// data is exactly 300 bytes. The flash case allows a single 1024-byte block.
TEST (ExpansionMerge, EachCapacityStopsTheMergeWithItsMessageAndKeepsTheEarlierOutput)
{
    ContentFolder folder;
    const auto exported = exportOf (makePacks ({ { "A", 0, { { "V", folder.voice ("v", false, 1) } }, {}, {},
                                                   { { "Up", folder.text ("up.arp", std::string (300, 'u')) } }, {} } }));
    const struct
    {
        const char* key;
        std::function<void (InstrumentInfo&)> limit;
    } cases[] = {
        { "Release_Export_MusicDataSize_Exceed", [] (InstrumentInfo& i) { i.musicDataLimit = 299; } },
        { "Release_Export_VoiceParamSize_Exceed", [] (InstrumentInfo& i) { i.voiceParameterLimit = 0; } },
        { "Release_Export_NameBinSize_Exceed", [] (InstrumentInfo& i) { i.nameTableLimitKb = 0; } },
        { "Release_Export_Flash1Size_Exceed", [] (InstrumentInfo& i) { i.flashBlockSize = 1024, i.flashBlockCount = 1; } },
    };
    for (const auto& c : cases)
    {
        MergeRun run;
        // A file already at the output path must survive any refused merge unchanged.
        hvtest::writeText (juce::File (run.output()), "earlier output");
        InstrumentInfo info;
        c.limit (info);
        // The second input is the empty default file, so only the first input's content counts
        // against the limits.
        EXPECT_FALSE (run.merge ({ exported, Parts().file() }, info)) << c.key;
        EXPECT_THAT (run.errors, ElementsAre (tr (c.key)));
        EXPECT_EQ (hvtest::readText (juce::File (run.output())), "earlier output") << c.key;
        EXPECT_FALSE (juce::File (run.work()).exists()) << c.key;
    }
    // With the limits exactly met the same merge passes.
    MergeRun run;
    InstrumentInfo info;
    info.musicDataLimit = 300;
    EXPECT_TRUE (run.merge ({ exported, Parts().file() }, info));
}

// No inputs and a single input both fail with the same message before any work folder exists.
TEST (ExpansionMerge, OneInputFailsBeforeAnyFolderIsMade)
{
    MergeRun run;
    const auto only = run.input (0, Parts().file());
    for (const auto& inputs : { std::vector<juce::String> {}, std::vector<juce::String> { only } })
    {
        EXPECT_FALSE (run.mergePaths (inputs));
        EXPECT_THAT (run.errors, ElementsAre (tr ("Release_Mpks_Selected_Too_few")));
        EXPECT_FALSE (juce::File (run.work()).exists());
    }
}

// The first input holds one voice on every LSB from 0 to 127, all at MSB 111. The second input's
// LSB 40 would need a 129th one.
TEST (ExpansionMerge, The129thBankLsbFails)
{
    MergeRun run;
    Parts all, more;
    std::vector<VoiceInfoEntry> entries;
    // Each entry's number equals its LSB.
    for (int lsb = 0; lsb < 128; ++lsb)
        entries.push_back (voiceEntry ((uint16_t) lsb, 111, (uint8_t) lsb, 0));
    all.voiceInfo = writeVoiceInfoTable (entries);
    more.voiceInfo = writeVoiceInfoTable ({ voiceEntry (0, 111, 40, 0) });
    EXPECT_FALSE (run.merge ({ all.file(), more.file() }));
    EXPECT_THAT (run.errors, ElementsAre (tr ("Release_Mpks_BankLsb_Exceed")));
    EXPECT_FALSE (juce::File (run.work()).exists());
    // 128 in all fit.
    entries.pop_back();
    all.voiceInfo = writeVoiceInfoTable (entries);
    EXPECT_TRUE (run.merge ({ all.file(), more.file() }));
}

TEST (ExpansionMerge, OnlyBankValuesFollowTheLsbMapAnd0xFFFFStays)
{
    MergeRun run;
    Parts a, b;
    // Both inputs hold one voice on 111/127 with program 9. The second copy's 127 moves to the
    // lowest free LSB, 0.
    a.voiceInfo = b.voiceInfo = writeVoiceInfoTable ({ voiceEntry (0, 111, 127, 9) });
    auto sources = Parts::emptySources();
    sources[0].names = { "Lead" };
    sources[0].groupNames = { "Pack" };
    sources[0].groupRanges = { { 1, 0 } };
    // Six preset lists with one value each. Only list 4 holds a bank value, 111 × 128 + 127.
    sources[0].lists = { { 0 }, { 0xFFFF }, { 8 }, { 1 }, { 111 * 128 + 127 }, { 9 } };
    a.names = b.names = Parts::namesOf (sources);
    ASSERT_TRUE (run.merge ({ a.file(), b.file() }));
    const auto parts = Parts::of (readBytes (juce::File (run.output())));
    NameBlock preset;
    ASSERT_TRUE (readVoiceNameBlock (parts.names, 32, preset));
    // B's 127 moves to 0; 0xFFFF holds 127 in its low seven bits and stays.
    EXPECT_THAT (preset.lists[4], ElementsAre (111 * 128 + 127, 111 * 128 + 0));
    // Lists 1 and 5 are copied as they are for both entries, so each gets the same value twice.
    EXPECT_THAT (preset.lists[1], ElementsAre (0xFFFF, 0xFFFF));
    EXPECT_THAT (preset.lists[5], ElementsAre (9, 9));
}

TEST (ExpansionMerge, MoreThan255GroupsInABlockStopWithTheirMessage)
{
    // Two inputs of 128 style-only packs each would give 256 groups.
    auto sources = Parts::emptySources();
    auto& styles = sources[1];
    // Each of the 128 groups holds exactly one style, group g at index g.
    for (uint32_t g = 0; g < 128; ++g)
    {
        styles.names.push_back ("S" + std::to_string (g));
        styles.groupNames.push_back ("P" + std::to_string (g));
        styles.groupRanges.push_back ({ 1, g });
    }
    // Style list 0 holds tempo 120 for each style and list 1 holds zeros.
    styles.lists = { std::vector<uint16_t> (128, 120), std::vector<uint16_t> (128, 0) };
    Parts many;
    many.names = Parts::namesOf (sources);

    MergeRun run;
    hvtest::writeText (juce::File (run.output()), "earlier output");
    // 128 + 128 groups pass the limit of 255, and the message carries that limit.
    EXPECT_FALSE (run.merge ({ many.file(), many.file() }));
    EXPECT_THAT (run.errors, ElementsAre (tr ("Release_Mpks_Music_Group_Exceed_Head") + "255" + tr ("Release_Mpks_Music_Group_Exceed_Tail")));
    EXPECT_EQ (hvtest::readText (juce::File (run.output())), "earlier output");
    EXPECT_FALSE (juce::File (run.work()).exists());

    // 128 and 127 groups fit.
    styles.names.pop_back();
    styles.groupNames.pop_back();
    styles.groupRanges.pop_back();
    for (auto& list : styles.lists)
        list.pop_back();
    Parts fewer;
    fewer.names = Parts::namesOf (sources);
    ASSERT_TRUE (run.merge ({ many.file(), fewer.file() }));
    NameBlock merged;
    const auto file = readBytes (juce::File (run.output()));
    const auto parts = Parts::of (file);
    // The style block's offset comes from the header word at 12, worked out as in the two-export
    // test.
    ASSERT_TRUE (readVoiceNameBlock (parts.names, u32At (file, 12) - uint32_t (parts.bank.size() + parts.voiceInfo.size() + 224), merged));
    EXPECT_THAT (merged.groupNames, SizeIs (255));
    // The last group of the second input is renumbered to 254, straight after the first input's
    // 128.
    EXPECT_EQ (merged.groupRanges.back(), (GroupRange { 1, 254 }));
}

// --- Where the output and the inputs may lie -----------------------------------------------

TEST (ExpansionMerge, AnOutputOrInputInAWorkFolderIsRefusedBeforeAnythingIsDeleted)
{
    // The work folder is made beforehand, with a file in it, so that a refusal that deleted
    // anything would show up.
    MergeRun run;
    const auto input = Parts().file();
    hvtest::writeText (juce::File (run.work()).getChildFile ("kept.txt"), "kept");
    const auto inWork = juce::File (run.work()).getChildFile ("sub/out.mpk").getFullPathName();
    const auto inputs = std::vector<juce::String> { run.input (0, input), run.input (1, input) };
    // A snapshot of the whole run folder, compared at the end to show that no refusal deleted or
    // wrote anything.
    const auto tree = hvtest::treeOf (run.root.file());

    std::vector<juce::String> errors;
    const auto tryOutput = [&] (const juce::String& output) {
        errors.clear();
        return mergeExpansionFiles (errors, InstrumentInfo(), inputs, output, run.work());
    };
    // "/./sub/../x.mpk" resolves to work/x.mpk. The last two outputs lie in the application's
    // temporary export and merge folders, which are refused in the same way.
    for (const auto& output : { inWork, run.work(), run.work() + "/./sub/../x.mpk",
                                juce::File (AppFolders::get().TempExportFolder).getChildFile ("x.mpk").getFullPathName(),
                                juce::File (AppFolders::get().TempMergeFolder).getChildFile ("x.mpk").getFullPathName() })
    {
        EXPECT_FALSE (tryOutput (output)) << output;
        EXPECT_THAT (errors, ElementsAre (outputInWorkMessage (output))) << output;
    }
    // An empty output path gets the plain "Error" message.
    EXPECT_FALSE (tryOutput ({}));
    EXPECT_THAT (errors, ElementsAre (tr ("Error")));
    // An input inside the work folder would be deleted before it is read.
    const auto workInput = juce::File (run.work()).getChildFile ("in.mpk");
    workInput.replaceWithData (input.data(), input.size());
    errors.clear();
    EXPECT_FALSE (mergeExpansionFiles (errors, InstrumentInfo(), { inputs[0], workInput.getFullPathName() }, run.output(), run.work()));
    EXPECT_THAT (errors, ElementsAre (inputMessage (workInput.getFullPathName(), "Release_Mpk_Load_Error")));
    // The input placed in the work folder is removed again so the tree matches the snapshot.
    workInput.deleteFile();
    EXPECT_EQ (hvtest::treeOf (run.root.file()), tree);
}

// The merge on a thread of its own, so that an input whose read blocks fails
// the test instead of hanging the run. Nothing when it did not end in time.
std::optional<std::pair<bool, std::vector<juce::String>>> mergeWithin (std::vector<juce::String> inputs, juce::String output,
                                                                          juce::String work)
{
    using Result = std::pair<bool, std::vector<juce::String>>;
    // The promise is shared with the thread, so it stays alive if the wait below gives up. The
    // inputs and paths are copied into the thread for the same reason.
    auto merges = std::make_shared<std::promise<Result>>();
    auto answered = merges->get_future();
    std::thread ([inputs, output, work, merges] {
        std::vector<juce::String> errors;
        const bool ok = mergeExpansionFiles (errors, InstrumentInfo(), inputs, output, work);
        merges->set_value ({ ok, errors });
    }).detach();
    // On a timeout the detached thread is left running and the caller sees no result.
    if (answered.wait_for (std::chrono::seconds (60)) != std::future_status::ready)
        return std::nullopt;
    return answered.get();
}

TEST (ExpansionMerge, AnInputThatCannotBeMergedIsNamedWithWhyAndNothingChanges)
{
    ContentFolder folder;
    const auto exported = exportOf (makePacks ({
        { "A", 0, { { "V", folder.voice ("v", false, 1) } }, {}, { { "S", folder.style ("s") } }, {}, {} },
    }));
    // The first case cuts the file to 250 bytes, which lies inside the bank only if the header
    // word at 172 is over 46 (250 less the 204-byte header).
    ASSERT_GT (u32At (exported, 172), 250u - 204u) << "250 bytes end inside the sound bank";
    // A fixed seed makes the noise the same on every run.
    juce::Random random (55);
    Bytes noise (1000);
    for (auto& b : noise)
        b = (uint8_t) random.nextInt (256);
    noise[0] = 'R';

    // A name block whose group runs past its names: two ways.
    const auto groupPast = [] (GroupRange range) {
        Parts p;
        auto sources = Parts::emptySources();
        sources[1].names = { "Waltz" };
        sources[1].groupNames = { "Band" };
        sources[1].groupRanges = { range };
        sources[1].lists = { { 120 }, { 0 } };
        p.names = Parts::namesOf (sources);
        return p.file();
    };
    auto musicOverNames = Parts().file();
    // The word at 8 is where the music starts. Moving it back one byte places the music over the
    // end of the name tables.
    put32 (musicOverNames, 8, u32At (musicOverNames, 8) - 1);

    const char* cutShort = "File_Cut_Short_Hint";
    const struct
    {
        const char* what;
        std::function<juce::String (const MergeRun&)> second;
        const char* reason;
    } cases[] = {
        { "cut short in its sound bank", [&] (const MergeRun& r) { return r.input (1, Bytes (exported.begin(), exported.begin() + 250)); }, cutShort },
        { "cut short in its header", [&] (const MergeRun& r) { return r.input (1, Bytes (exported.begin(), exported.begin() + 100)); }, cutShort },
        { "cut short before its music", [&] (const MergeRun& r) { return r.input (1, Bytes (exported.begin(), exported.begin() + u32At (exported, 8))); }, cutShort },
        { "empty", [] (const MergeRun& r) {
              // A file of zero bytes, which counts as cut short.
              const auto empty = r.root.child ("empty.mpk");
              EXPECT_TRUE (empty.create().wasOk());
              return empty.getFullPathName();
          }, cutShort },
        { "random bytes", [&] (const MergeRun& r) { return r.input (1, noise); }, "Release_Mpk_Not_Expansion_Hint" },
        { "a named pipe", [] (const MergeRun& r) {
              const auto pipe = r.root.child ("pipe.mpk");
              // Opening a named pipe for reading can block until a writer appears, which is why
              // these cases run through mergeWithin.
              EXPECT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
              return pipe.getFullPathName();
          }, "Release_Mpk_Not_Plain_File_Hint" },
        { "a folder", [] (const MergeRun& r) {
              r.root.child ("folder.mpk").createDirectory();
              return r.root.child ("folder.mpk").getFullPathName();
          }, "Release_Mpk_Not_Plain_File_Hint" },
        { "not there", [] (const MergeRun& r) { return r.root.child ("gone.mpk").getFullPathName(); }, "File_Not_Exist" },
        { "music placed over the name tables", [&] (const MergeRun& r) { return r.input (1, musicOverNames); }, "Release_Mpk_Part_Outside_Hint" },
        { "a group longer than its block", [&] (const MergeRun& r) { return r.input (1, groupPast ({ 2, 0 })); }, "Release_Mpk_Load_Error" },
        { "a group starting past its block", [&] (const MergeRun& r) { return r.input (1, groupPast ({ 1, 1 })); }, "Release_Mpk_Load_Error" },
    };
    for (const auto& c : cases)
    {
        // Each case gets a fresh folder with the valid export as input 0 and the case's file as
        // input 1.
        MergeRun run;
        const auto first = run.input (0, exported);
        const auto second = c.second (run);
        hvtest::writeText (juce::File (run.output()), "earlier output");
        const auto before = hvtest::treeOf (run.root.file());

        const auto result = mergeWithin ({ first, second }, run.output(), run.work());
        ASSERT_TRUE (result.has_value()) << c.what << ": the merge did not end";
        EXPECT_FALSE (result->first) << c.what;
        EXPECT_THAT (result->second, ElementsAre (inputMessage (second, c.reason))) << c.what;
        // The tree snapshot covers root and everything in it, so it also catches a changed earlier
        // output or a left-over file.
        EXPECT_EQ (hvtest::treeOf (run.root.file()), before) << c.what;
        EXPECT_FALSE (juce::File (run.work()).exists()) << c.what;
    }
    // The same groups inside their block merge.
    MergeRun run;
    // The same name block with the group inside its names merges.
    EXPECT_TRUE (run.merge ({ exported, groupPast ({ 1, 0 }) })) << (run.errors.empty() ? juce::String() : run.errors[0]);
}

TEST (ExpansionMerge, AnOutputIntoTheWorkFolderOrOntoAnInputIsRefusedBeforeAnythingIsWritten)
{
    MergeRun run;
    const auto input = Parts().file();
    const auto inputs = std::vector<juce::String> { run.input (0, input), run.input (1, input) };
    // Links made before the merge: the work folder does not exist yet.
    const auto link = [&run] (const juce::String& target, const char* name) {
        // The links are made before the merge, so "into" points at a work folder that does not
        // exist yet.
        EXPECT_EQ (::symlink (target.toRawUTF8(), run.root.child (name).getFullPathName().toRawUTF8()), 0) << name;
        return run.root.child (name).getFullPathName();
    };
    const auto intoWork = link (run.work(), "into");
    // A relative target resolves from root, so hop/work is the work folder.
    const auto relativeHop = link ("w/x", "hop");
    const auto toInput = link (inputs[0], "to-in0.mpk");
    ASSERT_FALSE (juce::File (run.work()).exists());
    const auto tree = hvtest::treeOf (run.root.file());

    const struct
    {
        const char* what;
        juce::String output;
        juce::String message;
    } cases[] = {
        { "through a link to the work folder", intoWork + "/out.mpk", outputInWorkMessage (intoWork + "/out.mpk") },
        { "through a relative link above it", relativeHop + "/work/Merged/out.mpk",
          outputInWorkMessage (relativeHop + "/work/Merged/out.mpk") },
        { "an input", inputs[1], inputMessage (inputs[1], "Release_Mpks_Output_Is_Input_Hint") },
        { "an input spelled otherwise", run.root.file().getFullPathName() + "/w/.././in1.mpk",
          inputMessage (inputs[1], "Release_Mpks_Output_Is_Input_Hint") },
        { "a link to an input", toInput, inputMessage (inputs[0], "Release_Mpks_Output_Is_Input_Hint") },
    };
    for (const auto& c : cases)
    {
        std::vector<juce::String> errors;
        EXPECT_FALSE (mergeExpansionFiles (errors, InstrumentInfo(), inputs, c.output, run.work())) << c.what;
        EXPECT_THAT (errors, ElementsAre (c.message)) << c.what;
        EXPECT_EQ (hvtest::treeOf (run.root.file()), tree) << c.what;
        EXPECT_FALSE (juce::File (run.work()).exists()) << c.what;
    }
    // After all the refusals, the same inputs merge into root/out.mpk.
    EXPECT_TRUE (run.mergePaths (inputs));
}

// --- Crafted inputs ---------------------------------------------------------------------------

std::string field (const std::string& fileName, const char* kindPart = "ExMpd/P000^") { return kindPart + fileName; }

// Every crafted case must fail with one message naming input 2, and must leave root, including
// victim.txt, exactly as it was.
TEST (ExpansionMerge, CraftedInputsFailWithTheirMessageAndTouchNothingOutsideTheWorkFolder)
{
    ContentFolder folder;
    const auto style = readBytes (juce::File (folder.style ("s")));
    const std::string up7 = "../../../../../../../";
    const std::string back7 = "..\\..\\..\\..\\..\\..\\..\\";

    // Each case changes the second input, whose parts are otherwise valid.
    const char* outside = "Release_Mpk_Part_Outside_Hint";
    const struct
    {
        const char* what;
        std::function<void (Parts&, const MergeRun&)> craft;
        // The reason expected unless a case names another.
        const char* reason = "Release_Mpk_Load_Error";
    } cases[] = {
        { "a name climbing out with /", [&] (Parts& p, const MergeRun&) { p.music = musicPart ({ { 0, field (up7 + "victim.txt", "ExSty/P000^"), style } }); } },
        { "a name climbing out with \\", [&] (Parts& p, const MergeRun&) { p.music = musicPart ({ { 2, field (back7 + "victim.txt"), { 1 } } }); } },
        { "a file name of ..", [] (Parts& p, const MergeRun&) { p.music = musicPart ({ { 2, field (".."), { 1 } } }); } },
        { "a file name of .", [] (Parts& p, const MergeRun&) { p.music = musicPart ({ { 2, field ("."), { 1 } } }); } },
        { "a name with a folder", [] (Parts& p, const MergeRun&) { p.music = musicPart ({ { 2, field ("sub/x.mpd"), { 1 } } }); } },
        { "an absolute path", [] (Parts& p, const MergeRun& r) {
              // A name field that holds an absolute path to the victim file.
              p.music = musicPart ({ { 2, field (r.root.child ("victim.txt").getFullPathName().toStdString()), { 1 } } });
          } },
        { "a drive letter", [] (Parts& p, const MergeRun&) { p.music = musicPart ({ { 2, field ("C:victim.txt"), { 1 } } }); } },
        { "a home prefix", [] (Parts& p, const MergeRun&) { p.music = musicPart ({ { 2, field ("~victim.txt"), { 1 } } }); } },
        { "a control character", [] (Parts& p, const MergeRun&) { p.music = musicPart ({ { 2, field ("a\tb.mpd"), { 1 } } }); } },
        { "an empty file name", [] (Parts& p, const MergeRun&) { p.music = musicPart ({ { 2, field (""), { 1 } } }); } },
        { "no terminator in the field", [] (Parts& p, const MergeRun&) { p.music = musicPart ({ { 2, field (std::string (53, 'n')), { 1 } } }); } },
        { "another kind's name", [] (Parts& p, const MergeRun&) { p.music = musicPart ({ { 2, field ("x.arp", "ExArp/P000^"), { 1 } } }); } },
        { "a group mark without digits", [] (Parts& p, const MergeRun&) { p.music = musicPart ({ { 2, field ("x.mpd", "ExMpd/P0x0^"), { 1 } } }); } },
        { "a repeated name", [] (Parts& p, const MergeRun&) {
              p.music = musicPart ({ { 2, field ("same.mpd"), { 1 } }, { 2, field ("same.mpd"), { 2 } } });
          } },
        { "a style that is no device style", [] (Parts& p, const MergeRun&) { p.music = musicPart ({ { 0, field ("s.sty", "ExSty/P000^"), { 1, 2, 3 } } }); } },
        { "a music kind table past the end", [] (Parts& p, const MergeRun&) { put32 (p.music, 16, (uint32_t) p.music.size() - 30); }, outside },
        { "three kinds not said", [] (Parts& p, const MergeRun&) { put32 (p.music, 12, 4); } },
        { "a file count past the end", [] (Parts& p, const MergeRun&) {
              p.music = musicPart ({ { 2, field ("x.mpd"), { 1 } } });
              // The word at 52 + 24 is kind 2's count. 0x03FFFFFF entries of 72 bytes each reach
              // far past the part's end.
              put32 (p.music, 52 + 24, 0x03FFFFFF);
          }, outside },
        { "file data past the end", [] (Parts& p, const MergeRun&) {
              p.music = musicPart ({ { 2, field ("x.mpd"), { 1, 2 } } });
              // The first entry's size is raised to 3 while only two data bytes follow it.
              put32 (p.music, 88 + 68, 3);
          }, outside },
        { "a file offset past 4 GB", [] (Parts& p, const MergeRun&) {
              p.music = musicPart ({ { 2, field ("x.mpd"), { 1, 2 } } });
              // The offset 0xFFFFFFFF points past any part of this size, and adding the size to it
              // passes 4 GB.
              put32 (p.music, 88 + 64, 0xFFFFFFFF);
          }, outside },
        { "a name table of 11 bytes", [] (Parts& p, const MergeRun&) { p.names.resize (11); } },
        { "a name table with another tag", [] (Parts& p, const MergeRun&) { p.names[9] = 'f'; } },
        { "a name table without its count", [] (Parts& p, const MergeRun&) { p.names.resize (15); } },
        { "five name blocks", [] (Parts& p, const MergeRun&) { put32 (p.names, 12, 5); } },
        { "block offsets past the end", [] (Parts& p, const MergeRun&) { p.names.resize (20); } },
        { "a block offset past the end", [] (Parts& p, const MergeRun&) { put32 (p.names, 20, (uint32_t) p.names.size()); }, outside },
        { "a block offset into nothing", [] (Parts& p, const MergeRun&) { put32 (p.names, 20, 2); } },
        { "a preset block with five lists", [] (Parts& p, const MergeRun&) {
              auto s = Parts::emptySources();
              s[0].lists.resize (5);
              p.names = Parts::namesOf (s);
          } },
        { "a voice-info count past the end", [] (Parts& p, const MergeRun&) {
              p.voiceInfo = writeVoiceInfoTable ({ voiceEntry (0, 111, 0, 0) });
              // The count byte is raised to 2 while the table holds only one entry.
              p.voiceInfo[16] = 2;
          } },
        { "a bank LSB over 127", [] (Parts& p, const MergeRun&) { p.voiceInfo = writeVoiceInfoTable ({ voiceEntry (0, 111, 200, 0) }); } },
        { "a bank part that does not load", [] (Parts& p, const MergeRun&) { p.bank = Bytes (1024, 0x5A); } },
        { "a container cut short", [] (Parts& p, const MergeRun&) { p.music.clear(); }, "File_Cut_Short_Hint" },
    };

    for (const auto& c : cases)
    {
        MergeRun run;
        // The file a climbing name would overwrite. Its folder is inside the snapshot.
        hvtest::writeText (run.root.child ("victim.txt"), "keep");
        Parts crafted;
        c.craft (crafted, run);
        Parts valid;
        // The valid first input has a pad file of its own, so the crafted one is never the only
        // music.
        valid.music = musicPart ({ { 2, field ("fine.mpd"), { 7 } } });
        const auto inputs = std::vector<juce::String> { run.input (0, valid.file()), run.input (1, crafted.file()) };
        // An earlier output that a failed merge must keep.
        hvtest::writeText (juce::File (run.output()), "earlier output");
        const auto before = hvtest::treeOf (run.root.file());

        EXPECT_FALSE (run.mergePaths (inputs)) << c.what;
        EXPECT_THAT (run.errors, ElementsAre (inputMessage (inputs[1], c.reason))) << c.what;
        EXPECT_EQ (hvtest::treeOf (run.root.file()), before) << c.what;
    }
}

TEST (ExpansionMerge, TruncatedAndBitFlippedInputsFailWithOneMessage)
{
    ContentFolder folder;
    const auto exported = exportOf (makePacks ({
        { "A", 0, { { "V", folder.voice ("v", false, 1) } }, { { "K", folder.kit ("k", false, { 36, 37 }) } },
          { { "S", folder.style ("s") } }, { { "Up", folder.text ("up.arp", "up") } }, { { "Pad", folder.text ("p.mpd", "pad") } } },
    }));
    const auto other = Parts().file();
    std::vector<Bytes> inputs;
    // Prefixes of the export at about twelve lengths, starting with zero bytes, plus the export
    // without its last byte. Each of these must fail.
    for (size_t length = 0; length < exported.size(); length += std::max<size_t> (1, exported.size() / 12))
        inputs.emplace_back (exported.begin(), exported.begin() + (ptrdiff_t) length);
    inputs.emplace_back (exported.begin(), exported.end() - 1);
    const size_t truncated = inputs.size();
    // Each of about thirty positions gets one flipped bit, chosen by position mod 8. A flipped
    // file may merge or fail.
    for (size_t at = 0; at < exported.size(); at += std::max<size_t> (1, exported.size() / 30))
    {
        auto flipped = exported;
        flipped[at] ^= uint8_t (1u << (at % 8));
        inputs.push_back (std::move (flipped));
    }

    MergeRun run;
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const bool merged = run.merge ({ other, inputs[i] });
        if (i < truncated)
            EXPECT_FALSE (merged) << "cut to " << inputs[i].size();
        // A failure must give exactly one message and a success none; either way the work folder
        // must be gone.
        EXPECT_THAT (run.errors, SizeIs (merged ? 0 : 1)) << i;
        EXPECT_FALSE (juce::File (run.work()).exists()) << i;
    }
}

// --- The music part of one input ------------------------------------------------------------

TEST (MusicPartMerge, FilesGoUnderTheirNewGroupsAndStayInKindOrder)
{
    hvtest::TempDir dir;
    const auto first = dir.child ("first.bin"), second = dir.child ("second.bin");
    // Kind 1 files come before kind 2 in both inputs, as musicPart needs.
    const auto a = musicPart ({ { 1, "ExArp/P000^up.arp", { 'u' } }, { 2, "ExMpd/P001^pad.mpd", { 'p', 'p' } } });
    const auto b = musicPart ({ { 1, "ExArp/P000^up.arp", { 'v' } }, { 1, "ExArp/P002^x.arp", {} }, { 2, "ExMpd/P000^pad.mpd", { 'q' } } });
    first.replaceWithData (a.data(), a.size());
    second.replaceWithData (b.data(), b.size());
    const auto music = dir.child ("music");

    MusicPartBuilder builder;
    // The third argument moves group numbers per kind: +0 for kind 0, +1 for kind 1, +2 for kind
    // 2. The second input's P000 and P002 arpeggios become P001 and P003, and its P000 pad becomes
    // P002.
    ASSERT_EQ (builder.mergeFrom (music.getFullPathName(), 2, { 0, 0, 0 }, {}, first.getFullPathName()), 0);
    ASSERT_EQ (builder.mergeFrom (music.getFullPathName(), 2, { 0, 1, 2 }, {}, second.getFullPathName()), 0);
    std::vector<std::string> names;
    std::vector<juce::String> paths;
    for (const auto& file : builder.getFiles())
    {
        names.push_back (file.name);
        paths.push_back (file.path);
    }
    EXPECT_THAT (names, ElementsAre ("ExArp/P000^up.arp", "ExArp/P001^up.arp", "ExArp/P003^x.arp", "ExMpd/P001^pad.mpd", "ExMpd/P002^pad.mpd"));
    EXPECT_THAT (paths, ElementsAre (music.getChildFile ("ExArp/0/up.arp").getFullPathName(), music.getChildFile ("ExArp/1/up.arp").getFullPathName(),
                                     music.getChildFile ("ExArp/3/x.arp").getFullPathName(), music.getChildFile ("ExMpd/1/pad.mpd").getFullPathName(),
                                     music.getChildFile ("ExMpd/2/pad.mpd").getFullPathName()));
    // No styles, three arpeggios and two pads.
    EXPECT_THAT (builder.getKindCounts(), ElementsAre (0, 3, 2));
    // The second input's up.arp, now in group 1, keeps its own byte.
    EXPECT_EQ (hvtest::readText (music.getChildFile ("ExArp/1/up.arp")), "v");

    // Written and merged again, the part gives the same files.
    const auto written = dir.child ("written.bin");
    ASSERT_TRUE (builder.writeTo (written.getFullPathName()));
    MusicPartBuilder again;
    // Reading back the part that writeTo wrote gives the same names, so the written layout holds
    // the renumbered groups.
    ASSERT_EQ (again.mergeFrom (dir.child ("again").getFullPathName(), 2, { 0, 0, 0 }, {}, written.getFullPathName()), 0);
    std::vector<std::string> againNames;
    for (const auto& file : again.getFiles())
        againNames.push_back (file.name);
    EXPECT_EQ (againNames, names);
    // A file one byte over the limit.
    MusicPartBuilder limited;
    // With 1 in place of 2, the first input's two-byte pad no longer fits and mergeFrom returns
    // -2.
    EXPECT_EQ (limited.mergeFrom (dir.child ("limited").getFullPathName(), 1, { 0, 0, 0 }, {}, first.getFullPathName()), -2);
}
} // namespace
