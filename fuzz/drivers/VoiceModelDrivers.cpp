// Instrument files, sound banks (read, and their splits taken into a voice)
// and their source lists, WAV files (read, and taken as a split), SoundFont
// files (read and converted), the conversion of a bank with voice tables into
// voice files, and the effect-definition text.
#include "drivers/FuzzDrivers.h"

#include "shared/FileUtils.h"
#include "voice/model/EffectParameterTable.h"
#include "voice/model/InstrumentFile.h"
#include "voice/model/QRN_SoundBank_R8.h"
#include "voice/model/QRN_WaveDecoder.h"
#include "voice/model/SoundBankSourceList.h"
#include "voice/model/SoundFontConversion.h"
#include "voice/model/SoundFontReader.h"
#include "voice/model/VoiceBuffer.h"
#include "voice/model/VoiceConversion.h"
#include "voice/model/VoiceManager.h"

#include "support/TempDir.h"
#include "voice/model/SoundBankFixtures.h"
#include "voice/model/SoundFontFixtures.h"
#include "voice/model/VoiceConversionFixtures.h"
#include "voice/model/VoiceModelFixtures.h"
#include "voice/model/WavFixtures.h"

#include <HalvaneResources.h>

#include <map>
#include <set>

namespace hvfuzz
{
namespace
{
// The text's characters become bytes one for one.
Bytes textBytes (const std::string& text)
{
    return Bytes (text.begin(), text.end());
}

// --- Effect definitions ---

struct Section
{
    std::string header; // the whole "[...]" line
    std::string name;   // the text between the brackets
    // The non-empty lines that follow the header and do not start with ';', up to the next header.
    std::vector<std::string> lines;
};

// The built-in effect text is split into sections; lines before the first header are dropped.
std::vector<Section> effectSections()
{
    std::vector<Section> sections;
    const auto text = textBytes (std::string (HalvaneResources::effects_txt, size_t (HalvaneResources::effects_txtSize)));
    for (const auto& line : textLines (text.data(), text.size()))
    {
        const auto open = line.find ('['), close = line.find (']');
        // A line is a header when it has a '[' followed later by ']' and does not start with ';';
        // the finds guarantee the line is not empty, so line[0] exists.
        if (open != std::string::npos && close != std::string::npos && close > open && line[0] != ';')
            sections.push_back ({ line, line.substr (open + 1, close - open - 1), {} });
        else if (!sections.empty() && !line.empty() && line[0] != ';')
            sections.back().lines.push_back (line);
    }
    return sections;
}

// The built-in definitions cut down to the type at `typeIndex` of every kind,
// with the parameters, presets and value lists it uses.
Bytes effectExcerpt (size_t typeIndex)
{
    // byName points into sections, which must outlive it; with duplicate names the later section
    // wins.
    const auto sections = effectSections();
    std::map<std::string, const Section*> byName;
    for (const auto& s : sections)
        byName[s.name] = &s;

    std::string out;
    std::set<std::string> lists;
    std::string typeParts;
    const auto append = [&out] (const Section& s, const std::vector<std::string>& lines)
    {
        out += s.header + "\n";
        for (const auto& l : lines)
            out += l + "\n";
    };
    // A kind is skipped when its section is missing or has no line at typeIndex, so typeIndex 1
    // needs at least two type lines.
    for (const char* kind : { "Channel Effect", "Insert Effect", "Multi Effect", "Global Reverb Effect",
                              "Global Chorus Effect" })
    {
        const auto found = byName.find (kind);
        if (found == byName.end() || found->second->lines.size() <= typeIndex)
            continue;
        const std::string typeLine = found->second->lines[typeIndex];
        // The key is the text before '=', or the whole line when it has none.
        const std::string key = typeLine.substr (0, typeLine.find ('='));
        append (*found->second, { typeLine });
        for (const char* part : { " ParaOfType_", " PresetOfType_" })
        {
            // For example, the Channel Effect type with key K pulls in "Channel Effect
            // ParaOfType_K" and "Channel Effect PresetOfType_K" when they exist.
            const auto section = byName.find (kind + std::string (part) + key);
            if (section == byName.end())
                continue;
            std::string kept;
            typeParts += section->second->header + "\n";
            for (const auto& l : section->second->lines)
            {
                typeParts += l + "\n";
                // <parameter key>=<number><tab><value list><tab>...
                const auto tab = l.find ('\t');
                // Only parameter lines name a value list: the text between the first and second
                // tab. The set emits each list once, in sorted order.
                if (std::string (part) == " ParaOfType_" && tab != std::string::npos)
                    lists.insert (l.substr (tab + 1, l.find ('\t', tab + 1) - tab - 1));
            }
        }
    }
    std::string valueLists;
    for (const auto& list : lists)
    {
        const auto section = byName.find ("Effect ParaValList_" + list);
        if (section == byName.end())
            continue;
        valueLists += section->second->header + "\n";
        for (const auto& l : section->second->lines)
            valueLists += l + "\n";
    }
    // Value lists come first, then each kind's header with its one type line, then the parameter
    // and preset sections.
    return textBytes (valueLists + out + typeParts);
}

// The definitions the split accessors use, loaded once as at start-up.
void loadDefinitions()
{
    // The static is initialised once per process, so the built-in effects are loaded on the first
    // call only.
    static const bool loaded = (voicefix::loadBuiltInEffects(), true);
    (void) loaded;
}

// A voice or kit model's file reads back with its reader.
bool readsBack (const VoiceManager& model)
{
    // The copy is built without a buffer; kit readers return a bool, while voice readers return a
    // code that must equal readOk.
    const auto file = model.serialize();
    VoiceManager copy (model.isDrumKit != 0, model.isVariant != 0, true, nullptr);
    if (model.isDrumKit != 0)
        return model.isVariant != 0 ? copy.readKptFromBytes (file.data(), file.size(), false)
                                    : copy.readKitFromBytes (file.data(), file.size(), false);
    return (model.isVariant != 0 ? copy.readVpiFromBytes (file.data(), file.size(), true, false)
                                 : copy.readVoiFromBytes (file.data(), file.size(), true, false))
           == VoiceManager::readOk;
}

// --- Sound banks and instrument files ---

Bytes instrumentFile (std::vector<InstrumentSplitRecord> records, bool drum, const std::vector<uint32_t>& trailer)
{
    // The last record is flagged as the end of the list, so records must not be empty.
    records.back().head.setLastRecord (true);
    Bytes bytes;
    require (writeInstrumentFile (records, bytes, drum, trailer), "the seed instrument is written");
    return bytes;
}

// Two samples in two programs; with withKit a drumset over keys 36 and 37 reuses both samples.
Bytes smallBank (bool withKit)
{
    using namespace bankfix;
    QRN_SoundBank_R8 bank;
    bank.setName ("Fuzz seed");
    auto first = bank.addSample (sampleOf (400, 1), false);
    auto second = bank.addSample (sampleOf (256, 4), false);
    bank.addInstrumentToProgram (0, 0, blockFor (first, 300), true);
    bank.addInstrumentToProgram (5, 129, blockFor (second, 200), true);
    if (withKit)
        bank.addDrumset (0, 127 * 128, { { 36, 37 } }, { blockFor (second, 100), blockFor (first, 64) }, 36, 37,
                         true);
    return bank.saveToBytes();
}

// A folder of instrument files and samples that the source lists name;
// made once per process and removed at its end.
class SourceFolder
{
public:
    SourceFolder()
    {
        using namespace bankfix;
        // Strings, Piano, Kick and Snare have a WAV beside them for each split they name.
        instrument ("Strings.r8i", { splitRecord ("strings", 100, 200) }, { { "strings", 300 } });
        instrument ("Piano.r8i",
                    { splitRecord ("pianoLow", 10, 80, 0, 59), splitRecord ("pianoHigh", 10, 60, 59, 127) },
                    { { "pianoLow", 100 }, { "pianoHigh", 70 } });
        instrument ("Kick.r8i", { splitRecord ("kick", 0, 90) }, { { "kick", 90 } });
        instrument ("Snare.r8i", { splitRecord ("snare", 0, 120) }, { { "snare", 130 } });
        // Its sample is 8-bit: refused.
        instrument ("Hat.r8i", { splitRecord ("hat", 0, 40) }, {});
        // Hat gets only an 8-bit WAV, and Broken.r8i holds four bytes of text.
        source().getChildFile ("hat.wav").replaceWithData (monoWav (64, 8).data(), monoWav (64, 8).size());
        // Not an instrument file.
        source().getChildFile ("Broken.r8i").replaceWithText ("R8SH");
    }

    juce::File source() const { return dir.child ("source"); }

private:
    void instrument (const std::string& name, const std::vector<InstrumentSplitRecord>& records,
                     const std::vector<std::pair<std::string, size_t>>& waves)
    {
        // Creating the folder again on later calls is harmless, since it already exists.
        source().createDirectory();
        const auto bytes = instrumentFile (records, false, {});
        source().getChildFile (name).replaceWithData (bytes.data(), bytes.size());
        for (const auto& [wave, frames] : waves)
        {
            const auto wav = bankfix::monoWav (frames);
            source().getChildFile (wave + ".wav").replaceWithData (wav.data(), wav.size());
        }
    }

    // The folder lives as long as the object, and the one in runSourceList is static, so it stays
    // until the process ends.
    hvtest::TempDir dir;
};

// --- SoundFont ---

std::vector<int16_t> ramp (size_t n, int seed)
{
    // For i 0 and seed 1 the value is 1000 % 20000 - 10000 = -9000, for i 1 it is -8963; the
    // remainder lies in 0 to 19999, so every value fits in int16_t.
    std::vector<int16_t> w (n);
    for (size_t i = 0; i < n; ++i)
        w[i] = int16_t ((int (i) * 37 + seed * 1000) % 20000 - 10000);
    return w;
}

sffix::Bank soundFontBank (bool stereoAndKit)
{
    using namespace sffix;
    Bank b;
    b.samples = { { "Tone", ramp (40, 1), 4, 36, 44100, 60 } };
    b.instruments = { { "Tone", { { { range (keyRange, 0, 127), { sampleModes, 1 }, { sampleID, 0 } } } } } };
    b.presets = { { "Tone", 0, 0, { { { { reverbEffectsSend, 200 } } }, { { { instrument, 0 } } } } } };
    if (stereoAndKit)
    {
        // The fuller bank adds a sample pair, a kick, a piano of two zones with opposite pan, a
        // one-key kit with an exclusive class, presets in banks 8 and 128, and the 24-bit sample
        // extension.
        b.samples.push_back ({ "PianoL", ramp (30, 2), 2, 28, 22050, 60, 2, 4 });
        b.samples.push_back ({ "PianoR", ramp (30, 3), 2, 28, 22050, 60, 1, 2 });
        b.samples.push_back ({ "Kick", ramp (20, 4), 0, 19, 44100, 36 });
        b.instruments.push_back ({ "Piano",
                                   { { { { initialAttenuation, 100 } } },
                                     { { range (keyRange, 0, 127), { pan, -500 }, { sampleID, 1 } } },
                                     { { range (keyRange, 0, 127), { pan, 500 }, { sampleID, 2 } } } } });
        b.instruments.push_back (
            { "Kit", { { { range (keyRange, 36, 36), { exclusiveClass, 1 }, { sampleID, 3 } }, 1 } } });
        b.presets.push_back ({ "Piano", 1, 8, { { { range (velRange, 1, 100), { instrument, 1 } } } } });
        b.presets.push_back ({ "Drums", 0, 128, { { { { instrument, 2 } } } } });
        b.sm24 = true;
    }
    return b;
}
} // namespace

bool runEffectTable (const uint8_t* data, size_t size)
{
    EffectParameterTable table;
    if (!loadEffectParameterTable (table, textLines (data, size)))
        return false;
    // Every parameter's index range lies within its value list.
    for (const auto* kind : { &table.insertEffects, &table.channelEffects, &table.multiEffects,
                              &table.reverbEffects, &table.chorusEffects })
        for (const auto& effect : *kind)
            for (const auto& parameter : effect->parameters)
                require (parameter.valueList == nullptr || parameter.maxIndex < 0
                             || (parameter.minIndex >= 0 && size_t (parameter.maxIndex) < parameter.valueList->items.size()),
                         "a parameter's index range lies within its value list");
    return true;
}

std::vector<Bytes> effectTableSeeds()
{
    // Each sample input keeps the first, then the second, type of every kind.
    return { effectExcerpt (0), effectExcerpt (1) };
}

bool runInstrumentFile (const uint8_t* data, size_t size)
{
    R8iInstrumentImage image;
    if (readInstrumentImage (data, size, image) != R8iReadStatus::ok)
        return false;
    // What was read lies within the input.
    require (image.endPosition <= size && image.header.parameterOffset() <= image.endPosition,
             "what was read lies within the input");
    return true;
}

std::vector<Bytes> instrumentFileSeeds()
{
    using bankfix::splitRecord;
    // One split with a trailer word, a keyboard of two splits, and a drum file of three single-key
    // splits with a trailer of three words.
    return {
        instrumentFile ({ splitRecord ("one", 100, 200) }, false, { 0x1A5 }),
        instrumentFile ({ splitRecord ("low", 10, 80, 0, 59), splitRecord ("high", 10, 60, 60, 127) }, false, {}),
        instrumentFile ({ splitRecord ("kick", 0, 90, 36, 36), splitRecord ("snare", 0, 50, 38, 38),
                          splitRecord ("hat", 0, 20, 42, 42) },
                        true, { 1, 2, 3 }),
    };
}

bool runSoundBank (const uint8_t* data, size_t size)
{
    QRN_SoundBank_R8 bank;
    if (bank.loadFromBytes (Bytes (data, data + size)) < 0)
        return false;
    // A bank that was read can be written, and what is written reads back.
    const auto saved = bank.saveToBytes();
    QRN_SoundBank_R8 again;
    // A bank that writes nothing is accepted; otherwise reading the written bytes must take
    // exactly all of them.
    require (saved.empty() || again.loadFromBytes (saved) == int32_t (saved.size()),
             "what a bank writes reads back whole");
    return true;
}

std::vector<Bytes> soundBankSeeds()
{
    return { smallBank (false), smallBank (true) };
}

// Every split of every instrument of the bank is taken into a variant voice
// and a variant kit key as the voice page takes a bank split: a refused one
// says why and changes nothing, a taken one adds one split, and the voice
// and kit then save and read back.
bool runBankSplit (const uint8_t* data, size_t size)
{
    // The split import relies on the effect definitions, which are loaded first.
    loadDefinitions();
    QRN_SoundBank_R8 bank;
    if (bank.loadFromBytes (Bytes (data, data + size)) < 0)
        return false;
    VoiceManager voice (false, true, true, nullptr), kit (true, true, true, nullptr);
    std::vector<std::string> errors, warnings;
    // A split count is the sum of the splits in every layer.
    const auto splitCount = [] (const R8iInfoUse& splits)
    {
        size_t n = 0;
        for (const auto& layer : splits.layers)
            n += layer.size();
        return n;
    };
    bool taken = false;
    // Every record of every parameter block is offered to the voice and to the kit in turn, so
    // both collect splits from the same bank.
    for (const auto& block : bank.getParameterBlocks())
        for (const auto& record : block->records)
            for (VoiceManager* model : { &voice, &kit })
            {
                auto& splits = *model->currentSplits();
                const size_t before = splitCount (splits), errorsBefore = errors.size();
                const bool kitForm = model == &kit;
                if (importBankSplit (record, kitForm, *model->buffer, splits, errors, warnings))
                {
                    require (splitCount (splits) == before + 1, "a taken split adds one split");
                    taken = true;
                }
                else
                {
                    // A refusal must leave the split count unchanged and add at least one error.
                    require (splitCount (splits) == before && errors.size() > errorsBefore,
                             "a refused split says why and changes nothing");
                }
            }
    require (readsBack (voice) && readsBack (kit), "a voice and a kit with bank splits save and read back");
    // Returns true when at least one split was taken.
    return taken;
}

std::vector<Bytes> bankSplitSeeds()
{
    return soundBankSeeds();
}

bool runSourceList (const uint8_t* data, size_t size)
{
    // The folder is built on the first call and shared by every later input.
    static const SourceFolder folder;
    QRN_SoundBank_R8 bank;
    std::vector<std::string> log;
    // The log is not checked; only the builder's verdict is returned.
    return buildSoundBankFromSourceText (bank, Bytes (data, data + size), folder.source(), log);
}

std::vector<Bytes> sourceListSeeds()
{
    // The first list uses comments and LF line ends; the second uses CRLF, a <path> line and two
    // drumsets, the second naming Kick again.
    return {
        textBytes ("; strings and a kit\n"
                   "{normal instrument}\n"
                   "Strings.r8i 48 0|0\n"
                   "Piano.r8i 0 0|1\t; a comment\n"
                   "{drumset instrument}\n"
                   "[drumset:Kit1][program:0][variation:127][startnote:35][endnote:36]\n"
                   "Kick.r8i\n"
                   "Snare.r8i 1\n"),
        textBytes ("<path>source\r\n"
                   "{drumset instrument}\r\n"
                   "[drumset:A][program:1][variation:126][startnote:40][endnote:40]\r\n"
                   "Kick.r8i 2\r\n"
                   "[drumset:B][program:2][variation:125][startnote:41][endnote:42]\r\n"
                   "Snare.r8i\r\n"
                   "Kick.r8i 2\r\n"
                   "{normal instrument}\r\n"
                   "Strings.r8i 127 127|127\r\n"),
    };
}

bool runWave (const uint8_t* data, size_t size)
{
    // The decoder takes a 32-bit length, so larger sizes are clamped to UINT32_MAX.
    const QRN_WaveDecoder decoder (data, uint32_t (std::min<size_t> (size, UINT32_MAX)));
    // What was taken apart lies within the input.
    require (decoder.getData().size() <= size && decoder.getLeft().size() + decoder.getRight().size() <= size,
             "what was taken apart lies within the input");
    VoiceBuffer buffer (32);
    const auto imported = buffer.addWaveFile (data, size);
    // A result of 0 means the samples were stored, and then firstIndex must name one.
    require (imported.result != 0 || imported.firstIndex >= 0, "a stored import names its sample");
    if (imported.result == 0)
    {
        // Taken as a split of a voice (the import stores the same way), it saves and reads back.
        loadDefinitions();
        VoiceManager voice (false, false, true, nullptr);
        int layer = -1, position = -1;
        // layer and position are filled in by addWaveSplit.
        require (voice.addWaveSplit (data, size, "wave", 0, false, layer, position) == VoiceManager::waveAdded,
                 "a WAV file whose samples are stored is taken as a split");
        require (readsBack (voice), "a voice with a WAV split saves and reads back");
    }
    // The return follows the decoder alone, whether or not the buffer import succeeded.
    return decoder.isValid();
}

std::vector<Bytes> waveSeeds()
{
    using namespace wavfix;
    // Mono 16-bit, stereo 16-bit with LIST and smpl chunks, mono 8-bit with an odd data length of
    // 33, and an extensible-format stereo 24-bit file.
    return {
        buildWav (formatPayload (1, 1, 44100, 16), { { "data", rampData (64) } }),
        buildWav (formatPayload (1, 2, 22050, 16),
                  { { "LIST", textBytes (std::string ("INFOISFT\x05\0\0\0test\0", 17)) },
                    { "data", rampData (96) },
                    { "smpl", samplerPayload (64, 1, 4, 20, 60) } }),
        buildWav (formatPayload (1, 1, 8000, 8), { { "data", rampData (33) } }),
        buildWav (extensibleFormatPayload (2, 48000, 24), { { "data", rampData (60) } }),
    };
}

bool runSoundFont (const uint8_t* data, size_t size)
{
    SoundFontReader reader;
    if (reader.readFromMemory (data, size) < 0)
        return false;
    // Every sample's words lie in the pool.
    for (const auto& sample : reader.samples())
    {
        const auto words = sample->getData();
        const auto& pool = *sample->getPool();
        // Each sample's words must be a sub-range of the pool it reports; an empty sample is
        // exempt.
        require (words.empty() || (words.data() >= pool.data() && words.data() + words.size() <= pool.data() + pool.size()),
                 "every sample's words lie in the pool");
    }
    // Every program and each bank it lists are queried; the regions are discarded, and the calls
    // only have to run.
    for (int program = 0; program < 128; ++program)
        for (int bank : reader.banksForProgram (program))
            reader.regionsFor (program, bank);
    return true;
}

std::vector<Bytes> soundFontSeeds()
{
    return { sffix::build (soundFontBank (false)), sffix::build (soundFontBank (true)) };
}

// The bank is converted into a fresh folder: every file listed lies inside it
// and reads back with its reader, and nothing is written anywhere else.
bool runSoundFontConversion (const uint8_t* data, size_t size)
{
    loadDefinitions();
    // The directory is shared by every run, so the output folder is deleted first to keep an
    // earlier run's files out of the checks.
    static const hvtest::TempDir dir;
    const auto bank = dir.child ("bank.sf2");
    const auto output = dir.child ("out");
    output.deleteRecursively();
    // (An empty input leaves no file: a bank that cannot be read.)
    require (output.createDirectory().wasOk() && bank.replaceWithData (data, size), "the input is stored");

    ConvertedFileLists lists;
    const auto report = convertSoundFontToSoundBank (lists, bank.getFullPathName(), output.getFullPathName());
    // Only the stored bank and the output folder may sit at the directory's top level.
    for (const auto& file : dir.file().findChildFiles (juce::File::findFilesAndDirectories, false))
        require (file == bank || file == output, "nothing is written beside the output folder");
    for (const auto& [group, list] : lists)
        for (const auto& [name, path] : *list)
        {
            const juce::File file (path);
            require (file.isAChildOf (output), "a converted file lies inside the output folder");
            // Files in the "Kit" group are read as kits; every other group is read as voices.
            const bool kit = group == "Kit";
            VoiceManager model (kit, false, true, nullptr);
            const auto bytes = readFileBytes (path);
            require (kit ? model.readKitFromBytes (bytes.data(), bytes.size(), false)
                         : model.readVoiFromBytes (bytes.data(), bytes.size(), true, false) == VoiceManager::readOk,
                     "a converted file reads back");
        }
    // The verdict is the conversion report's, not the read-back checks'.
    return report.succeeded();
}

std::vector<Bytes> soundFontConversionSeeds()
{
    return soundFontSeeds();
}
// Four parts: a source list, the instrument file it names as "Fuzz.r8i"
// (samples "tone", 16-bit, and "hat", 8-bit, lie beside it), a voice table
// and its name table. The conversion runs into a fresh output folder: every
// file it writes lies in its run folder and reads back as a variant voice or
// kit with the bank MSB of its kind, and nothing else is written.
bool runVoiceConversion (const uint8_t* data, size_t size)
{
    loadDefinitions();
    static const hvtest::TempDir dir;
    // The two WAV files are written on the first call only; the stored result is checked on every
    // run.
    static const bool samples = [] {
        const auto source = dir.child ("source");
        const auto tone = bankfix::monoWav (200), hat = bankfix::monoWav (64, 8);
        return source.createDirectory().wasOk() && source.getChildFile ("tone.wav").replaceWithData (tone.data(), tone.size())
               && source.getChildFile ("hat.wav").replaceWithData (hat.data(), hat.size());
    }();
    // The input is cut into four parts, in the order described above.
    const auto parts = splitParts (data, size, 4);
    const auto output = dir.child ("out");
    output.deleteRecursively();
    const auto store = [] (const juce::File& file, const Bytes& bytes)
    { return file.replaceWithData (bytes.data(), bytes.size()) || bytes.empty(); };
    require (samples && store (dir.child ("bank.lst"), parts[0]) && store (dir.child ("source/Fuzz.r8i"), parts[1])
                 && store (dir.child ("VoiceTable.bin"), parts[2]) && store (dir.child ("VoiceTableName.bin"), parts[3]),
             "the input is stored");

    VoiceConversionSinks sinks;
    // The clock always returns the same text.
    sinks.clock = [] { return std::string ("20260101000000"); };
    const auto result = ::runVoiceConversion ({ dir.child ("bank.lst").getFullPathName(),
                                                dir.child ("VoiceTable.bin").getFullPathName(),
                                                dir.child ("VoiceTableName.bin").getFullPathName(),
                                                output.getFullPathName() },
                                              sinks);

    // The only entry in the output folder may be the run folder.
    for (const auto& file : output.findChildFiles (juce::File::findFilesAndDirectories, false))
        require (file == result.runFolder, "nothing is written beside the run folder");
    // The search is recursive, so a file in any subfolder of the run folder breaks the rule below.
    for (const auto& file : result.runFolder.findChildFiles (juce::File::findFilesAndDirectories, true))
    {
        require (file.getParentDirectory() == result.runFolder, "every file lies in the run folder");
        const auto name = file.getFileName();
        // The two log files are exempt from both the written-files list and the read-back.
        if (name == "errLog.txt" || name == "warningLog.txt")
            continue;
        require (std::find (result.writtenFiles.begin(), result.writtenFiles.end(), file) != result.writtenFiles.end(),
                 "every file in the run folder was written by the run");
        const auto model = convfix::readConverted (file);
        require (model != nullptr, "a converted file reads back");
        // The value must be 110 for a kit and 111 for a voice.
        require (model->common[2] == (model->isDrumKit != 0 ? 110 : 111), "a converted file has its kind's bank MSB");
    }
    return result.completed;
}

std::vector<Bytes> voiceConversionSeeds()
{
    // The two tone splits overlap at key 59, and the second has bit 0x80 set in keyLow, unlike the
    // first.
    auto tone = bankfix::splitRecord ("tone", 100, 180, 0, 59);
    auto high = bankfix::splitRecord ("tone", 20, 90, 59, 127);
    high.head.keyLow |= 0x80; // Repeat off, unlike the first
    const auto layered = instrumentFile ({ tone, high }, false, {});
    const auto hat = instrumentFile ({ bankfix::splitRecord ("hat", 0, 40) }, false, {});

    using convfix::TableVoice;
    // The voice table includes a kit entry, a name with "../" and the same entry twice.
    const auto voices = convfix::tables ({ { 0, 0, 0, 0, 0, "Piano" },
                                           { 1, 127, 0, 0, 10, "Kit", 6 },
                                           { 2, 0, 0, 9, 1, "Ghost" },
                                           { 3, 0, 0, 0, 0, "../Up" },
                                           { 3, 0, 0, 0, 0, "../Up" } },
                                         { { 0, 0, 0, 0, 0, "GM" } });
    // The drumset spans keys 30 to 38, nine keys, with one Fuzz.r8i line per group from 1 to 9.
    std::string nine = "{drumset instrument}\n[drumset:Nine][program:0][variation:127][startnote:30][endnote:38]\n";
    for (int group = 1; group <= 9; ++group)
        nine += "Fuzz.r8i " + std::to_string (group) + "\n";
    // Both inputs are joined from the four parts: source list, instrument file, voice table and
    // name table.
    return {
        joinParts ({ textBytes ("{normal instrument}\nFuzz.r8i 0 0|0\n{drumset instrument}\n"
                                "[drumset:Kit][program:0][variation:127][startnote:36][endnote:37]\n"
                                "Fuzz.r8i 1\nFuzz.r8i 2\n"),
                     layered, voices.info, voices.names }),
        joinParts ({ textBytes (nine), hat, voices.info, voices.names }),
    };
}
} // namespace hvfuzz
