#pragma once
// The Release page. (Least body until the release pages land.)
#include "release/ui/ExportComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;

class TargetCreateOpenDelegate
{
public:
    virtual ~TargetCreateOpenDelegate() = default;
    virtual void createTarget() {}
    virtual void openTarget (const juce::String&) {}
};

class PackFileListLayer : public juce::Component, public TargetCreateOpenDelegate
{
public:
    explicit PackFileListLayer (MainComponent& owner);

    void buildLayout();
    void openTarget (const juce::String& path) override;
    void pageEntered();
    void refreshLanguage() { repaint(); }

    ExportComponent& getExportComponent() { return exportComponent; }

    void paint (juce::Graphics& g) override;

private:
    MainComponent& mainComponent;
    ExportComponent exportComponent;
};
