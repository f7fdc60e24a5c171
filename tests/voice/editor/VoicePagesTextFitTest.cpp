// Every text of the Voice page in all eight languages, page by page: the
// front page with the title strip, the three common pages and the four
// sub-pages of the sample page (of a voice and of a kit), each with every
// switched block shown. Each caption, value and box item is whole in its box,
// not below about 12 pixels, inside what its parents show and clear of every
// other text and of the controls beside it; section headings stay whole on
// one line. Pictures of each page are kept in HV_SNAPSHOT_DIR when set.
#include "SamplePageTestSupport.h"

#include "controls/TextFitSupport.h"

using namespace hvtest;

namespace
{
class VoicePagesTextFit : public SamplePageTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        SamplePageTest::SetUp();
        if (IsSkipped())
            return;
        language.set (GetParam());
    }

    const char* languageName() const { return languageNames[GetParam()]; }

    // Paints the main component (the controls translate their texts as they
    // paint), keeps the picture and checks the texts below root.
    void check (juce::Component& root, const juce::String& name, const std::vector<const juce::Component*>& skipped = {})
    {
        pumpMessages (20);
        keepPicture (*main, ("text_fit_" + name + "_" + languageName() + ".png").toRawUTF8());
        SCOPED_TRACE (name.toStdString());
        expectTextsClear (root, languageName(), skipped);
    }

    // Every envelope and LFO of every split switched on, so that their
    // editors and rows show.
    void switchEverythingOn()
    {
        auto on = [] (const std::shared_ptr<SplitGroup>& split) {
            for (auto& record : split->records)
                reinterpret_cast<uint8_t*> (&record.parameters)[0] |= 0x77;
        };
        if (voice->isDrumKit != 0)
        {
            for (auto& note : voice->drumNotes)
                for (auto& layer : note->splits->layers)
                    for (auto& split : layer)
                        on (split);
        }
        else
            for (auto& layer : voice->voiceSplits->layers)
                for (auto& split : layer)
                    on (split);
        area().refreshAll();
        commitVoiceToBuffer (voice);
    }

    void checkSamplePages (bool kit)
    {
        showNew (kit);
        if (kit)
            chooseKey (keysWithSplits().front());
        switchEverythingOn();
        click (*page->getSampleButton());
        // Every split of the first layer selected: the cells are enabled.
        view().selectLayer (0);
        area().selectionChanged (0);
        const char* names[] = { "basic", "pitch", "filter", "volume" };
        for (int tab = 0; tab < 4; ++tab)
        {
            click (*area().getTabButton (tab));
            check (area(), juce::String ("sample_") + names[tab] + (kit ? "_kit" : "_voice"));
        }
    }

    ScopedLanguage language;
};
} // namespace

TEST_P (VoicePagesTextFit, TheFrontPageAndTheTitleStrip)
{
    main->setPage (3);
    // The front page lies over the edit areas, which show nothing through it.
    check (*page, "voice_front_page", { &page->getCommonArea(), &page->getSampleArea() });
    showNew (false);
    check (*page, "voice_title_strip", { &page->getCommonArea(), &page->getSampleArea() });
}

TEST_P (VoicePagesTextFit, TheCommonPages)
{
    showNew (false);
    click (*page->getCommonButton());
    const char* names[] = { "basic", "keyboard", "effect" };
    for (int tab = 0; tab < 3; ++tab)
    {
        click (*page->getCommonArea().getTabButton (tab));
        check (page->getCommonArea(), juce::String ("common_") + names[tab]);
    }
}

TEST_P (VoicePagesTextFit, TheSamplePagesOfAVoice) { checkSamplePages (false); }

TEST_P (VoicePagesTextFit, TheSamplePagesOfAKit) { checkSamplePages (true); }

INSTANTIATE_TEST_SUITE_P (AllLanguages, VoicePagesTextFit, ::testing::Range (1, LanguageManager::languageCount + 1),
                          [] (const auto& info) { return std::string (languageNames[info.param]); });
