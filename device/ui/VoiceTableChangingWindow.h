#pragma once
// The wait window under which downloaded voice tables are applied: the work
// runs on the window's own thread, so the message thread stays free while the
// tables are parsed; the window is modal meanwhile. When the work is done the
// component to enable is enabled again (asynchronously) and the window deletes
// itself.
#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class VoiceTableChangingWindow : public juce::ThreadWithProgressWindow
{
public:
    using Work = std::function<void()>;

    VoiceTableChangingWindow();

    // Set before launch. The work runs on the window's thread and must not
    // touch components.
    void setWork (Work newWork) { work = std::move (newWork); }
    void appendTable (std::vector<juce::uint8> table) { tables.push_back (std::move (table)); }
    const std::vector<std::vector<juce::uint8>>& getTables() const { return tables; }
    // Not owned; null leaves nothing to enable.
    void setComponentToEnable (juce::Component* component)
    {
        componentToEnable = component;
        hasComponentToEnable = component != nullptr;
    }

    void run() override;
    void threadComplete (bool userPressedCancel) override;

private:
    Work work;
    std::vector<std::vector<juce::uint8>> tables;
    juce::Component::SafePointer<juce::Component> componentToEnable;
    bool hasComponentToEnable = false;
};
