/*
 * Keeps one process-wide FolderSettings record, created on first use. Setting the sound or
 * instrument folder also records it as LastFolder, the folder that was set most recently.
 */
#include "app/core/FolderSettings.h"

FolderSettings& folderSettings()
{
    static FolderSettings record;
    return record;
}

void loadSettings() {}
void saveSettings() {}

void setSoundFolder (const juce::String& folder)
{
    folderSettings().SoundFolder = folder;
    folderSettings().LastFolder = folder;
}

void setInstFolder (const juce::String& folder)
{
    folderSettings().InstFolder = folder;
    folderSettings().LastFolder = folder;
}

juce::String getSoundFolder() { return folderSettings().SoundFolder; }
juce::String getInstFolder() { return folderSettings().InstFolder; }
