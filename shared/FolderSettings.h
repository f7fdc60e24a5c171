#pragma once
// The folders that the file choosers start in, one per kind of work, remembered
// from one run to the next in the "defaultPaths" file of the application folder.
// Message thread only: there is no lock.
#include <juce_core/juce_core.h>

struct FolderSettings
{
    juce::String StyFolder, StyScpFolder, StyQsFolder, ArpFolder, SoundFolder, ReleaseTargetFolder,
        ReleasePackFolder, ReleaseSf2Folder, ReleaseMpkFolder, ReleaseMifFolder, ReleaseContentFolder,
        InstFolder, LastFolder;

    bool operator== (const FolderSettings&) const = default;
};

// The program-wide record: all empty until loadSettings.
FolderSettings& folderSettings();

// The "defaultPaths" file in the application folder.
juce::String defaultPathsFile();

// Reads a settings file; a missing, malformed or foreign file gives all folders empty.
FolderSettings loadFolderSettings (const juce::String& filePath);
// The same from the bytes of such a file.
FolderSettings parseFolderSettings (const char* text, size_t size);
// Writes a settings file (replacing it only once the new one is complete); the folder
// holding it must exist. True when the file was written.
bool saveFolderSettings (const juce::String& filePath, FolderSettings settings);

// The same for the program-wide record and defaultPathsFile.
void loadSettings();
void saveSettings();

// Each setter stores the folder in its field and in LastFolder.
void setStyFolder (const juce::String& folder);
void setStyScpFolder (const juce::String& folder);
void setStyQsFolder (const juce::String& folder);
void setArpFolder (const juce::String& folder);
void setSoundFolder (const juce::String& folder);
void setReleaseTargetFolder (const juce::String& folder);
void setReleasePackFolder (const juce::String& folder);
void setReleaseSf2Folder (const juce::String& folder);
void setReleaseMpkFolder (const juce::String& folder);
void setReleaseMifFolder (const juce::String& folder);
void setReleaseContentFolder (const juce::String& folder);
void setInstFolder (const juce::String& folder);

// The folder to offer a chooser. Chord-table and one-touch folders fall back to the
// style folder, the release folders to the target folder, when they are empty.
// The style and sound folders take the page's open file (resolveFolder).
juce::String getStyFolder (const juce::String& currentFile = {});
juce::String getStyScpFolder();
juce::String getStyQsFolder();
juce::String getArpFolder();
juce::String getSoundFolder (const juce::String& currentFile = {});
juce::String getReleaseTargetFolder();
juce::String getReleasePackFolder();
juce::String getReleaseSf2Folder();
juce::String getReleaseMpkFolder();
juce::String getReleaseMifFolder();
juce::String getReleaseContentFolder();
juce::String getInstFolder();

// The folder itself when it exists. Else the folder of currentFile (the
// document open on the page) when given; else, for an empty folder,
// LastFolder. What is still empty or does not exist becomes the documents
// folder, or the home folder when there is no documents folder.
juce::String resolveFolder (const juce::String& folder, const juce::String& currentFile = {});
