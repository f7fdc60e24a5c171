/*
 * Keeps one program-wide FolderSettings record of the folders the choosers start in, reads and
 * writes it as an XML document with a Paths root, and works out which folder a chooser should open
 * in. The fields table pairs each string member with its element name, so loading, parsing and
 * saving all walk the same list in the same order. Setters go through store, which also updates
 * LastFolder. Getters pass a field through resolveFolder; some first fall back to the style or
 * release-target field. loadSettings replaces the whole record, so any setter call made before it
 * is lost.
 */
#include "shared/FolderSettings.h"

#include "platform/CodePage.h"
#include "shared/AppFolders.h"
#include "shared/FileUtils.h"
#include "shared/TextUtils.h"

#include <tinyxml2.h>

namespace
{
using Field = juce::String FolderSettings::*;

// Pairs a string member of FolderSettings with the XML element that holds it in the file; the
// table below drives both reading and writing.
struct FieldName
{
    Field field;
    const char* element;
};

// File order.
const FieldName fields[] = {
    { &FolderSettings::StyFolder, "StyFolder" },
    { &FolderSettings::StyScpFolder, "StyScpFolder" },
    { &FolderSettings::StyQsFolder, "StyQsFolder" },
    { &FolderSettings::ArpFolder, "ArpFolder" },
    { &FolderSettings::SoundFolder, "SoundFolder" },
    { &FolderSettings::ReleaseTargetFolder, "ReleaseTargetFolder" },
    { &FolderSettings::ReleasePackFolder, "ReleasePackFolder" },
    { &FolderSettings::ReleaseSf2Folder, "ReleaseSf2Folder" },
    { &FolderSettings::ReleaseMpkFolder, "ReleaseMpkFolder" },
    { &FolderSettings::ReleaseMifFolder, "ReleaseMifFolder" },
    { &FolderSettings::ReleaseContentFolder, "ReleaseContentFolder" },
    { &FolderSettings::InstFolder, "InstFolder" },
    { &FolderSettings::LastFolder, "LastFolder" },
};

// Sets both the chosen kind's field and LastFolder, so that a kind with no folder yet can start
// where the user last went (see resolveFolder).
void store (Field field, const juce::String& folder)
{
    auto& settings = folderSettings();
    settings.*field = folder;
    settings.LastFolder = folder;
}

// Gives the field's text, or the fallback's text when the field is empty. Example: an empty
// StyScpFolder with StyFolder "/music/sty" gives "/music/sty". A stored path that no longer exists
// is not empty, so it is returned as it is and left to resolveFolder.
juce::String fieldOr (Field field, Field fallback)
{
    const auto& settings = folderSettings();
    return (settings.*field).isEmpty() ? settings.*fallback : settings.*field;
}
} // namespace

FolderSettings& folderSettings()
{
    // A function-local static: built on first call with every field empty, and shared by every
    // caller for the rest of the run.
    static FolderSettings record;
    return record;
}

juce::String defaultPathsFile()
{
    return AppFolders::get().DefaultPathsFile;
}

namespace
{
// A listed element that is missing, or that has no text, leaves its field empty; elements not in
// the table are ignored.
FolderSettings settingsFrom (const tinyxml2::XMLDocument& document)
{
    FolderSettings settings;
    // Only the first element of the document counts.
    const auto* root = document.FirstChildElement();
    if (root == nullptr || std::string_view (root->Name()) != "Paths")
        return settings;

    // Malformed UTF-8 is made well-formed first: JUCE's conversion overruns its
    // buffer on some malformed sequences.
    for (const auto& [field, element] : fields)
        if (const auto* child = root->FirstChildElement (element))
            settings.*field =
                juce::String::fromUTF8 (sanitiseUtf8 (child->GetText() != nullptr ? child->GetText() : "").c_str());
    return settings;
}
} // namespace

FolderSettings loadFolderSettings (const juce::String& filePath)
{
    tinyxml2::XMLDocument document;
    // The path goes through toStdString because tinyxml2 opens files by a byte-string name; a
    // missing or unparsable file returns an all-empty record.
    if (document.LoadFile (toStdString (filePath).c_str()) != tinyxml2::XML_SUCCESS)
        return {};
    return settingsFrom (document);
}

FolderSettings parseFolderSettings (const char* text, size_t size)
{
    tinyxml2::XMLDocument document;
    if (document.Parse (text, size) != tinyxml2::XML_SUCCESS)
        return {};
    return settingsFrom (document);
}

bool saveFolderSettings (const juce::String& filePath, FolderSettings settings)
{
    // The folder is made by whoever owns it; a save does not create it.
    if (! fileForPath (filePath).getParentDirectory().isDirectory())
        return false;

    // Writes a declaration, then a Paths root with one child for every table entry, empty fields
    // included, so a saved file always lists all thirteen elements.
    tinyxml2::XMLDocument document;
    document.InsertEndChild (document.NewDeclaration());
    auto* root = document.NewElement ("Paths");
    document.InsertEndChild (root);
    for (const auto& [field, element] : fields)
        root->InsertNewChildElement (element)->InsertNewText ((settings.*field).toRawUTF8());

    tinyxml2::XMLPrinter printer;
    document.Print (&printer);
    // CStrSize counts the terminating zero.
    return writeFileBytes (filePath, printer.CStr(), (size_t) printer.CStrSize() - 1);
}

void loadSettings()
{
    // Replaces every field, LastFolder included; a failed read leaves the record all empty.
    folderSettings() = loadFolderSettings (defaultPathsFile());
}

void saveSettings()
{
    saveFolderSettings (defaultPathsFile(), folderSettings());
}

void setStyFolder (const juce::String& folder) { store (&FolderSettings::StyFolder, folder); }
void setStyScpFolder (const juce::String& folder) { store (&FolderSettings::StyScpFolder, folder); }
void setStyQsFolder (const juce::String& folder) { store (&FolderSettings::StyQsFolder, folder); }
void setArpFolder (const juce::String& folder) { store (&FolderSettings::ArpFolder, folder); }
void setSoundFolder (const juce::String& folder) { store (&FolderSettings::SoundFolder, folder); }
void setReleaseTargetFolder (const juce::String& folder) { store (&FolderSettings::ReleaseTargetFolder, folder); }
void setReleasePackFolder (const juce::String& folder) { store (&FolderSettings::ReleasePackFolder, folder); }
void setReleaseSf2Folder (const juce::String& folder) { store (&FolderSettings::ReleaseSf2Folder, folder); }
void setReleaseMpkFolder (const juce::String& folder) { store (&FolderSettings::ReleaseMpkFolder, folder); }
void setReleaseMifFolder (const juce::String& folder) { store (&FolderSettings::ReleaseMifFolder, folder); }
void setReleaseContentFolder (const juce::String& folder) { store (&FolderSettings::ReleaseContentFolder, folder); }
void setInstFolder (const juce::String& folder) { store (&FolderSettings::InstFolder, folder); }

juce::String getStyFolder (const juce::String& currentFile) { return resolveFolder (folderSettings().StyFolder, currentFile); }
// The fallback is applied to the stored text before resolving: an empty StyScpFolder takes
// StyFolder's text, and only that result is checked for existence.
juce::String getStyScpFolder() { return resolveFolder (fieldOr (&FolderSettings::StyScpFolder, &FolderSettings::StyFolder)); }
juce::String getStyQsFolder() { return resolveFolder (fieldOr (&FolderSettings::StyQsFolder, &FolderSettings::StyFolder)); }
juce::String getArpFolder() { return resolveFolder (folderSettings().ArpFolder); }
juce::String getSoundFolder (const juce::String& currentFile)
{
    return resolveFolder (folderSettings().SoundFolder, currentFile);
}
juce::String getReleaseTargetFolder() { return resolveFolder (folderSettings().ReleaseTargetFolder); }
juce::String getReleasePackFolder()
{
    // A fallen-back ReleaseTargetFolder that no longer exists is not empty, so resolveFolder skips
    // LastFolder for it and goes on to the documents or home folder.
    return resolveFolder (fieldOr (&FolderSettings::ReleasePackFolder, &FolderSettings::ReleaseTargetFolder));
}
juce::String getReleaseSf2Folder()
{
    return resolveFolder (fieldOr (&FolderSettings::ReleaseSf2Folder, &FolderSettings::ReleaseTargetFolder));
}
juce::String getReleaseMpkFolder()
{
    return resolveFolder (fieldOr (&FolderSettings::ReleaseMpkFolder, &FolderSettings::ReleaseTargetFolder));
}
juce::String getReleaseMifFolder()
{
    return resolveFolder (fieldOr (&FolderSettings::ReleaseMifFolder, &FolderSettings::ReleaseTargetFolder));
}
juce::String getReleaseContentFolder()
{
    return resolveFolder (fieldOr (&FolderSettings::ReleaseContentFolder, &FolderSettings::ReleaseTargetFolder));
}
juce::String getInstFolder() { return resolveFolder (folderSettings().InstFolder); }

// Example: folder "/a" missing with currentFile "/b/x.sty" and /b present gives "/b". An empty
// folder, no currentFile and an existing LastFolder "/c" gives "/c". Folder "/a" missing with no
// currentFile skips LastFolder and gives the documents folder.
juce::String resolveFolder (const juce::String& folder, const juce::String& currentFile)
{
    // exists() accepts a file as well as a directory, so a stored path that is now a file is still
    // returned.
    if (folder.isNotEmpty() && fileForPath (folder).exists())
        return folder;
    // The folder the open document came from, when its kind has none (any more).
    if (currentFile.isNotEmpty())
        if (const auto parent = fileForPath (currentFile).getParentDirectory(); parent.isDirectory())
            return parent.getFullPathName();
    const auto& last = folderSettings().LastFolder;
    // LastFolder is used only when the kind has no stored folder; a stored folder that vanished
    // goes to the documents or home folder instead.
    if (folder.isEmpty() && last.isNotEmpty() && fileForPath (last).exists())
        return last;
    // Many systems have no documents folder: a chooser must not start in one that is not there.
    const auto& documents = AppFolders::get().DocumentsFolder;
    if (documents.isNotEmpty() && fileForPath (documents).isDirectory())
        return documents;
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
}
