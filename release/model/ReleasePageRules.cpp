/*
 * Pure helpers that turn the Release page's model state into display text and decisions. They
 * cover the size line and its ratio, the recent-target menu items, pack names, the pack-count and
 * capacity checks, and the search for an oversized common file. They also give the entries a pack
 * copy carries, the content counts and the texts of file-problem and name-list messages. Each
 * reads the target, packs or sizes it is given and returns a value without writing to them.
 */
#include "release/model/ReleasePageRules.h"

#include "platform/FilePaths.h"
#include "release/model/InstrumentInfoHistory.h"
#include "release/model/RefPackInfo.h"
#include "release/model/ReleaseTarget.h"
#include "shared/LanguageManager.h"
#include "shared/TextUtils.h"

#include <algorithm>

namespace
{
juce::String sizeText (uint64_t bytes, bool valid) { return valid ? formatSizeM (bytes) : juce::String ("???M"); }
} // namespace

ReleaseSizeLine releaseSizeLine (bool anyPackSelected, uint64_t targetSize, bool targetValid, uint64_t selectedSize,
                                 bool selectedValid)
{
    ReleaseSizeLine line;
    line.target = sizeText (targetSize, targetValid);
    // With no pack selected, the selection stands for the whole target: the same text and a full
    // ratio.
    if (! anyPackSelected)
    {
        line.selected = line.target;
        line.ratio = 1.0f;
        return line;
    }
    line.selected = sizeText (selectedSize, selectedValid);
    // The ratio keeps its default unless both sizes are valid and the target is nonzero, which
    // also avoids dividing by zero. It is capped at 1: 300 of 200 bytes gives 1.0, and 50 of 200
    // gives 0.25.
    if (targetValid && selectedValid && targetSize != 0)
        line.ratio = (float) std::min (1.0, (double) selectedSize / (double) targetSize);
    return line;
}

juce::String fileStemOfPath (const juce::String& path)
{
    const auto name = fileNameOfPath (path);
    // The stem is the file name less as many trailing characters as its extension has.
    return name.dropLastCharacters (extensionOfPath (name).length());
}

std::vector<RecentTargetItem> recentTargetItems (const std::vector<juce::String>& recentPaths)
{
    std::vector<RecentTargetItem> items;
    for (size_t i = 0; i < recentPaths.size(); ++i)
        if (auto name = fileStemOfPath (recentPaths[i]); name.isNotEmpty())
            items.push_back ({ name, (int) i + 1 });
    return items;
}

juce::String packNameForPath (const juce::String& packPath)
{
    return truncateToBytes (fileStemOfPath (packPath), releaseNameLimit);
}

PackCountProblem packCountProblem (size_t packCount)
{
    // Zero is checked before the upper bound.
    if (packCount == 0)
        return PackCountProblem::noPack;
    if (packCount > maximumPackCount)
        return PackCountProblem::tooMany;
    return PackCountProblem::none;
}

const char* firstCapacityExcessKey (const ExpansionSizes& sizes, const InstrumentInfo& info)
{
    // The checks run in a fixed order and only the first failing key is returned; nullptr when
    // everything fits.
    if (! fitsFlash (sizes, info))
        return "Release_Export_Flash1Size_Exceed";
    if (! fitsVoiceParameters (sizes, info))
        return "Release_Export_VoiceParamSize_Exceed";
    if (! fitsMusicData (sizes, info))
        return "Release_Export_MusicDataSize_Exceed";
    if (! fitsNameTable (sizes, info))
        return "Release_Export_NameBinSize_Exceed";
    return nullptr;
}

std::optional<TooLargeCommonFile> lastTooLargeCommonFile (const ReleasePacks& packs, uint64_t limitBytes)
{
    std::optional<TooLargeCommonFile> found;
    for (const auto& pack : packs)
    {
        if (pack == nullptr)
            continue;
        // The map keeps the kinds ascending.
        for (const auto& [kind, group] : pack->getCommonGroups())
        {
            if (group == nullptr)
                continue;
            for (const auto& entry : group->getFiles())
            {
                const juce::File file (entry->getPath());
                // A missing file counts as zero bytes and a negative size is clamped to zero, so
                // neither is reported.
                const auto bytes = file.existsAsFile() ? (uint64_t) std::max<int64_t> (0, file.getSize()) : 0;
                // Strictly greater: a file of exactly the limit passes.
                if (bytes > limitBytes)
                {
                    // Each later hit overwrites found, so the result is the last oversized file
                    // across packs and kinds, with at most one per group.
                    found = TooLargeCommonFile { pack->getName(), entry->getName() + commonKindExtension (kind) };
                    break; // the rest of this group is not looked at
                }
            }
        }
    }
    return found;
}

std::vector<ContentFileItem> packCopyEntries (const RefPackInfo& pack)
{
    std::vector<ContentFileItem> items;
    // Voices and kits carry their own lowercased extension; common kinds 0 to 2 follow them with
    // commonKindExtension.
    for (const auto* group : { pack.getVoices().get(), pack.getKits().get() })
        if (group != nullptr)
            for (const auto& entry : group->getFiles())
                items.push_back ({ entry, extensionOfPath (entry->getPath()).toLowerCase() });
    for (int kind = 0; kind <= 2; ++kind)
        if (auto group = pack.getCommonGroup (kind))
            for (const auto& entry : group->getFiles())
                items.push_back ({ entry, commonKindExtension (kind) });
    return items;
}

ContentCounts contentCounts (const RefPackInfo* pack)
{
    ContentCounts counts;
    if (pack == nullptr)
        return counts;
    if (pack->getVoices() != nullptr)
        counts.voices = (int) pack->getVoices()->getFiles().size();
    if (pack->getKits() != nullptr)
        counts.kits = (int) pack->getKits()->getFiles().size();
    // Only common kind 0 is counted, as styles.
    if (auto styles = pack->getCommonGroup (0))
        counts.styles = (int) styles->getFiles().size();
    return counts;
}

const char* packFileProblemKey (PackFileState state)
{
    switch (state)
    {
        case PackFileState::missing: return "File_Not_Exist";
        case PackFileState::damaged: return "Format_Error";
        case PackFileState::newer: return "File_Version_Too_High_Hint";
        case PackFileState::read: break;
    }
    return nullptr;
}

juce::String unreadablePacksMessage (const ReleaseTarget& target)
{
    auto* language = LanguageManager::getInstance();
    const auto t = [language] (const char* key) { return language->translate (key); };
    juce::String lines;
    // Null packs and packs read without a problem add no line.
    for (const auto& pack : target.getPacks())
        if (const auto* reason = pack != nullptr ? packFileProblemKey (pack->getFileState()) : nullptr)
            lines << "\r\n" << t ("Release_Warning_File_Error_Part1") << pack->getPath() << t ("Release_Warning_File_Error_Part2")
                  << " " << t (reason);
    // Without any problem line the whole message is empty.
    if (lines.isEmpty())
        return {};
    return t ("Release_Target_Packs_Unread_Part1") + target.getPath() + t ("Release_Target_Packs_Unread_Part2") + lines;
}

juce::String textsAfterHead (const juce::String& head, const ReleaseTexts& texts)
{
    // With no texts the head comes back unchanged; otherwise each text follows on its own line.
    auto message = head;
    for (const auto& text : texts)
        message << "\r\n" << text;
    return message;
}

juce::String nameListMessage (const juce::String& head, const std::vector<juce::String>& names)
{
    auto message = head + "\r\n";
    // Each name ends with a line break. When there are more names than namesListedAtMost, only
    // that many are listed, followed by a "......" line.
    for (size_t i = 0; i < names.size() && i < namesListedAtMost; ++i)
        message << names[i] << "\r\n";
    if (names.size() > namesListedAtMost)
        message << "......" << "\r\n";
    return message;
}
