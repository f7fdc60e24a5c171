/*
 * Reads and writes the size cache through ReleaseXml and looks entries up by path, with letter
 * case ignored. listFrom and buildDocument are the two ends of one format: loading and parsing go
 * through the first, saving and printing through the second. putSizeCalItem puts the newest entry
 * in front, and findSizeCalItem takes the first match, so a lookup finds the newest entry stored
 * in this list.
 */
#include "release/model/SizeCache.h"

#include "platform/FilePaths.h"
#include "release/model/ReleaseXml.h"
#include "shared/FileUtils.h"

#include <algorithm>

namespace
{
SizeCalList listFrom (const tinyxml2::XMLDocument& document)
{
    SizeCalList list;
    const auto* root = document.FirstChildElement();
    // A document with any other root gives an empty list, not a failure.
    if (root == nullptr || std::string_view (root->Name()) != "SizeLst")
        return list;

    for (const auto* child = root->FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
    {
        // Elements of other names are skipped, and the reading goes on past them.
        if (std::string_view (child->Name()) != "SizeCalItem")
            continue;
        SizeCalItem item;
        item.FilePath = ReleaseXml::text (*child, "FilePath");
        if (item.FilePath.isEmpty())
            continue;
        // A missing or malformed number reads as 0. A LastCalTime of 0 never passes
        // fileUnchangedSince, because no existing file has a modification time below 0.
        item.Size = ReleaseXml::decimal (*child, "Size", 0);
        item.LastCalTime = ReleaseXml::decimal (*child, "LastCalTime", 0);
        list.push_back (item);
    }
    return list;
}

void buildDocument (tinyxml2::XMLDocument& document, const SizeCalList& list)
{
    ReleaseXml::startDocument (document);
    auto* root = document.NewElement ("SizeLst");
    document.InsertEndChild (root);
    for (const auto& item : list)
    {
        auto* element = root->InsertNewChildElement ("SizeCalItem");
        element->SetAttribute ("FilePath", item.FilePath.toRawUTF8());
        // Written as decimals, which ReleaseXml::decimal reads back.
        element->SetAttribute ("Size", (int64_t) item.Size);
        element->SetAttribute ("LastCalTime", (int64_t) item.LastCalTime);
    }
}
} // namespace

SizeCalList loadSizeCache (const juce::String& filePath)
{
    tinyxml2::XMLDocument document;
    return ReleaseXml::load (document, filePath) ? listFrom (document) : SizeCalList();
}

SizeCalList parseSizeCache (const char* text, size_t size)
{
    tinyxml2::XMLDocument document;
    return ReleaseXml::parse (document, text, size) ? listFrom (document) : SizeCalList();
}

bool saveSizeCache (const SizeCalList& list, const juce::String& filePath)
{
    tinyxml2::XMLDocument document;
    buildDocument (document, list);
    return ReleaseXml::save (document, filePath);
}

std::string sizeCacheText (const SizeCalList& list)
{
    tinyxml2::XMLDocument document;
    buildDocument (document, list);
    return ReleaseXml::print (document);
}

bool findSizeCalItem (const SizeCalList& list, SizeCalItem& item)
{
    for (const auto& entry : list)
    {
        if (pathsEqualIgnoringCase (entry.FilePath, item.FilePath))
        {
            item = entry;
            return true;
        }
    }
    return false;
}

void putSizeCalItem (SizeCalList& list, const SizeCalItem& item)
{
    // Only the first matching entry is removed; further duplicates from a loaded file stay behind
    // it.
    const auto found = std::find_if (list.begin(), list.end(), [&item] (const SizeCalItem& entry) {
        return pathsEqualIgnoringCase (entry.FilePath, item.FilePath);
    });
    if (found != list.end())
        list.erase (found);
    list.insert (list.begin(), item);
}

bool fileUnchangedSince (const juce::String& path, int64_t calculationTime)
{
    if (path.isEmpty())
        return false;
    const auto file = fileForPath (path);
    // Strictly earlier: a file modified at 1000 ms with a calculation at 1000 ms counts as
    // changed, so its size is calculated again.
    return file.existsAsFile() && file.getLastModificationTime().toMilliseconds() < calculationTime;
}
