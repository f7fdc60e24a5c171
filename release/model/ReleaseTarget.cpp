/*
 * Reads and writes a target file and keeps its list of packs. Both loads clear the packs, parse
 * the XML and hand it to readDocument, which checks the root's name and version, takes the Pack
 * elements in order while dropping bad or repeated bank LSBs and paths, loads each pack file that
 * exists or marks the pack unreadable, and then restores the cached size. Adding a pack takes the
 * lowest free bank LSB, and appendPack takes the pack back out when the save it was asked for
 * fails. The size checks compare file times against the time of the last size calculation.
 */
#include "release/model/ReleaseTarget.h"

#include "platform/FilePaths.h"
#include "release/model/ReleaseManager.h"
#include "release/model/ReleaseXml.h"
#include "shared/AppFolders.h"
#include "shared/FileUtils.h"
#include "shared/TextUtils.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>

// --- Versions ------------------------------------------------------------------

namespace
{
// As atoi reads a number, but held within int.
int versionNumber (const std::string& piece)
{
    // Leading blanks are skipped, an optional sign is read, then the digits up to the first
    // non-digit: "  -12x" gives -12, "abc" gives 0, and "99999999999" stops at INT_MAX.
    size_t i = 0;
    while (i < piece.size() && std::isspace ((unsigned char) piece[i]))
        ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-'))
        negative = piece[i++] == '-';
    long long value = 0;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i)
        value = std::min (value * 10 + (piece[i] - '0'), (long long) INT_MAX);
    return (int) (negative ? -value : value);
}
} // namespace

VersionTriple parseVersion (const juce::String& text)
{
    std::array<int, 3> numbers {};
    const auto source = text.toStdString();
    size_t start = 0;
    for (size_t i = 0; i < numbers.size() && start <= source.size(); ++i)
    {
        auto stop = source.find ('.', start);
        if (stop == std::string::npos)
            stop = source.size();
        numbers[i] = versionNumber (source.substr (start, stop - start));
        start = stop + 1;
    }
    return { numbers[0], numbers[1], numbers[2] };
}

juce::String formatVersion (const VersionTriple& version)
{
    return juce::String (version.major) + "." + juce::String (version.minor) + "." + juce::String (version.patch);
}

FileVersion checkFileVersion (const juce::String& versionText)
{
    const auto version = parseVersion (versionText);
    // The defaulted <=> compares major, then minor, then patch, so "1.0.1" and "2" are newer,
    // while "0.9" and a missing attribute (0.0.0) are invalid.
    if (version > supportedFileVersion)
        return FileVersion::newer;
    return version == supportedFileVersion ? FileVersion::supported : FileVersion::invalid;
}

bool hasPackExtension (const juce::String& path)
{
    return pathsEqualIgnoringCase (extensionOfPath (path), ContentFileExtensions::HVPack);
}

// --- Loading and saving --------------------------------------------------------

ReleaseTarget::ReleaseTarget (const juce::String& path) : CalculatedSize (Cache::targets), path (path) {}

int ReleaseTarget::loadTargetFile (std::vector<juce::String>& failed)
{
    // Cleared before parsing, so a target whose file fails to load is left with no packs.
    packs.clear();
    tinyxml2::XMLDocument document;
    if (! ReleaseXml::load (document, path))
    {
        failed.push_back (path);
        return -1;
    }
    return readDocument (document, failed);
}

int ReleaseTarget::loadTargetBytes (const char* text, size_t length, std::vector<juce::String>& failed)
{
    packs.clear();
    tinyxml2::XMLDocument document;
    if (! ReleaseXml::parse (document, text, length))
    {
        failed.push_back (path);
        return -1;
    }
    return readDocument (document, failed);
}

int ReleaseTarget::readDocument (const tinyxml2::XMLDocument& document, std::vector<juce::String>& failed)
{
    const auto fail = [this, &failed] (int code) {
        failed.push_back (path);
        return code;
    };

    const auto* root = document.FirstChildElement();
    if (std::string_view (root->Name()) != "Target")
        return fail (-1);
    // A version other than the supported one puts the target's path into failed: -2 when it is
    // newer, -1 otherwise.
    switch (checkFileVersion (ReleaseXml::text (*root, "version")))
    {
        case FileVersion::newer: return fail (-2);
        case FileVersion::invalid: return fail (-1);
        case FileVersion::supported: break;
    }

    // A document without a Packs element still loads, with no packs, and returns 0.
    if (const auto* list = root->FirstChildElement ("Packs"))
    {
        std::array<bool, 128> usedLsbs {};
        for (const auto* element = list->FirstChildElement(); element != nullptr; element = element->NextSiblingElement())
        {
            if (std::string_view (element->Name()) != "Pack")
                continue;
            const auto lsb = ReleaseXml::decimal (*element, "bankLsb", -1);
            // A missing attribute reads as -1 and falls outside 0..127; for a repeated LSB the
            // first element keeps it.
            if (lsb < 0 || lsb > 127 || usedLsbs[(size_t) lsb])
                continue;
            // Taken even when the rest of the element fails.
            usedLsbs[(size_t) lsb] = true;

            const auto packPath = ReleaseXml::storedFilePath (path, ReleaseXml::text (*element, "path"));
            // The path check goes through indexOfPackPath and ignores letter case, so only the
            // first element naming a file is kept.
            if (! packPath || containsPackPath (*packPath))
                continue;

            auto pack = std::make_shared<RefPackInfo> (this, juce::String(), *packPath);
            pack->setBankLsb ((int) lsb);
            // Only an existing pack file is ever read. A pack that cannot be
            // read now stays listed, unwritten, until the user deletes it: its
            // file may come back, and the next save of the target keeps it.
            const auto file = fileForPath (*packPath);
            // A path that exists but is not a file (a folder, for instance) counts as damaged;
            // nothing at the path counts as missing.
            if (! file.existsAsFile())
                pack->markUnreadable (file.exists() ? PackFileState::damaged : PackFileState::missing);
            else if (! hasPackExtension (*packPath))
                pack->markUnreadable (PackFileState::damaged);
            else
                pack->loadPackFile();
            // Readability decides, not loadPackFile's return value, and the pack is listed either
            // way; only its path goes into failed.
            if (! pack->isReadable())
                failed.push_back (*packPath);
            packs.push_back (pack);
        }
    }

    // Runs after the packs are read, so the cached size and time are those stored for this
    // target's path.
    restoreCachedSize();
    return 0;
}

std::string ReleaseTarget::targetText() const
{
    tinyxml2::XMLDocument document;
    ReleaseXml::startDocument (document);
    auto* root = document.NewElement ("Target");
    document.InsertEndChild (root);
    // Always written as the supported version, with the packs in list order, unreadable ones
    // included.
    root->SetAttribute ("version", formatVersion (supportedFileVersion).toRawUTF8());
    auto* list = root->InsertNewChildElement ("Packs");
    for (const auto& pack : packs)
    {
        auto* element = list->InsertNewChildElement ("Pack");
        element->SetAttribute ("bankLsb", pack->getBankLsb());
        element->SetAttribute ("path", pack->getPath().toRawUTF8());
    }
    return ReleaseXml::print (document);
}

bool ReleaseTarget::saveTargetFile (const juce::String& targetPath)
{
    if (! ReleaseXml::saveText (targetText(), targetPath))
        return false;
    // Listeners hear only of a write that succeeded; the path member is unchanged even when
    // targetPath differs.
    ReleaseManager::getInstance()->notifyTargetFileSaved (targetPath);
    return true;
}

// --- Packs ---------------------------------------------------------------------

int ReleaseTarget::firstFreeBankLsb() const
{
    // With 128 packs holding distinct LSBs every number is taken. Otherwise the scan returns the
    // lowest gap: LSBs 0, 1 and 3 give 2.
    if (packs.size() >= 128)
        return -1;
    std::array<bool, 128> used {};
    for (const auto& pack : packs)
        used[(size_t) pack->getBankLsb()] = true;
    for (int lsb = 0; lsb < 128; ++lsb)
        if (! used[(size_t) lsb])
            return lsb;
    return -1;
}

int ReleaseTarget::appendPack (std::shared_ptr<RefPackInfo> pack, bool saveTarget)
{
    packs.push_back (pack);
    // A failed save removes the pack again and returns -1; without saveTarget the pack is kept and
    // nothing is written.
    if (saveTarget && ! save())
    {
        packs.pop_back();
        return -1;
    }
    return (int) packs.size() - 1;
}

int ReleaseTarget::addPackFromFile (const juce::String& packPath, bool saveTarget)
{
    const int lsb = firstFreeBankLsb();
    if (lsb < 0)
        return -2;
    // What a later save writes to must already be a pack file.
    if (! hasPackExtension (packPath) || ! fileForPath (packPath).existsAsFile())
        return -3;

    auto pack = std::make_shared<RefPackInfo> (this, juce::String(), packPath);
    pack->setBankLsb (lsb);
    // The loader's -3 (a newer pack file) becomes -4; any other negative result becomes -3.
    const int loaded = pack->loadPackFile();
    if (loaded == -3)
        return -4;
    if (loaded < 0)
        return -3;
    return appendPack (pack, saveTarget);
}

int ReleaseTarget::addNewPack (const juce::String& name, const juce::String& packPath, bool saveTarget)
{
    const int lsb = firstFreeBankLsb();
    if (lsb < 0)
        return -2;
    // A pack that the next load of the target would refuse is not written.
    if (name.isEmpty() || ! hasPackExtension (packPath))
        return -1;

    // The name is cut to releaseNameLimit bytes, and the pack file is written before the pack
    // joins the list.
    auto pack = std::make_shared<RefPackInfo> (this, truncateToBytes (name, releaseNameLimit), packPath);
    pack->setBankLsb (lsb);
    if (! pack->save())
        return -1;
    return appendPack (pack, saveTarget);
}

int ReleaseTarget::indexOfPackPath (const juce::String& packPath) const
{
    // A linear scan that ignores letter case; the first match wins.
    for (size_t i = 0; i < packs.size(); ++i)
        if (pathsEqualIgnoringCase (packs[i]->getPath(), packPath))
            return (int) i;
    return -1;
}

std::vector<juce::String> ReleaseTarget::getPackPaths() const
{
    std::vector<juce::String> paths;
    for (const auto& pack : packs)
        paths.push_back (pack->getPath());
    return paths;
}

bool ReleaseTarget::allPackNamesDistinct() const
{
    // Compares every pair, at most 8128 pairs for 128 packs, and ignores letter case as for paths.
    for (size_t i = 0; i < packs.size(); ++i)
        for (size_t j = i + 1; j < packs.size(); ++j)
            if (pathsEqualIgnoringCase (packs[i]->getName(), packs[j]->getName()))
                return false;
    return true;
}

// --- Sizes ---------------------------------------------------------------------

bool ReleaseTarget::isModifiedOnDisk() const
{
    // A calculation time of 0 (never calculated, or nothing cached) counts as modified, so
    // getCachedSize then reports no size; an unreadable pack also counts as modified.
    if (getCalculationTime() == 0 || ! fileUnchangedSince (path, getCalculationTime()))
        return true;
    for (const auto& pack : packs)
        if (! pack->isReadable() || ! fileUnchangedSince (pack->getPath(), getCalculationTime()))
            return true;
    return false;
}

bool ReleaseTarget::isContentModifiedOnDisk() const
{
    if (isModifiedOnDisk())
        return true;
    // True when any entry file of the group was changed after the calculation time.
    const auto changed = [this] (const auto& group) {
        for (const auto& entry : group.getFiles())
            if (! fileUnchangedSince (entry->getPath(), getCalculationTime()))
                return true;
        return false;
    };
    for (const auto& pack : packs)
    {
        // Each pack's common groups are checked first, then its voices and kits.
        for (const auto& [kind, group] : pack->getCommonGroups())
            if (changed (*group))
                return true;
        if (changed (*pack->getVoices()) || changed (*pack->getKits()))
            return true;
    }
    return false;
}
