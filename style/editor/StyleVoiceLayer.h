#pragma once
// The voice page of the Style page's second step: the voice of every channel of
// the section shown, chosen with the voice picker, copied to other sections,
// put back to the voices the MIDI data selects, or replaced throughout the
// style from a voice-mapping workbook. The MIDI data itself never changes.
#include "style/editor/StyleStep2LayerBase.h"
#include "style/model/StyleData.h"
#include "voice/select/VoiceSelectWindow.h"

#include <functional>
#include <memory>

struct ChannelInfo;

class StyleVoiceLayer : public StyleStep2LayerBase, public VoiceSelectDelegate
{
public:
    // Reads a workbook into the map; false when it cannot be read.
    using WorkbookReader = std::function<bool (const juce::String& path, VoiceMap& map)>;

    explicit StyleVoiceLayer (juce::Component* owner);
    ~StyleVoiceLayer() override;

    void buildUi() override;
    void setStyle (StyleData* style, const juce::String& path) override;
    void refreshView() override;
    void createToolButtons() override;
    void createColumnHeaders() override;
    int columnLeft (int column) const override;
    void createVoiceButtons();

    void openVoicePicker (int row);
    void importVoiceMap();
    void resetVoices();
    void voiceSelected (VoiceInfoPtr voice) override;
    void applySettingsTo (const std::vector<std::string>& sections) override;

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    // The import reads through readVoiceMapWorkbook unless another reader is set.
    void setWorkbookReader (WorkbookReader reader) { workbookReader = std::move (reader); }
    CustomImageButton* getVoiceButton (int row) const { return voiceButtons[row]; }

    // The voice types the picker offers for a channel.
    static std::vector<uint32_t> acceptedVoiceTypes (const ChannelInfo& channel);

private:
    juce::OwnedArray<CustomImageButton> voiceButtons;
    std::shared_ptr<ChannelInfo> choosingChannel;
    WorkbookReader workbookReader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleVoiceLayer)
};
