#pragma once
// Applies downloaded voice tables on a worker behind a progress window, then
// enables the given component again. Deletes itself when done.
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class VoiceTableChangingWindow : public juce::ThreadWithProgressWindow
{
public:
    using Callback = std::function<void (VoiceTableChangingWindow&)>;

    VoiceTableChangingWindow();

    void appendTable (std::vector<juce::uint8> table) { tables.push_back (std::move (table)); }
    const std::vector<std::vector<juce::uint8>>& getTables() const { return tables; }
    void setCallback (Callback cb) { callback = std::move (cb); }
    void setComponentToEnable (juce::Component* c) { componentToEnable = c; }

    void run() override;
    void threadComplete (bool userPressedCancel) override;

private:
    std::vector<std::vector<juce::uint8>> tables;
    Callback callback;
    juce::Component::SafePointer<juce::Component> componentToEnable;
};
