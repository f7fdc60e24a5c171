// The front page's open and the create dialog's choices, through the Voice
// page in the main window, and the pictures of both and of a kit being edited.
#include "VoicePageTestSupport.h"

using namespace hvtest;

TEST_F (VoicePageTest, TheFrontPageRemembersTheFolderBeforeTheQuestion)
{
    // Page 3 is the Voice page; the General Voice button on its front page makes a new voice,
    // which is then modified.
    main->setPage (3);
    click (*page->getFrontPage()->getGeneralVoiceButton());
    // Changing a common setting is enough to make the voice count as modified.
    voice->common[6] = 12;
    main->setPage (1);
    main->setPage (3);
    // Back to the front page is not possible: a fresh page shows it.
    window->setContentNonOwned (nullptr, false);
    main.reset();
    main = std::make_unique<MainComponent>();
    window->setContentNonOwned (main.get(), true);
    // The new main component has its own Voice page, so the fixture's pointer is refreshed; the
    // voice object outlives both and is still modified.
    page = main->getVoicePage();
    main->setPage (3);
    ASSERT_TRUE (page->getFrontPage()->isVisible());
    ASSERT_TRUE (voice->isModified());

    const auto file = writeVoiceFile (dir, ".kit");
    juce::String folderWhenAsked;
    // Records the sound folder at the moment the question box appears, to show the folder already
    // follows the chosen file before the user answers.
    boxes.onBox = [&] (const juce::String&) { folderWhenAsked = getSoundFolder(); };
    // NO to the unsaved-work question keeps the modified new voice and leaves the page on the
    // front page.
    boxes.answer ("Voice_Modified_On_Open_Hint", "NO");
    openThroughDialog (file);

    EXPECT_TRUE (boxes.sawKey ("Confirm", "Voice_Modified_On_Open_Hint"));
    // The file was written into the temporary folder, so that folder is the sound folder even
    // though the open was refused.
    EXPECT_EQ (juce::File (folderWhenAsked), dir.file());
    EXPECT_FALSE (page->isVoiceOpen());
    EXPECT_EQ (voice->common[6], 12);
}

TEST_F (VoicePageTest, TheFrontPagesOpenOfAMissingFileOnlyWarns)
{
    main->setPage (3);
    const auto before = getSoundFolder();
    openThroughDialog (dir.child ("gone.kpt"));
    // The warning box comes asynchronously, so the messages are pumped until it shows or two
    // seconds pass.
    pumpUntil ([this] { return ! boxes.seen.isEmpty(); }, 2000);
    EXPECT_EQ (boxes.seen, juce::StringArray (tr ("Error") + ". " + tr ("File_Not_Exist")));
    // A path that does not exist does not move the sound folder.
    EXPECT_EQ (getSoundFolder(), before);
    EXPECT_FALSE (page->isVoiceOpen());

    // The next file dialog is answered with Cancel.
    dialogs.cancel();
    click (*page->getFrontPage()->getOpenButton());
    // Still the single box from the missing file: the cancelled open shows nothing more.
    EXPECT_EQ (boxes.seen.size(), 1) << "a cancelled dialog does nothing";
}

TEST_F (VoicePageTest, CreateDialogOkWithoutAKindWarnsAndStays)
{
    main->setPage (3);
    page->showCreateDialog();
    auto* dialog = shownCreateDialog (*main);
    ASSERT_NE (dialog, nullptr);
    // The dialog's overlay covers the whole main component, not just the Voice page.
    EXPECT_EQ (dialog->getParentComponent()->getBounds(), main->getLocalBounds());

    // OK with neither kind chosen only warns.
    click (*dialog->getOkButton());
    pumpUntil ([this] { return ! boxes.seen.isEmpty(); }, 2000);
    EXPECT_TRUE (boxes.sawKey ("Error", "Voice_Need_Select_Type"));
    // The same dialog stays shown, so the user can still choose a kind.
    EXPECT_EQ (shownCreateDialog (*main), dialog);
    EXPECT_FALSE (page->isVoiceOpen());
}

TEST_F (VoicePageTest, CreateDialogTakesTheLastKindChosen)
{
    main->setPage (3);
    page->showCreateDialog();
    auto* dialog = shownCreateDialog (*main);
    ASSERT_NE (dialog, nullptr);
    // The two kind buttons exclude each other: choosing General Voice after Drum Kit clears Drum
    // Kit, and OK makes a general voice.
    click (*dialog->getDrumKitButton());
    click (*dialog->getGeneralVoiceButton());
    EXPECT_FALSE (dialog->getDrumKitButton()->getToggleState());
    click (*dialog->getOkButton());
    EXPECT_TRUE (page->isVoiceOpen());
    EXPECT_EQ (voice->isDrumKit, 0);
}

TEST_F (VoicePageTest, CreateDialogClosesAfterNoAndTheVoiceStays)
{
    main->setPage (3);
    openThroughDialog (writeVoiceFile (dir, ".voi"));
    // Modifies the opened voice so the create dialog has to ask before replacing it.
    voice->common[6] = 21;
    page->showCreateDialog();
    auto* dialog = shownCreateDialog (*main);
    ASSERT_NE (dialog, nullptr);

    bool dialogShownWhenAsked = false;
    // Records whether the create dialog is still shown while the question is asked.
    boxes.onBox = [&] (const juce::String&) { dialogShownWhenAsked = shownCreateDialog (*main) != nullptr; };
    boxes.answer ("Voice_Modified_On_New_Hint", "NO");
    click (*dialog->getDrumKitButton());
    // Choosing Drum Kit and pressing OK asks the new-voice question; NO keeps the modified voice.
    click (*dialog->getOkButton());

    EXPECT_TRUE (boxes.sawKey ("Confirm", "Voice_Modified_On_New_Hint"));
    EXPECT_TRUE (dialogShownWhenAsked);
    // After NO the dialog is closed all the same, and the voice is neither replaced by a kit nor
    // reset.
    EXPECT_EQ (shownCreateDialog (*main), nullptr);
    EXPECT_EQ (voice->isDrumKit, 0);
    EXPECT_EQ (voice->common[6], 21);
}

TEST_F (VoicePageTest, TheSwitchShowsOneEditAreaAndKeepsItAcrossVoices)
{
    main->setPage (3);
    // With no voice yet, the sample area is the one chosen.
    EXPECT_EQ (page->getCurrentArea(), VoiceLayer::sampleArea);
    click (*page->getFrontPage()->getDrumKitButton());
    EXPECT_TRUE (page->getSampleButton()->getToggleState());
    EXPECT_TRUE (page->getSampleArea().isVisible());

    // The area buttons behave as a switch: showing the common area hides the sample area and
    // clears its button.
    click (*page->getCommonButton());
    EXPECT_TRUE (page->getCommonArea().isVisible());
    EXPECT_FALSE (page->getSampleArea().isVisible());
    EXPECT_FALSE (page->getSampleButton()->getToggleState());

    // Opening another voice keeps the common area chosen before.
    openThroughDialog (writeVoiceFile (dir, ".voi"));
    EXPECT_EQ (page->getCurrentArea(), VoiceLayer::commonArea);
    EXPECT_TRUE (page->getCommonButton()->getToggleState());
    EXPECT_TRUE (page->getCommonArea().isVisible());
}

// --- Pictures --------------------------------------------------------------------------------------

TEST_F (VoicePageTest, PicturesOfTheFrontPageTheCreateDialogAndAKit)
{
    main->setPage (3);
    pumpMessages (50);
    // The page's pictures are kept as files so they can be looked at.
    const auto front = keepPicture (*main, "voice_front_page.png");
    // The page's line under the title strip, the front page's line at 312 below it.
    EXPECT_EQ (front.getPixelAt (170 + 500, 40), juce::Colour (voiceAccentColour));
    EXPECT_EQ (front.getPixelAt (170 + 500, 40 + 312), juce::Colour (voiceAccentColour));
    // More than 200 pixels in the caption colour inside this rectangle show that the front page's
    // caption text is drawn there.
    EXPECT_GT (countPixels (front, { 170 + 156, 40 + 59, 200, 193 }, juce::Colour (voiceCaptionColour)), 200);

    page->showCreateDialog();
    pumpMessages (50);
    const auto dialog = keepPicture (*main, "voice_create_dialog.png");
    const auto body = shownCreateDialog (*main)->getBoundsInParent();
    // A 40-pixel-high strip, 280 pixels below the top of the dialog body, holds the OK button,
    // whose accent face gives more than 3000 pixels.
    EXPECT_GT (countPixels (dialog, body.withTrimmedTop (280).withHeight (40), juce::Colour (voiceAccentColour)), 3000)
        << "the OK face";
    closeOverlayDialog (shownCreateDialog (*main)->getParentComponent());

    // A name longer than the strip can show is used so the label has to shorten it.
    openThroughDialog (writeVoiceFile (dir, "Rock Kit With A Name Far Too Long For The Strip.kit", voiceFileKinds[2]));
    // A note-on for key 36 at velocity 100 from the keyboard instrument, so the picture shows a
    // lit key.
    fromKeyboard ({ 0x90, 36, 100 });
    pumpMessages (50);
    const auto kit = keepPicture (*main, "voice_editing_kit.png");
    // The label keeps the first 28 characters, adds "..." and then the extension; the whole name
    // goes into the tooltip.
    EXPECT_EQ (page->getFileNameLabel()->getText(), "Rock Kit With A Name Far Too....kit");
    EXPECT_EQ (page->getFileNameLabel()->getTooltip(), "Rock Kit With A Name Far Too Long For The Strip.kit");
    // The keyboard's bounds are relative to the page, so the page's (170, 40) offset in the main
    // component is added to them.
    EXPECT_GT (countPixels (kit, page->getSampleArea().getKeyboard().getBounds() + juce::Point<int> (170, 40),
                            juce::Colour (0xFFBC3D59)),
               50)
        << "the key the instrument holds is lit";
}
