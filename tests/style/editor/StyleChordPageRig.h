#pragma once
// What the chord-table page tests share: a style opened on the Style page from
// a container, the page and the channels at hand, and a wait for the boxes'
// asynchronous notifications.
#include "StylePageRig.h"

#include "style/editor/StyleChordLayer.h"

#include <functional>

namespace stylepage
{
class ChordPageTest : public StylePageTest
{
protected:
    // Saves a container with the sections (after the edit) and opens it on the
    // page; the section box shows Intro A once it is done.
    juce::String openStyle (std::initializer_list<const char*> sections,
                            const std::function<void (StyleData&)>& edit = {}, const char* name = "Pop.sty")
    {
        auto style = makeStyle (sections);
        if (edit)
            edit (style);
        const auto file = dir.child (name);
        EXPECT_TRUE (style.save (file.getFullPathName(), 5));
        EXPECT_TRUE (page->openFile (file.getFullPathName(), false));
        hvtest::pumpUntil ([this] { return chord().getSectionName() == "Intro A"; });
        settle();
        return file.getFullPathName();
    }

    StyleChordLayer& chord() { return page->getChordLayer(); }
    ChannelInfo& channel (const char* section, int row)
    {
        return *page->getStyle()->findSection (section)->channels[(size_t) row];
    }
    // Shows the section on the chord page and lets its boxes settle.
    void show (const char* section)
    {
        chord().setSection (section);
        settle();
    }
};
} // namespace stylepage
