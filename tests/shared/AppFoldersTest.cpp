/*
 * Checks the table of folder and file paths the program uses. AppFolders::build derives every path
 * from a data folder, a temporary folder and a documents folder, so tests can pass fixed roots.
 * AppFolders::get returns the instance built from the user's real folders.
 */
#include "shared/AppFolders.h"
#include <gtest/gtest.h>

TEST (AppFolders, DataFilesLieDirectlyInTheApplicationFolder)
{
    const juce::File data ("/home/u/.config"), temp ("/tmp"), docs ("/home/u/Documents");
    // Data files sit directly under data/Halvane, and the documents folder is passed through
    // unchanged.
    const auto f = AppFolders::build (data, temp, docs);

    EXPECT_EQ (f.ApplicationFolder, "/home/u/.config/Halvane");
    EXPECT_EQ (f.RecentTargetsFile, "/home/u/.config/Halvane/LastTgts");
    EXPECT_EQ (f.TargetSizeCacheFile, "/home/u/.config/Halvane/sizeTgts");
    EXPECT_EQ (f.PackSizeCacheFile, "/home/u/.config/Halvane/sizePacks");
    EXPECT_EQ (f.DefaultPathsFile, "/home/u/.config/Halvane/defaultPaths");
    EXPECT_EQ (f.LanguageFile, "/home/u/.config/Halvane/language");
    EXPECT_EQ (f.DevicesFolder, "/home/u/.config/Halvane/DEVICES");
    EXPECT_EQ (f.DocumentsFolder, "/home/u/Documents");
}

TEST (AppFolders, JobFoldersJoinTempAndTheirWordInOneName)
{
    const auto f = AppFolders::build (juce::File ("/d"), juce::File ("/tmp"), juce::File ("/docs"));
    EXPECT_EQ (f.TempPacksFolder, "/tmp/Halvane/TEMPPACKS");
    EXPECT_EQ (f.TempMergeFolder, "/tmp/Halvane/TEMPMPKMERGE");
    EXPECT_EQ (f.TempExportFolder, "/tmp/Halvane/TEMPEXPFILE");
    // The three job folders share one Halvane folder under the temporary root rather than each
    // getting a folder of its own.
    EXPECT_EQ (juce::File (f.TempPacksFolder).getParentDirectory().getFileName(), "Halvane");
}

TEST (AppFolders, TheUserFoldersAreUsedByDefault)
{
    const auto& f = AppFolders::get();
    EXPECT_EQ (juce::File (f.ApplicationFolder),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Halvane"));
    // get hands back the same object on every call, so references to it stay valid.
    EXPECT_EQ (&f, &AppFolders::get());
}

TEST (AppFolders, TheMergeResultIsAFileOfItsOwnOutsideBothWorkFolders)
{
    const auto f = AppFolders::build (juce::File ("/d"), juce::File ("/tmp"), juce::File ("/docs"));
    EXPECT_EQ (f.TempMergeResultFile, "/tmp/Halvane/TEMPMERGED.mpk");
    // The export and the merge delete and make their work folders at will.
    for (const auto& folder : { f.TempExportFolder, f.TempMergeFolder })
    {
        // A result file inside either work folder would be lost whenever that folder is cleared.
        EXPECT_NE (f.TempMergeResultFile, folder);
        EXPECT_FALSE (juce::File (f.TempMergeResultFile).isAChildOf (juce::File (folder))) << folder;
    }
}
