/*
 * Derives every program path from three root folders, so tests can call build with their own
 * roots. get() builds the set once from the user's special folders. Settings and caches go in one
 * named subfolder of application data. The temporary work folders and the merge result go in a
 * subfolder of the same name under temp.
 */
#include "shared/AppFolders.h"

AppFolders AppFolders::build (const juce::File& userApplicationData, const juce::File& systemTemp,
                              const juce::File& userDocuments)
{
    AppFolders f;
    const auto app = userApplicationData.getChildFile ("Halvane");
    const auto temp = systemTemp.getChildFile ("Halvane");

    f.ApplicationFolder = app.getFullPathName();
    f.RecentTargetsFile = app.getChildFile ("LastTgts").getFullPathName();
    f.TargetSizeCacheFile = app.getChildFile ("sizeTgts").getFullPathName();
    f.PackSizeCacheFile = app.getChildFile ("sizePacks").getFullPathName();
    f.DefaultPathsFile = app.getChildFile ("defaultPaths").getFullPathName();
    f.LanguageFile = app.getChildFile ("language").getFullPathName();
    f.DevicesFolder = app.getChildFile ("DEVICES").getFullPathName();
    // "TEMP" and the job's word form one folder name, directly below "Halvane".
    f.TempPacksFolder = temp.getChildFile (juce::String ("TEMP") + "PACKS").getFullPathName();
    f.TempMergeFolder = temp.getChildFile (juce::String ("TEMP") + "MPKMERGE").getFullPathName();
    f.TempExportFolder = temp.getChildFile (juce::String ("TEMP") + "EXPFILE").getFullPathName();
    // The result name carries the ".mpk" extension and sits directly in the temp subfolder, beside
    // the "TEMP..." work folders.
    f.TempMergeResultFile = temp.getChildFile (juce::String ("TEMP") + "MERGED" + ContentFileExtensions::Mpk).getFullPathName();
    // The documents folder is taken as given, with no subfolder added.
    f.DocumentsFolder = userDocuments.getFullPathName();
    return f;
}

const AppFolders& AppFolders::get()
{
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const AppFolders folders = build (
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory),
        juce::File::getSpecialLocation (juce::File::tempDirectory),
        juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    return folders;
}
