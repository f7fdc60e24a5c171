// The file chooser seam's save rule: a name chosen without the request's
// extension gets it, and a file that only the added extension leads to is
// asked about before it is replaced. Also the framework's own chooser and its
// question before a file is replaced, in the interface language (pictures in
// HV_SNAPSHOT_DIR when set). The boxes are real windows: those tests skip
// without a display.
#include "controls/FileChooserSeam.h"

#include "ControlTestSupport.h"
#include "TextFitSupport.h"
#include "support/ChooserStandIn.h"

#include <gtest/gtest.h>

using namespace hvtest;

namespace
{
// The if has no braces, so use the macro only as a whole statement at the top of a test;
// GTEST_SKIP returns from the test body.
#define REQUIRE_DISPLAY()                                     \
    if (! hasDisplay())                                       \
    GTEST_SKIP() << "message boxes need a display (xvfb-run)"

// --- The rule ----------------------------------------------------------------------------

struct ExtensionCase
{
    // Printed as the case's test name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    // The file name as the chooser hands it back.
    const char* typed;
    // The request's wildcard patterns, separated by semicolons.
    const char* patterns;
    // The file name the rule must produce.
    const char* written;
};

// Without this, gtest would print the struct as raw bytes when a case fails.
void PrintTo (const ExtensionCase& c, std::ostream* os) { *os << c.name; }

// The extension match ignores letter case ("first.hvtarget" is kept), and only a whole listed
// extension counts ("take.arpx" gets ".arp"). "Waltz." gains "sty" without a second dot. With
// several patterns the first one is added, blanks around them are ignored, and "*", "*.*" and no
// patterns add nothing.
const ExtensionCase extensionCases[] = {
    { "plain_name_gets_it", "First", "*.HVTarget", "First.HVTarget" },
    { "name_with_it_is_kept", "First.HVTarget", "*.HVTarget", "First.HVTarget" },
    { "other_letter_case_is_kept", "first.hvtarget", "*.HVTarget", "first.hvtarget" },
    { "another_extension_is_part_of_the_name", "riff.mid", "*.arp", "riff.mid.arp" },
    { "a_dot_inside_the_name", "My.Riff", "*.arp", "My.Riff.arp" },
    { "extension_text_without_its_dot", "arp", "*.arp", "arp.arp" },
    { "longer_extension_is_not_it", "take.arpx", "*.arp", "take.arpx.arp" },
    { "trailing_dot_gives_one_dot", "Waltz.", "*.sty", "Waltz.sty" },
    { "first_of_several_is_added", "key", "*.voi;*.vpi", "key.voi" },
    { "any_of_several_is_kept", "key.VPI", "*.voi;*.vpi", "key.VPI" },
    { "blanks_around_patterns", "key", " *.vpi ; *.voi", "key.vpi" },
    { "a_pattern_without_extension_adds_nothing", "notes", "*", "notes" },
    { "no_patterns_add_nothing", "notes", "", "notes" },
    { "wildcard_extension_adds_nothing", "notes", "*.*", "notes" },
};

class SaveExtension : public ::testing::TestWithParam<ExtensionCase>
{
protected:
    // A fresh directory for each case; child builds a path inside it, so the two sides of the
    // check differ only in the file name.
    TempDir dir;
};

TEST_P (SaveExtension, AddsTheRequestsExtensionOnlyWhenTheNameLacksIt)
{
    const auto& c = GetParam();
    // Whole File paths are compared, so the rule must keep the folder and change only the name.
    EXPECT_EQ (withSaveExtension (dir.child (c.typed), c.patterns), dir.child (c.written));
}

INSTANTIATE_TEST_SUITE_P (Names, SaveExtension, ::testing::ValuesIn (extensionCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// --- The seam ----------------------------------------------------------------------------

FileChoiceRequest saveRequest (const juce::String& patterns)
{
    // A save request with the translated title; a test that wants an open clears save on the copy.
    FileChoiceRequest request;
    request.title = tr ("Save_File");
    request.patterns = patterns;
    request.save = true;
    return request;
}

// What the seam handed back, and how often.
struct Answers
{
    // The lambda captures this, so the Answers must outlive any call the seam still has pending.
    FileChoiceCallback callback()
    {
        // Every call is recorded in order, so a cancel shows up as an empty File.
        return [this] (const juce::File& chosen) { files.push_back (chosen); };
    }
    std::vector<juce::File> files;
};

class SeamTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // A question left open by a failed test is closed and its messages handled, so it cannot
        // reach the next test.
        closeAllAlertWindows();
        pumpMessages (20);
    }

    static juce::AlertWindow* waitForBox()
    {
        // The question comes up asynchronously. This waits up to 5000 ms and returns null if no
        // box appeared, which the callers assert on.
        pumpUntil ([] { return openAlertWindow() != nullptr; }, 5000);
        return openAlertWindow();
    }

    ScopedLanguage language;
    TempDir dir;
    // Each request the seam makes takes the next queued answer or cancel, and is recorded in
    // requests.
    ChooserStandIn chooser;
    FileChooserSeam seam;
    Answers answers;
};

TEST_F (SeamTest, ASaveGetsTheExtensionAndAnOpenOrACancelIsLeftAlone)
{
    chooser.answer (dir.child ("First"));
    seam.choose (saveRequest ("*.HVTarget"), answers.callback());
    chooser.answer (dir.child ("First"));
    auto open = saveRequest ("*.HVTarget");
    open.save = false;
    seam.choose (open, answers.callback());
    chooser.cancel();
    // Three calls: a save without the extension, an open of the same name, and a cancelled save.
    seam.choose (saveRequest ("*.HVTarget"), answers.callback());

    // No messages are pumped before this check, so when no file is in the way the seam must call
    // back at once. The save gains ".HVTarget", the open keeps "First", and the cancel gives an
    // empty File.
    EXPECT_EQ (answers.files, (std::vector<juce::File> { dir.child ("First.HVTarget"), dir.child ("First"), {} }));
    pumpMessages (30);
    // First.HVTarget does not exist, so there is nothing to ask about.
    EXPECT_EQ (openAlertWindow(), nullptr) << "nothing to replace: no question";
}

TEST_F (SeamTest, ANameTypedWithItsExtensionIsNotAskedAboutAgain)
{
    // The chooser itself asked before it let the user pick an existing file.
    dir.child ("First.arp").replaceWithText ("old");
    chooser.answer (dir.child ("First.arp"));
    seam.choose (saveRequest ("*.arp"), answers.callback());
    // "FIRST.ARP" matches "*.arp" in another letter case, so no extension is added and no question
    // is asked.
    chooser.answer (dir.child ("FIRST.ARP"));
    seam.choose (saveRequest ("*.arp"), answers.callback());

    EXPECT_EQ (answers.files, (std::vector<juce::File> { dir.child ("First.arp"), dir.child ("FIRST.ARP") }));
    pumpMessages (30);
    EXPECT_EQ (openAlertWindow(), nullptr);
}

TEST_F (SeamTest, AnExistingFileTheExtensionLeadsToIsAskedAboutFirst)
{
    REQUIRE_DISPLAY();
    const auto existing = dir.child ("First.arp");
    existing.replaceWithText ("old");
    chooser.answer (dir.child ("First"));
    // The rule turns "First" into the existing First.arp, and the seam asks before handing it
    // back.
    seam.choose (saveRequest ("*.arp"), answers.callback());

    auto* box = waitForBox();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (answers.files.empty()) << "nothing is handed back before the user answered";
    EXPECT_EQ (box->getName(), tr ("File_Chooser_File_Exists"));
    EXPECT_TRUE (box->getDescription().contains (existing.getFullPathName())) << box->getDescription();
    EXPECT_TRUE (box->getDescription().endsWith (tr ("File_Chooser_Overwrite_Question")));
    // Exactly two buttons, in this order.
    EXPECT_EQ (alertButtonCaptions (*box), juce::StringArray (tr ("File_Chooser_Overwrite"), tr ("Cancel")));

    alertButton (*box, tr ("File_Chooser_Overwrite"))->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! answers.files.empty(); }));
    EXPECT_EQ (answers.files, std::vector<juce::File> { existing });
    EXPECT_EQ (existing.loadFileAsString(), "old") << "the seam only chooses; the caller writes";
    // Overwriting hands the file straight back without showing the chooser again.
    EXPECT_EQ (chooser.requests.size(), 1u);
}

TEST_F (SeamTest, CancellingTheQuestionOpensTheChooserAgainOnThatFile)
{
    REQUIRE_DISPLAY();
    const auto existing = dir.child ("First.arp");
    existing.replaceWithText ("old");
    chooser.answer (dir.child ("First"));
    // The second answer is only used when the chooser opens again after the question is cancelled.
    chooser.answer (dir.child ("Second"));
    seam.choose (saveRequest ("*.arp"), answers.callback());

    auto* box = waitForBox();
    ASSERT_NE (box, nullptr);
    // Cancelling the question does not hand back an empty File; the chooser opens again.
    alertButton (*box, tr ("Cancel"))->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! answers.files.empty(); }));

    ASSERT_EQ (chooser.requests.size(), 2u);
    // The chooser opens again on the existing file, with the first request's kind, patterns and
    // title.
    EXPECT_EQ (chooser.requests[1].start, existing);
    EXPECT_TRUE (chooser.requests[1].save);
    EXPECT_EQ (chooser.requests[1].patterns, "*.arp");
    EXPECT_EQ (chooser.requests[1].title, chooser.requests[0].title);
    // "Second" becomes Second.arp, which does not exist, so no second question comes up.
    EXPECT_EQ (answers.files, std::vector<juce::File> { dir.child ("Second.arp") });
    EXPECT_EQ (existing.loadFileAsString(), "old");
}

TEST_F (SeamTest, AnOwnerGoneWhileTheQuestionIsOpenIsNotCalled)
{
    REQUIRE_DISPLAY();
    dir.child ("First.arp").replaceWithText ("old");
    // Held by unique_ptr so that the seam can be destroyed while its question is still open.
    auto owned = std::make_unique<FileChooserSeam>();
    chooser.answer (dir.child ("First"));
    owned->choose (saveRequest ("*.arp"), answers.callback());
    auto* box = waitForBox();
    ASSERT_NE (box, nullptr);

    // After the seam is gone, an Overwrite click must not reach the callback; answers is still
    // alive, so a stray call would show up in files.
    owned.reset();
    alertButton (*box, tr ("File_Chooser_Overwrite"))->triggerClick();
    pumpUntil ([] { return openAlertWindow() == nullptr; });
    pumpMessages (30);
    EXPECT_TRUE (answers.files.empty());
}

TEST_F (SeamTest, TheQuestionSpeaksTheInterfaceLanguage)
{
    REQUIRE_DISPLAY();
    // Index 7 is the "de" language in languageSuffixes, so the expected captions below are written
    // out literally.
    language.set (7);
    dir.child ("First.sty").replaceWithText ("old");
    chooser.answer (dir.child ("First"));
    seam.choose (saveRequest ("*.sty"), answers.callback());

    auto* box = waitForBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), juce::String::fromUTF8 ("Die Datei ist bereits vorhanden"));
    EXPECT_EQ (alertButtonCaptions (*box),
               juce::StringArray (juce::String::fromUTF8 ("\xC3\x9C" "berschreiben"), juce::String ("Abbrechen")));
}

// --- The framework's own chooser ---------------------------------------------------------

// Every button caption and label text inside the component.
juce::StringArray textsIn (juce::Component& component)
{
    // Depth first: each child's own text, then everything below it.
    juce::StringArray texts;
    for (auto* child : component.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child))
            texts.add (button->getButtonText());
        if (auto* label = dynamic_cast<juce::Label*> (child))
            texts.add (label->getText());
        texts.addArray (textsIn (*child));
    }
    // Empty strings are dropped at every level of the recursion.
    texts.removeEmptyStrings();
    return texts;
}

// Depth first, returns the first button whose caption matches exactly, or nullptr if none does.
juce::Button* buttonIn (juce::Component& component, const juce::String& caption)
{
    for (auto* child : component.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == caption)
            return button;
        if (auto* found = buttonIn (*child, caption))
            return found;
    }
    return nullptr;
}

// Indexed by language number. The entry at 0 is never used, since the tests run languages 1 to 8;
// the suffix names each test and its pictures.
const char* const languageSuffixes[] = { "", "en", "cn", "por", "spa", "it", "nl", "de", "fr" };

class FrameworkChooser : public ::testing::TestWithParam<int>
{
protected:
    void TearDown() override
    {
        closeAllAlertWindows();
        pumpMessages (20);
    }

    ScopedSkin skin;
    ScopedLanguage language;
    TempDir dir;
};

// The chooser the program falls back on where the system offers none, saving
// over a file that exists: its captions and its question in the language chosen.
TEST_P (FrameworkChooser, SaveDialogAndItsQuestionInTheLanguage)
{
    REQUIRE_DISPLAY();
    language.set (GetParam());
    const auto suffix = juce::String (languageSuffixes[GetParam()]);
    dir.child ("First.arp").replaceWithText ("old");

    // The browser starts on the existing First.arp and warnAboutOverwriting is set, so clicking
    // Save brings up the framework's question.
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                            | juce::FileBrowserComponent::warnAboutOverwriting,
                                        dir.child ("First.arp"), nullptr, nullptr);
    // true asks the dialog box to warn before overwriting files.
    juce::FileChooserDialogBox box (tr ("Save_File"), {}, browser, true, juce::Colours::lightgrey);
    box.centreWithDefaultSize (nullptr);
    box.setVisible (true);
    // Messages are handled so that the box is laid out before its texts are read.
    pumpMessages (50);

    const auto texts = textsIn (box);
    for (const char* key : { "File_Chooser_Save", "Cancel", "File_Chooser_New_Folder", "File_Chooser_File" })
        EXPECT_TRUE (texts.contains (tr (key))) << key << " in " << texts.joinIntoString (" | ").toStdString();
    // Only in language 1 may the English captions appear, because there they are the translations.
    for (const char* english : { "Save", "New Folder", "file:" })
        if (GetParam() != 1)
            EXPECT_FALSE (texts.contains (english)) << english;
    // The captions whole, the file name's among them ("Fichier :" is longer than "file:").
    expectTextsClear (box, languageNames[GetParam()]);
    keepPicture (snapshot (box), "file_chooser_save_" + suffix + ".png");

    auto* save = buttonIn (box, tr ("File_Chooser_Save"));
    ASSERT_NE (save, nullptr);
    save->triggerClick();
    // The question appears asynchronously after the click.
    ASSERT_TRUE (pumpUntil ([] { return openAlertWindow() != nullptr; }));
    auto* question = openAlertWindow();
    EXPECT_EQ (question->getName(), tr ("File_Chooser_File_Exists"));
    EXPECT_TRUE (question->getDescription().contains (dir.child ("First.arp").getFullPathName()));
    EXPECT_TRUE (question->getDescription().endsWith (tr ("File_Chooser_Overwrite_Question")));
    EXPECT_EQ (alertButtonCaptions (*question), juce::StringArray (tr ("File_Chooser_Overwrite"), tr ("Cancel")));
    keepPicture (snapshot (*question), "file_chooser_overwrite_" + suffix + ".png");
    alertButton (*question, tr ("Cancel"))->triggerClick();
    // Waiting for the box to close leaves nothing open for TearDown.
    pumpUntil ([] { return openAlertWindow() == nullptr; });
}

// Range is half-open, so it gives 1 to 8, one instance per language, each named by its suffix.
INSTANTIATE_TEST_SUITE_P (AllLanguages, FrameworkChooser, ::testing::Range (1, 9),
                          [] (const auto& info) { return std::string (languageSuffixes[info.param]); });
} // namespace
