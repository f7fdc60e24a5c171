#pragma once
// The file and folder choosers of the dialogs behind one seam: in the program
// a native chooser (one per owner, replaced by the next request), in tests a
// stand-in that answers for the user, since no native dialog can be driven
// under a bare X server. Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

struct FileChoiceRequest
{
    juce::String title;
    juce::File start;       // the folder the chooser opens in, or for a save the file proposed
    juce::String patterns;  // "*.lst"
    bool chooseFolder = false; // else an existing file
    bool save = false;         // a file to write, confirmed before an existing one is replaced
};

// The file a save writes: the chosen one with the first extension of the
// pattern list added when its name ends in none of them (compared ignoring
// case), so that the file shows under the same filter when it is opened again;
// a name that has one is kept as typed. A list without an extension ("*")
// adds nothing.
juce::File withSaveExtension (const juce::File& chosen, const juce::String& patterns);

// The chosen file or folder, or juce::File() when the user cancelled.
using FileChoiceCallback = std::function<void (const juce::File& chosen)>;

class FileChooserSeam
{
public:
    FileChooserSeam();
    ~FileChooserSeam();
    FileChooserSeam (const FileChooserSeam&) = delete;
    FileChooserSeam& operator= (const FileChooserSeam&) = delete;

    // Opens a chooser for the request; one still open is closed first (its
    // callback is not called). done runs on the message thread, never after
    // the seam is gone. A save gets the file withSaveExtension makes; when
    // that is another file than the one chosen and it exists, the user is
    // asked before it is replaced, and a "no" opens the chooser again on it.
    void choose (const FileChoiceRequest& request, FileChoiceCallback done);
    // The same for several existing files at once (an open request); done
    // gets them in the order chosen, none when the user cancelled. A
    // stand-in answers it as one request with one file.
    void chooseFiles (const FileChoiceRequest& request, std::function<void (const juce::Array<juce::File>& chosen)> done);

    // While set, every request goes to the stand-in instead of a native chooser.
    using StandIn = std::function<void (const FileChoiceRequest& request, FileChoiceCallback done)>;
    static void setStandIn (StandIn standIn);

private:
    void finishSave (const FileChoiceRequest& request, const juce::File& chosen, FileChoiceCallback done);

    std::unique_ptr<juce::FileChooser> chooser;
    std::shared_ptr<bool> alive;
};

// Installs a stand-in for its lifetime (tests).
class ScopedFileChooserStandIn
{
public:
    explicit ScopedFileChooserStandIn (FileChooserSeam::StandIn standIn) { FileChooserSeam::setStandIn (std::move (standIn)); }
    ~ScopedFileChooserStandIn() { FileChooserSeam::setStandIn (nullptr); }
    ScopedFileChooserStandIn (const ScopedFileChooserStandIn&) = delete;
    ScopedFileChooserStandIn& operator= (const ScopedFileChooserStandIn&) = delete;
};
