/*
 * Routes the editors' open and save dialogs through one replaceable service held in a
 * function-local static. Until a service is installed, the first call to getFileDialogService
 * creates the native implementation. The two shortcuts build a request of the right kind and pass
 * it to whichever service is current.
 */
#include "controls/FileDialogs.h"
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class NativeFileDialogs : public FileDialogService
{
public:
    juce::File browse (const FileDialogRequest& request) override
    {
        // The chooser is a local and both browse calls block in a modal loop, so the result is
        // read before the chooser goes out of scope. Only saveFile requests use the save dialog,
        // which is told to warn before overwriting an existing file.
        juce::FileChooser chooser (request.title, request.start, request.patterns, true);
        const bool chosen = request.kind == FileDialogRequest::saveFile ? chooser.browseForFileToSave (true)
                                                                        : chooser.browseForFileToOpen();
        return chosen ? chooser.getResult() : juce::File();
    }
};

std::unique_ptr<FileDialogService>& installed()
{
    static std::unique_ptr<FileDialogService> service;
    return service;
}
} // namespace

FileDialogService& getFileDialogService()
{
    auto& service = installed();
    if (service == nullptr)
        service = std::make_unique<NativeFileDialogs>();
    return *service;
}

void setFileDialogService (std::unique_ptr<FileDialogService> service) { installed() = std::move (service); }

juce::File browseForFileToOpen (const juce::String& title, const juce::File& start, const juce::String& patterns)
{
    return getFileDialogService().browse ({ FileDialogRequest::openFile, title, start, patterns });
}

juce::File browseForFileToSave (const juce::String& title, const juce::File& proposed, const juce::String& patterns)
{
    return getFileDialogService().browse ({ FileDialogRequest::saveFile, title, proposed, patterns });
}
