#pragma once
// The remembered folders of the file choosers.
// (Least body until the settings file lands.)
#include <juce_core/juce_core.h>

struct FolderSettings
{
    juce::String StyFolder, StyScpFolder, StyQsFolder, ArpFolder, SoundFolder, ReleaseTargetFolder,
        ReleasePackFolder, ReleaseSf2Folder, ReleaseMpkFolder, ReleaseMifFolder, ReleaseContentFolder,
        InstFolder, LastFolder;
};

FolderSettings& folderSettings();
void loadSettings();
void saveSettings();

void setSoundFolder (const juce::String& folder);
void setInstFolder (const juce::String& folder);
juce::String getSoundFolder();
juce::String getInstFolder();
