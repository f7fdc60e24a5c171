// The voice and kit files (".voi", ".vpi", ".kit", ".kpt").
//
// The input of a variant kind (".vpi", ".kpt") is the file with its sample
// section unscrambled; the driver scrambles it as the writer does, so a
// mutation changes exactly the bytes the reader sees after unscrambling.
#include "drivers/FuzzDrivers.h"

#include "voice/model/ByteOrder.h"
#include "voice/model/VoiceFileFormat.h"
#include "voice/model/VoiceManager.h"

#include "voice/model/VoiceModelFixtures.h"

namespace hvfuzz
{
namespace
{
enum class Kind
{
    voi,
    vpi,
    kit,
    kpt
};

bool isKit (Kind kind) { return kind == Kind::kit || kind == Kind::kpt; }
bool isVariant (Kind kind) { return kind == Kind::vpi || kind == Kind::kpt; }

size_t sectionOffsetOf (const Bytes& file)
{
    return file.size() >= VoiceFileFormat::sectionOffsetAt + 4 ? readU32LE (file.data() + VoiceFileFormat::sectionOffsetAt)
                                                                : 0;
}

// The definitions the split accessors use, loaded once as at start-up.
void loadDefinitions()
{
    static const bool loaded = (voicefix::loadBuiltInEffects(), true);
    (void) loaded;
}

std::unique_ptr<VoiceManager> emptyModel (bool kit, bool variant)
{
    return std::make_unique<VoiceManager> (kit, variant, true, std::make_shared<VoiceBuffer> (32));
}

// The reader of the kind: 0 when it took the file, else its failure code (a
// kit reader's false counts as -1).
int readInto (VoiceManager& model, Kind kind, const Bytes& file, bool reuse)
{
    switch (kind)
    {
        case Kind::voi: return model.readVoiFromBytes (file.data(), file.size(), true, reuse);
        case Kind::vpi: return model.readVpiFromBytes (file.data(), file.size(), true, reuse);
        case Kind::kit: return model.readKitFromBytes (file.data(), file.size(), reuse) ? 0 : -1;
        case Kind::kpt: return model.readKptFromBytes (file.data(), file.size(), reuse) ? 0 : -1;
    }
    return -1;
}

// Opened as the Voice page opens a file: into a fresh model that replaces the document.
bool openInto (VoiceManager& model, Kind kind, const Bytes& file)
{
    switch (kind)
    {
        case Kind::voi: return model.openVoiBytes (file.data(), file.size());
        case Kind::vpi: return model.openVpiBytes (file.data(), file.size());
        case Kind::kit: return model.openKitBytes (file.data(), file.size());
        case Kind::kpt: return model.openKptBytes (file.data(), file.size());
    }
    return false;
}

bool runVoiceFile (Kind kind, const uint8_t* data, size_t size)
{
    loadDefinitions();
    Bytes file (data, data + size);
    if (isVariant (kind))
        scrambleVoiceData (file, sectionOffsetOf (file));

    auto model = emptyModel (isKit (kind), isVariant (kind));
    const bool opened = openInto (*model, kind, file);

    if (!isKit (kind))
    {
        // Taken into a kit key, the file fails alike, or is only refused as no drum key.
        auto kit = emptyModel (true, false);
        const int imported = isVariant (kind) ? kit->importVpiIntoDrumNote (60, file.data(), file.size())
                                              : kit->importVoiIntoDrumNote (60, file.data(), file.size());
        require (opened == (imported == VoiceManager::readOk || imported == VoiceManager::readNotDrumKey),
                 "taken into a kit key, a voice file fails alike or is only no drum key");
    }
    if (!opened)
        return false;

    // Read again, sharing the samples now in the buffer.
    require (readInto (*model, kind, file, true) == 0, "the file reads again, sharing its samples");

    // What the document writes reads back, and from the second save on it
    // writes the same bytes. (The first save may still change: a voice read
    // from a file whose drum flag disagrees with its group gets the flag of its
    // group, and the next read then moves a drum group to the general one.)
    const Bytes first = model->serialize();
    auto copy = emptyModel (isKit (kind), isVariant (kind));
    require (readInto (*copy, kind, first, false) == 0, "what the document writes reads back");
    const Bytes second = copy->serialize();
    auto again = emptyModel (isKit (kind), isVariant (kind));
    require (readInto (*again, kind, second, false) == 0, "what the document writes reads back");
    require (again->serialize() == second, "saved and read again, the document writes the same bytes");
    return true;
}

// Seeds: an empty document and a filled one of the kind, as the writers make them.
std::vector<Bytes> voiceFileSeeds (Kind kind)
{
    loadDefinitions();
    std::vector<Bytes> seeds;
    for (bool filled : { false, true })
    {
        auto model = emptyModel (isKit (kind), isVariant (kind));
        if (filled && isKit (kind))
            voicefix::fillKit (*model);
        else if (filled)
            voicefix::fillVoice (*model, isVariant (kind));
        Bytes file = model->serialize();
        if (isVariant (kind))
            unscrambleVoiceData (file, sectionOffsetOf (file));
        seeds.push_back (std::move (file));
    }
    return seeds;
}
} // namespace

bool runVoiFile (const uint8_t* data, size_t size) { return runVoiceFile (Kind::voi, data, size); }
bool runVpiFile (const uint8_t* data, size_t size) { return runVoiceFile (Kind::vpi, data, size); }
bool runKitFile (const uint8_t* data, size_t size) { return runVoiceFile (Kind::kit, data, size); }
bool runKptFile (const uint8_t* data, size_t size) { return runVoiceFile (Kind::kpt, data, size); }

std::vector<Bytes> voiFileSeeds() { return voiceFileSeeds (Kind::voi); }
std::vector<Bytes> vpiFileSeeds() { return voiceFileSeeds (Kind::vpi); }
std::vector<Bytes> kitFileSeeds() { return voiceFileSeeds (Kind::kit); }
std::vector<Bytes> kptFileSeeds() { return voiceFileSeeds (Kind::kpt); }
} // namespace hvfuzz
