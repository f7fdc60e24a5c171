/*
 * Checks font lookup. firstExistingFile returns the first candidate that is an existing regular
 * file, passing over missing paths, folders and relative names. It returns an empty File when none
 * qualifies, including for an empty list, and interfaceFontFile is only checked when the system
 * has a candidate.
 */
#include "platform/InterfaceFont.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

TEST (InterfaceFont, TheFirstExistingCandidateWins)
{
    hvtest::TempDir temp;
    const auto second = temp.child ("second.ttc"), third = temp.child ("third.ttc");
    second.replaceWithText ("x");
    third.replaceWithText ("x");
    temp.child ("folder.ttc").createDirectory();
    EXPECT_EQ (firstExistingFile ({ temp.child ("missing.ttc").getFullPathName(),
                                    temp.child ("folder.ttc").getFullPathName(), "relative.ttc",
                                    second.getFullPathName(), third.getFullPathName() }),
               second);
    EXPECT_EQ (firstExistingFile ({ temp.child ("missing.ttc").getFullPathName() }), juce::File());
    EXPECT_EQ (firstExistingFile ({}), juce::File());
}

TEST (InterfaceFont, IsACollectionFileWhenFound)
{
    const auto file = interfaceFontFile();
    // The result depends on the installed fonts, so finding none skips the check instead of
    // failing it.
    if (file == juce::File())
        GTEST_SKIP() << "no stand-in font installed";
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.hasFileExtension ("ttc"));
}
