#pragma once
// What the Release page shows before a target is open: tiles to create a
// target, open one and merge expansion files, and the recently used targets,
// one row each. It does no target work itself: it asks the page's
// TargetCreateOpenDelegate. Message thread only.
#include "controls/CustomImageButton.h"
#include "controls/CustomLabel.h"
#include "controls/FileChooserSeam.h"
#include "release/ui/TargetCreateOpenDelegate.h"

#include <functional>
#include <memory>
#include <vector>

// A recent target: the folder in grey, the name brighter, right-aligned. It
// acts on the press, not on the release.
class TargetHistoryListButton : public juce::TextButton
{
public:
    explicit TargetHistoryListButton (const juce::String& targetPath);

    const juce::String& getPath() const { return path; }
    std::function<void (const juce::String&)> onChosen;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;

private:
    juce::String path;
};

class ReleaseFrontPage : public juce::Component, public juce::Button::Listener
{
public:
    explicit ReleaseFrontPage (juce::Component& owner);
    ~ReleaseFrontPage() override;

    // Once, after the page gave the bounds: labels, tiles and the rows.
    void populate();
    void setDelegate (TargetCreateOpenDelegate* d) { delegate = d; }
    // The rows again from the release manager's recent list.
    void rebuildRecentList();

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}

    CustomImageButton* getNewTile() const { return newTile.get(); }
    CustomImageButton* getOpenTile() const { return openTile.get(); }
    CustomImageButton* getMergeTile() const { return mergeTile.get(); }
    const std::vector<std::unique_ptr<TargetHistoryListButton>>& getRows() const { return rows; }

    static constexpr int rowX = 375, rowTop = 35, rowWidth = 660, rowHeight = 25;

private:
    std::unique_ptr<CustomLabel> makeLabel (int centreX, int centreY, const char* key, int justification);
    std::unique_ptr<CustomImageButton> makeTile (int centreX, int centreY, const char* picture, const char* key);

    juce::Component& owner;
    TargetCreateOpenDelegate* delegate = nullptr;
    std::unique_ptr<CustomImageButton> newTile, openTile, mergeTile;
    std::unique_ptr<CustomLabel> newLabel, openLabel, mergeLabel;
    FileChooserSeam chooser;
    std::vector<std::unique_ptr<TargetHistoryListButton>> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReleaseFrontPage)
};

// The Release page's own pictures.
namespace ReleasePagePictures
{
inline constexpr const char* FrontNew = "release_front_new_png";     // 200 x 193
inline constexpr const char* FrontOpen = "release_front_open_png";
inline constexpr const char* FrontMerge = "release_front_merge_png";
inline constexpr const char* TitleOpen = "release_title_open_png";   // 22 x 20
inline constexpr const char* TitleNew = "release_title_new_png";     // 20 x 20
inline constexpr const char* TitleSaveAs = "release_title_saveas_png";
inline constexpr const char* TitleMerge = "release_title_merge_png";
inline constexpr const char* ComboFrame = "release_combo_frame_png"; // 202 x 32
inline constexpr const char* TextButton = "release_text_button_png"; // 78 x 30
inline constexpr const char* ToolCalc = "release_tool_calc_png";     // 32 x 50
inline constexpr const char* ToolBank = "release_tool_bank_png";
inline constexpr const char* ToolAdd = "release_tool_add_png";
inline constexpr const char* ToolProgram = "release_tool_program_png";
inline constexpr const char* ToolImport = "release_tool_import_png";
inline constexpr const char* Filter = "release_filter_png";           // 72 x 32
inline constexpr const char* FilterOn = "release_filter_on_png";
} // namespace ReleasePagePictures
