// The voice-list exports run as a user runs them: from the device dialog's
// Export list (and the script through its entry of the main component), with a
// stand-in for the folder chooser. The closing boxes are real message boxes, so
// these tests need a display (xvfb-run).
#include "app/MainComponent.h"
#include "controls/ControlTestSupport.h"
#include "device/DeviceVoiceTable.h"
#include "device/VoiceTableBuilders.h"
#include "device/ui/DeviceSelectWindow.h"
#include "platform/CodePage.h"
#include "shared/FolderSettings.h"
#include "support/MessagePump.h"
#include "support/TempDir.h"
#include "voice/select/core/InstrumentDefinitionExport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace hvtest;

namespace
{
// Expands to an if statement that ends the test through GTEST_SKIP before any dialog or box is
// made, so each test uses it as its first statement.
#define REQUIRE_DISPLAY()                                     \
    if (! hasDisplay())                                       \
    GTEST_SKIP() << "message boxes need a display (xvfb-run)"

// The small built-in-like set, its English full names optionally replaced.
void loadTable (const std::vector<std::string>& englishFullNames = {})
{
    // With no names given, the small set's English table is loaded as it is; the Chinese table is
    // always the set's own.
    const auto set = vtb::smallSet();
    auto english = set.english;
    if (! englishFullNames.empty())
    {
        // The first name block is rebuilt with the given full names in place of its own, and the
        // English table is built again from the blocks. The warning test passes three names, two
        // of them with Greek letters.
        auto blocks = vtb::smallNameBlocks (false);
        blocks[0] = vtb::block ({ "PresetFull", { "Keys", "Pads" }, { { 2, 0 }, { 1, 2 } }, englishFullNames,
                                  { { 1, 2, 3 }, { 4, 5, 6 } } });
        english = vtb::blockTable ("VoiceName", blocks);
    }
    // On failure ASSERT_TRUE returns from this helper only, so the device name is then never set.
    // The device name "Test Keyboard" is the stem of every exported file name, such as "Test
    // Keyboard_En.ins".
    ASSERT_TRUE (DeviceVoiceTable::getInstance()->load (set.info, english, set.chinese, {}, {}));
    DeviceVoiceTable::getInstance()->setDeviceName ("Test Keyboard");
}

std::string fileText (const juce::File& file)
{
    // The bytes stay undecoded so a test can compare what an encoder wrote. A file that cannot be
    // read leaves the block empty and gives an empty string.
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

// The visible message box, waited for.
juce::AlertWindow* waitForBox()
{
    // Pumps messages until a box is open or the limit of 4000 runs out. The result is null when no
    // box appeared, and callers assert against that.
    pumpUntil ([] { return openAlertWindow() != nullptr; }, 4000);
    return openAlertWindow();
}

class VoiceListExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Exports remember their folder in the folder settings, so the settings are saved here and
        // put back in TearDown.
        savedFolders = folderSettings();
        language.set (1);
        loadTable();
        main = std::make_unique<MainComponent>();
        main->chooseExportTarget = [this] (bool folder, const juce::File& proposed) {
            chooserCalls.add ((folder ? "folder " : "file ") + proposed.getFileName());
            if (cancel)
                return juce::File();
            return folder ? dir.file() : dir.child (proposed.getFileName());
        };
    }

    void TearDown() override
    {
        // Boxes are closed first. The dialog, which was handed main as its delegate, is dropped
        // before main. The pump then lets pending messages run before the voice table is deleted
        // and the settings are restored.
        closeAllAlertWindows();
        dialog.reset();
        main.reset();
        pumpMessages (20);
        DeviceVoiceTable::deleteInstance();
        folderSettings() = savedFolders;
    }

    // Chooses the export kind in the device dialog and presses Export.
    void exportFromDialog (int itemId)
    {
        // The dialog is made once per test and reused, so a second export in the same test goes
        // through the same dialog.
        if (dialog == nullptr)
        {
            dialog = std::make_unique<DeviceSelectWindow> (nullptr);
            dialog->prepare();
            dialog->setBankSelectDelegate (main.get());
        }
        // No change notification is sent; the export button reads the selected id when clicked. Id
        // 1 gives the two .ins files and id 2 the single MIDI-device XML file, as the tests below
        // show.
        dialog->getExportList()->setSelectedId (itemId, juce::dontSendNotification);
        dialog->getExportButton()->triggerClick();
        pumpMessages (20);
    }

    // The English and Chinese files of a two-file export, decoded from their code pages.
    std::pair<std::string, std::string> decodedPair (const juce::String& english, const juce::String& chinese)
    {
        const auto en = fileText (dir.child (english)), cn = fileText (dir.child (chinese));
        // The English file is read as Western European and the Chinese one as Simplified Chinese.
        // This gives UTF-8 text that can be compared with the builders' output.
        return { codePageToUtf8 (en, codePageWesternEurope), codePageToUtf8 (cn, codePageSimplifiedChinese) };
    }

    ScopedLanguage language;
    FolderSettings savedFolders;
    TempDir dir;
    std::unique_ptr<MainComponent> main;
    std::unique_ptr<DeviceSelectWindow> dialog;
    // Each chooser request in order, as "folder <name>" or "file <name>".
    juce::StringArray chooserCalls;
    // The chooser reads this at each call, so setting it before the exports cancels all of them.
    bool cancel = false;
};
} // namespace

TEST_F (VoiceListExport, DeviceDialogWritesBothKindsAndTheScriptWritesItsPair)
{
    REQUIRE_DISPLAY();
    // The expected texts are built from these same lists, so they match only if the exports use
    // the loaded table.
    const auto lists = DeviceVoiceTable::getInstance()->getLists();

    exportFromDialog (1);
    auto* box = waitForBox();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->getDescription().endsWith (". " + tr ("Release_Export_Success_Message")));
    closeAllAlertWindows();
    const auto [insEnglish, insChinese] = decodedPair ("Test Keyboard_En.ins", "Test Keyboard_Cn.ins");
    EXPECT_EQ (insEnglish, buildInstrumentDefinition (*lists, "Test Keyboard", false));
    EXPECT_EQ (insChinese, buildInstrumentDefinition (*lists, "Test Keyboard", true));
    // The raw bytes differ from their UTF-8 decoding, which shows the Chinese file was encoded
    // rather than written as UTF-8.
    EXPECT_NE (fileText (dir.child ("Test Keyboard_Cn.ins")), insChinese) << "written in GBK, not UTF-8";
    EXPECT_NE (insChinese.find (juce::String::fromUTF8 ("大钢琴一").toStdString()), std::string::npos);
    EXPECT_EQ (getInstFolder(), dir.file().getFullPathName()) << "the next export starts there";

    exportFromDialog (2);
    ASSERT_NE (waitForBox(), nullptr);
    closeAllAlertWindows();
    const auto xml = fileText (dir.child ("Test Keyboard.xml"));
    // rfind from position 0 is a prefix test. The declaration starts at the first byte, so no
    // byte-order mark precedes it.
    EXPECT_EQ (xml.rfind ("<?xml version = \"1.0\" encoding = \"utf-8\" ?>\r\n", 0), 0u) << "UTF-8 without a mark";
    // The last 16 characters are CR, LF and the 14 characters of the closing tag.
    EXPECT_EQ (xml.substr (xml.size() - 16), "\r\n</MidiDevices>");
    const auto document = juce::parseXML (juce::String::fromUTF8 (xml.data(), (int) xml.size()));
    ASSERT_NE (document, nullptr);
    EXPECT_NE (xml.find ("value = \"Test Keyboard_CN\""), std::string::npos);
    EXPECT_NE (xml.find (juce::String::fromUTF8 ("value = \"大钢琴一\"").toStdString()), std::string::npos);

    // The script export is reached through the main component, not the dialog.
    main->exportPatchNameScript();
    ASSERT_NE (waitForBox(), nullptr);
    closeAllAlertWindows();
    const auto [scriptEnglish, scriptChinese] = decodedPair ("Test Keyboard_En.txt", "Test Keyboard_Cn.txt");
    EXPECT_EQ (scriptEnglish, buildPatchNameScript (*lists, "Test Keyboard", false));
    EXPECT_EQ (scriptChinese, buildPatchNameScript (*lists, "Test Keyboard", true));

    ASSERT_EQ (chooserCalls.size(), 3);
    EXPECT_TRUE (chooserCalls[0].startsWith ("folder "));
    EXPECT_EQ (chooserCalls[1], "file Test Keyboard.xml");
    // The first proposal depends on the settings saved before the test, so only its kind is
    // checked. By the third call, the proposal is the temporary folder the first export
    // remembered.
    EXPECT_EQ (chooserCalls[2], "folder " + dir.file().getFileName());
    // Two .ins files, one .xml file and two .txt files.
    EXPECT_EQ (dir.file().getNumberOfChildFiles (juce::File::findFiles), 5);
}

TEST_F (VoiceListExport, NamesTheCodePageLacksAreReportedAndWrittenAsQuestionMarks)
{
    REQUIRE_DISPLAY();
    // "Ωmega Two" and "Warm Ψ Pad" hold letters the Western European code page lacks; "Grand One"
    // does not.
    loadTable ({ "Grand One", "Ωmega Two", "Warm Ψ Pad" });

    exportFromDialog (1);
    auto* box = waitForBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), tr ("Warning"));
    // A picture of the box, kept with HV_SNAPSHOT_DIR.
    if (const char* keep = std::getenv ("HV_SNAPSHOT_DIR"); keep != nullptr && *keep != 0)
    {
        const auto file = juce::File (keep).getChildFile ("export_names_warning.png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (box->createComponentSnapshot (box->getLocalBounds()), out));
    }
    // The description ends with the message, the count 2 and then the two failing names, one per
    // line; "Grand One" is not listed.
    EXPECT_TRUE (box->getDescription().endsWith (". " + tr ("Export_Names_Outside_Code_Page") + " 2\n"
                                                 + juce::String::fromUTF8 ("Ωmega Two\nWarm Ψ Pad")))
        << box->getDescription();
    closeAllAlertWindows();
    const auto english = fileText (dir.child ("Test Keyboard_En.ins"));
    // The Omega is written as a question mark, so the first entry reads "?mega Two" between CRLF
    // line ends.
    EXPECT_NE (english.find ("\r\n0=[1] ?mega Two\r\n"), std::string::npos);

    // The MIDI-device file is UTF-8 and keeps every name.
    exportFromDialog (2);
    box = waitForBox();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->getDescription().endsWith (". " + tr ("Release_Export_Success_Message")));
}

TEST_F (VoiceListExport, ACancelledChooserWritesNothingAndSaysNothing)
{
    REQUIRE_DISPLAY();
    // Each of the three exports below calls the chooser once and gets an empty file.
    cancel = true;
    exportFromDialog (1);
    exportFromDialog (2);
    main->exportPatchNameScript();
    // Extra pumping gives any late box time to open before the checks.
    pumpMessages (50);
    EXPECT_EQ (chooserCalls.size(), 3);
    EXPECT_EQ (openAlertWindow(), nullptr);
    EXPECT_EQ (dir.file().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}
