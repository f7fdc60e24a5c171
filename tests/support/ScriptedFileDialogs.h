#pragma once
// File dialogs answered by the test: each dialog takes the next scripted
// answer (a path, or a cancel) and is recorded. A dialog with no answer left
// counts as cancelled, so a test never waits on a dialog. Installed for the
// lifetime of the object; the native dialogs come back afterwards.
#include "controls/FileDialogs.h"

#include <deque>
#include <vector>

namespace hvtest
{
class ScriptedFileDialogs
{
public:
    ScriptedFileDialogs()
    {
        auto service = std::make_unique<Service>();
        script = service.get();
        setFileDialogService (std::move (service));
    }
    ~ScriptedFileDialogs() { setFileDialogService (nullptr); }
    ScriptedFileDialogs (const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator= (const ScriptedFileDialogs&) = delete;

    void answer (const juce::File& file) { script->answers.push_back (file); }
    void answer (const juce::String& path) { script->answers.push_back (juce::File (path)); }
    void cancel() { script->answers.push_back (juce::File()); }

    const std::vector<FileDialogRequest>& requests() const { return script->requests; }
    size_t unusedAnswers() const { return script->answers.size(); }

private:
    struct Service : FileDialogService
    {
        juce::File browse (const FileDialogRequest& request) override
        {
            requests.push_back (request);
            if (answers.empty())
                return {};
            auto file = answers.front();
            answers.pop_front();
            return file;
        }
        std::deque<juce::File> answers;
        std::vector<FileDialogRequest> requests;
    };
    Service* script = nullptr;
};
} // namespace hvtest
