#pragma once
// Content files and packs for the expansion export tests: voices and kits
// written by the voice model, device styles written by the style model, and
// packs that point at them, all in one temporary folder.
#include "release/model/ExpansionFile.h"
#include "release/model/MusicPartBuilder.h"
#include "release/model/RefPackInfo.h"

#include "release/model/ReleaseTestSupport.h"
#include "style/model/StyleData.h"
#include "style/model/StyleFixtures.h"
#include "support/SmfWriter.h"
#include "voice/model/VoiceModelFixtures.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace expfx
{
using Bytes = std::vector<uint8_t>;
using Packs = std::vector<std::shared_ptr<RefPackInfo>>;

inline Bytes readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return Bytes (data, data + block.getSize());
}

inline uint32_t u32At (const Bytes& b, size_t at)
{
    return uint32_t (b[at]) | uint32_t (b[at + 1]) << 8 | uint32_t (b[at + 2]) << 16 | uint32_t (b[at + 3]) << 24;
}

inline uint16_t u16At (const Bytes& b, size_t at) { return uint16_t (b[at] | b[at + 1] << 8); }

// A folder of content files; each writer returns the file's path.
struct ContentFolder
{
    ContentFolder() { voicefix::loadBuiltInEffects(); }

    // A voice with three splits on its own samples (seed makes them differ);
    // common byte 5 the voice group, byte 65 bit 2 from flag.
    juce::String voice (const juce::String& name, bool variant, uint8_t seed, uint8_t group = 8, bool flag = false) const
    {
        VoiceManager v (false, variant, true, std::make_shared<VoiceBuffer> (32));
        auto& buffer = *v.buffer;
        const int a = buffer.addSampleNamed (voicefix::sampleBytes (100 + seed, seed), 44100, 16, false);
        const int b = buffer.addSampleNamed (voicefix::sampleBytes (64, uint8_t (seed + 1)), 22050, 16, false);
        voicefix::addSplit (*v.voiceSplits, voicefix::makeSplit (0, 0, 59, { a }));
        voicefix::addSplit (*v.voiceSplits, voicefix::makeSplit (0, 59, 127, { b }));
        v.common[5] = group;
        v.common[65] = uint8_t (flag ? 0x04 : 0);
        v.common[6] = seed;
        return save (v, name + (variant ? ".vpi" : ".voi"));
    }

    // A kit with one split on each of the keys (exclusive group 2 on every
    // second one).
    juce::String kit (const juce::String& name, bool variant, std::initializer_list<int> keys, uint8_t seed = 40) const
    {
        VoiceManager k (true, variant, true, std::make_shared<VoiceBuffer> (32));
        int n = 0;
        for (int key : keys)
        {
            const int s = k.buffer->addSampleNamed (voicefix::sampleBytes (80, uint8_t (seed + key)), 44100, 16, false);
            voicefix::addSplit (*k.drumNotes[(size_t) key]->splits, voicefix::makeDrumSplit (0, { s }));
            if (n++ % 2 == 1)
                k.drumNotes[(size_t) key]->exclusiveGroup = 2;
        }
        return save (k, name + (variant ? ".kpt" : ".kit"));
    }

    // A device style container (format code 5) with intro, main and ending;
    // the main section's tempo field as given.
    juce::String style (const juce::String& name, uint32_t mainTempo = 500000) const
    {
        StyleData s;
        s.resolution = 480;
        s.common = std::make_shared<CommonSegInfo>();
        int64_t start = 1920;
        for (const char* section : { "Intro A", "Main A", "Ending A" })
        {
            stylefx::addNote (stylefx::useSection (s, section, start, start + 1920), 10, 36, start, 100);
            start += 1920;
        }
        s.findSection ("Main A")->tempo = mainTempo;
        const auto path = file (name + ".sty");
        EXPECT_TRUE (s.save (path, 5)) << name;
        return path;
    }

    // A plain Standard MIDI File under a style's name.
    juce::String midiStyle (const juce::String& name) const
    {
        smf::Track t;
        t.note (0, 240, 0, 60).end (480);
        return bytes (name + ".sty", smf::file (480, { t }));
    }

    juce::String bytes (const juce::String& fileName, const Bytes& content) const
    {
        const auto path = file (fileName);
        dir.child (fileName).replaceWithData (content.data(), content.size());
        return path;
    }

    juce::String text (const juce::String& fileName, const std::string& content) const
    {
        return bytes (fileName, Bytes (content.begin(), content.end()));
    }

    juce::String file (const juce::String& fileName) const { return dir.child (fileName).getFullPathName(); }

    juce::String save (VoiceManager& v, const juce::String& fileName) const
    {
        const auto path = file (fileName);
        EXPECT_TRUE (v.writeToFile (path)) << fileName;
        return path;
    }

    hvtest::TempDir dir;
};

// What a pack holds: (entry name, file path) per group.
struct PackSpec
{
    juce::String name;
    int lsb = 0;
    std::vector<std::pair<juce::String, juce::String>> voices, kits, styles, arps, pads;
};

// Entries whose file does not exist go into the list as they stand, as in a
// pack file read before the file was removed.
inline std::shared_ptr<RefPackInfo> makePack (const PackSpec& spec)
{
    auto pack = std::make_shared<RefPackInfo> (nullptr, spec.name, juce::String());
    pack->setBankLsb (spec.lsb);
    const auto addVoices = [] (RefVoiceFileGroup& group, const auto& entries) {
        for (const auto& [name, path] : entries)
            if (juce::File (path).existsAsFile())
                EXPECT_GE (group.addFile (path, name, false), 0) << name;
            else
                group.getFiles().push_back (std::make_shared<RefVoiceFileInfo> (&group, name, path, group.firstFreeProgram()));
    };
    const auto addCommon = [] (RefCommonFileGroup& group, const auto& entries) {
        for (const auto& [name, path] : entries)
            if (juce::File (path).existsAsFile())
                EXPECT_GE (group.addFile (path, name, false), 0) << name;
            else
                group.getFiles().push_back (std::make_shared<RefCommonFileInfo> (&group, name, path));
    };
    addVoices (*pack->getVoices(), spec.voices);
    addVoices (*pack->getKits(), spec.kits);
    addCommon (*pack->getCommonGroup (0), spec.styles);
    addCommon (*pack->getCommonGroup (1), spec.arps);
    addCommon (*pack->getCommonGroup (2), spec.pads);
    return pack;
}

inline Packs makePacks (const std::vector<PackSpec>& specs)
{
    Packs packs;
    for (const auto& spec : specs)
        packs.push_back (makePack (spec));
    return packs;
}

// A keyboard whose flash holds `count` blocks of `size` bytes.
inline InstrumentInfo instrument (uint32_t blockSize, uint32_t blockCount)
{
    InstrumentInfo info;
    info.flashBlockSize = blockSize;
    info.flashBlockCount = blockCount;
    info.capacity = uint64_t (blockSize) * blockCount;
    return info;
}

// One measured export: contents loaded, bank built.
struct Measured
{
    explicit Measured (const Packs& p) : packs (p)
    {
        contents = loadTargetPackContents (packs, errors);
        built = buildExpansionSoundBank (bank, contents);
    }

    int build (const juce::String& output, const InstrumentInfo& info, const juce::String& workRoot)
    {
        return buildExpansionFile (packs, info, output, errors, bank, contents, workRoot);
    }

    Packs packs;
    std::vector<juce::String> errors;
    PackContents contents;
    QRN_SoundBank_R8 bank;
    bool built = false;
};

// The four parts of an expansion file split into a folder.
struct SplitParts
{
    SplitParts (const juce::String& input, const juce::File& folder) : paths (makeReleaseWorkPaths (folder.getFullPathName()))
    {
        folder.createDirectory();
        ok = splitExpansionFile (input, paths);
        if (ok)
        {
            bank = readBytes (juce::File (paths.bank));
            voiceInfo = readBytes (juce::File (paths.voiceInfo));
            names = readBytes (juce::File (paths.nameTable));
            music = readBytes (juce::File (paths.music));
        }
    }

    ExpansionWorkPaths paths;
    bool ok = false;
    Bytes bank, voiceInfo, names, music;
};
} // namespace expfx
