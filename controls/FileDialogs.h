#pragma once
// The open and save file dialogs of the editors, behind one service. The
// program uses the native dialogs; a test installs a service of its own that
// answers with scripted paths, so that every flow runs without a dialog on
// screen. Message thread only.
#include <juce_core/juce_core.h>
#include <memory>

struct FileDialogRequest
{
    enum Kind
    {
        openFile,
        saveFile // asks before an existing file is overwritten
    };
    Kind kind = openFile;
    juce::String title;
    // The folder to start in, or for a save the file proposed (may be a default File).
    juce::File start;
    // Wildcard patterns joined by ";", such as "*.voi;*.vpi".
    juce::String patterns;
};

class FileDialogService
{
public:
    virtual ~FileDialogService() = default;
    // The chosen file as the dialog gives it; a default File when cancelled.
    virtual juce::File browse (const FileDialogRequest& request) = 0;
};

// The service in use (the native dialogs unless one was installed).
FileDialogService& getFileDialogService();
// Installs a service; null brings the native dialogs back.
void setFileDialogService (std::unique_ptr<FileDialogService> service);

// Shortcuts through the service in use.
juce::File browseForFileToOpen (const juce::String& title, const juce::File& start, const juce::String& patterns);
juce::File browseForFileToSave (const juce::String& title, const juce::File& proposed, const juce::String& patterns);
