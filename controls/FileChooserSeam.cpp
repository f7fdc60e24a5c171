#include "controls/FileChooserSeam.h"

namespace
{
FileChooserSeam::StandIn& standInSlot()
{
    static FileChooserSeam::StandIn standIn;
    return standIn;
}
} // namespace

FileChooserSeam::FileChooserSeam() : alive (std::make_shared<bool> (true)) {}

FileChooserSeam::~FileChooserSeam() = default;

void FileChooserSeam::setStandIn (StandIn standIn)
{
    standInSlot() = std::move (standIn);
}

void FileChooserSeam::choose (const FileChoiceRequest& request, FileChoiceCallback done)
{
    // A stand-in may answer later, after the owner has gone: the answer then goes nowhere.
    auto answer = [weak = std::weak_ptr<bool> (alive), done = std::move (done)] (const juce::File& chosen)
    {
        if (weak.lock() != nullptr && done)
            done (chosen);
    };

    chooser.reset();
    if (const auto& standIn = standInSlot())
    {
        standIn (request, std::move (answer));
        return;
    }

    chooser = std::make_unique<juce::FileChooser> (request.title, request.start, request.patterns);
    const int flags = request.save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                         | juce::FileBrowserComponent::warnAboutOverwriting
                                   : juce::FileBrowserComponent::openMode
                                         | (request.chooseFolder ? juce::FileBrowserComponent::canSelectDirectories
                                                                 : juce::FileBrowserComponent::canSelectFiles);
    chooser->launchAsync (flags, [answer] (const juce::FileChooser& c) { answer (c.getResult()); });
}

void FileChooserSeam::chooseFiles (const FileChoiceRequest& request,
                                   std::function<void (const juce::Array<juce::File>& chosen)> done)
{
    auto answer = [weak = std::weak_ptr<bool> (alive), done = std::move (done)] (const juce::Array<juce::File>& chosen)
    {
        if (weak.lock() != nullptr && done)
            done (chosen);
    };

    chooser.reset();
    if (const auto& standIn = standInSlot())
    {
        standIn (request, [answer] (const juce::File& chosen) {
            answer (chosen == juce::File() ? juce::Array<juce::File>() : juce::Array<juce::File> { chosen });
        });
        return;
    }

    chooser = std::make_unique<juce::FileChooser> (request.title, request.start, request.patterns);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::canSelectMultipleItems,
                          [answer] (const juce::FileChooser& c) { answer (c.getResults()); });
}
