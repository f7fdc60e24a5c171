/*
 * Runs open and save choices through a framework FileChooser or, when one is set, through the
 * StandIn installed by setStandIn; both answer through the same callback. Each answer is checked
 * against a weak pointer to the seam's alive flag, so an answer that arrives after the seam is
 * destroyed is dropped. A save passes through finishSave, which adds an extension from the
 * patterns and asks before replacing a file the chooser gave no warning about.
 */
#include "controls/FileChooserSeam.h"
#include "controls/MessageBoxes.h"
#include "shared/LanguageManager.h"

namespace
{
FileChooserSeam::StandIn& standInSlot()
{
    // One StandIn for the whole process, shared by every seam and empty until setStandIn.
    static FileChooserSeam::StandIn standIn;
    return standIn;
}
} // namespace

// Only plain "*.ext" patterns, split on ';' or ',', yield extensions. With "*.txt;*.log", "Notes"
// becomes "Notes.txt", "Notes.LOG" is kept as typed, and "Notes." becomes "Notes.txt".
juce::File withSaveExtension (const juce::File& chosen, const juce::String& patterns)
{
    juce::StringArray extensions;
    for (auto pattern : juce::StringArray::fromTokens (patterns, ";,", {}))
    {
        pattern = pattern.trim();
        if (pattern.startsWith ("*.") && pattern.length() > 2 && ! pattern.substring (1).containsAnyOf ("*?"))
            extensions.add (pattern.substring (1));
    }
    const auto name = chosen.getFileName();
    // No usable pattern, or an empty name, leaves the choice unchanged.
    if (extensions.isEmpty() || name.isEmpty())
        return chosen;
    for (const auto& extension : extensions)
        if (name.endsWithIgnoreCase (extension))
            return chosen;
    // "First." means First with the extension, not a name with two dots.
    return chosen.getSiblingFile (name.trimCharactersAtEnd (".") + extensions[0]);
}

// Pending answers hold only weak copies of this flag, so destroying the seam expires them.
FileChooserSeam::FileChooserSeam() : alive (std::make_shared<bool> (true)) {}

FileChooserSeam::~FileChooserSeam() = default;

void FileChooserSeam::setStandIn (StandIn standIn)
{
    standInSlot() = std::move (standIn);
}

void FileChooserSeam::choose (const FileChoiceRequest& request, FileChoiceCallback done)
{
    // A stand-in may answer later, after the owner has gone: the answer then goes nowhere.
    // A stand-in answers as the chooser does, with the name as typed.
    auto answer = [this, weak = std::weak_ptr<bool> (alive), request, done = std::move (done)] (const juce::File& chosen)
    {
        if (weak.lock() == nullptr || ! done)
            return;
        if (request.save)
            finishSave (request, chosen, done);
        else
            done (chosen);
    };

    // Any previous chooser is dropped before a new choice starts.
    chooser.reset();
    if (const auto& standIn = standInSlot())
    {
        standIn (request, std::move (answer));
        return;
    }

    chooser = std::make_unique<juce::FileChooser> (request.title, request.start, request.patterns);
    // Saving picks files with the framework's overwrite warning; opening picks a folder or files,
    // as the request says.
    const int flags = request.save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                         | juce::FileBrowserComponent::warnAboutOverwriting
                                   : juce::FileBrowserComponent::openMode
                                         | (request.chooseFolder ? juce::FileBrowserComponent::canSelectDirectories
                                                                 : juce::FileBrowserComponent::canSelectFiles);
    chooser->launchAsync (flags, [answer] (const juce::FileChooser& c) { answer (c.getResult()); });
}

void FileChooserSeam::finishSave (const FileChoiceRequest& request, const juce::File& chosen, FileChoiceCallback done)
{
    // A cancelled save (an empty File) passes straight through; the question is asked only when an
    // extension was added and that file already exists.
    const auto file = chosen == juce::File() ? chosen : withSaveExtension (chosen, request.patterns);
    if (file == chosen || ! file.exists())
    {
        done (file);
        return;
    }

    // The chooser asked before replacing the file as typed, never about this one.
    const auto* language = LanguageManager::getInstance();
    const auto message = language->translate ("File_Chooser_File_Exists_Message").replace ("FLNM", file.getFullPathName())
                         + "\n\n" + language->translate ("File_Chooser_Overwrite_Question");
    showConfirmBox (language->translate ("File_Chooser_File_Exists"), message, language->translate ("File_Chooser_Overwrite"),
                    language->translate ("Cancel"),
                    [this, weak = std::weak_ptr<bool> (alive), request, file, done] (int answer) {
                        if (weak.lock() == nullptr)
                            return;
                        // An answer of 1 accepts the file; any other answer reopens choosing,
                        // starting at the proposed file.
                        if (answer == 1)
                        {
                            done (file);
                            return;
                        }
                        // As the chooser does when its own question is answered no: back to choosing.
                        auto again = request;
                        again.start = file;
                        choose (again, done);
                    });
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
            // The StandIn gives a single file: an empty File becomes an empty array, and any other
            // file a one-element array.
            answer (chosen == juce::File() ? juce::Array<juce::File>() : juce::Array<juce::File> { chosen });
        });
        return;
    }

    chooser = std::make_unique<juce::FileChooser> (request.title, request.start, request.patterns);
    // Several files may be selected, and the callback receives all of them.
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::canSelectMultipleItems,
                          [answer] (const juce::FileChooser& c) { answer (c.getResults()); });
}
