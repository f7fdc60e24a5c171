#pragma once
// Registers the editor's seven document types, so that their files open in
// the editor with their icons. Each extension is tied to a document-type key
// whose icon comes from the icon program and whose open command starts the
// editor with the file. Values are written only when they differ, so a run
// over an unchanged installation writes nothing; the user's own choice of
// program for an extension is removed on every run. Failures are silent.
//
// On this system the registry is a file in the application folder and the
// change notification publishes the registered types to the freedesktop
// shared-MIME database and a desktop entry (platform/DesktopAssociations.h).
#include "platform/DesktopAssociations.h"
#include "platform/Registry.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>

struct DocumentType
{
    const char* extension;
    int iconIndex;        // position of its icon group in the icon program
    const char* comment;  // how the desktop names its files
};

// The seven types in the order they are registered.
const std::array<DocumentType, 7>& documentTypes();

// The icon program beside the editor: every "Halvane.exe" in the editor's path
// becomes "HV_icon.exe" (case-sensitive); an editor file of another name keeps
// the path, and the icons then come from the editor's own file.
juce::String iconProgramPath (const juce::String& editorPath);

// The registry work of one registration run (the seven calls).
class DocumentTypeRegistrar
{
public:
    explicit DocumentTypeRegistrar (Registry& registry);
    ~DocumentTypeRegistrar();

    void registerFileType (const juce::String& extension, const juce::String& editorPath,
                           const juce::String& iconProgramPath, int iconIndex, bool writeOpenCommand);

    // Appended to the extension without its dot to name a new type key.
    const std::string typeKeySuffix = "_open";

private:
    bool openOrCreate (const std::string& subkey, Registry::Access access);
    bool readValue();
    bool writeValue (const std::string& text);
    void closeKey();
    void registerType (const std::string& extension, const std::string& editorPath, const std::string& iconPath,
                       int iconIndex, bool writeOpenCommand);

    Registry& registry;
    std::string lastValue; // the default value read last
    Registry::Key currentKey = 0;
};

// The seven registrations with the editor's path, then the change notification.
void registerDocumentTypes (Registry& registry, const juce::String& editorPath);
// Tells the desktop that the associations changed (after the last type).
void notifyFileTypesChanged (Registry& registry);

// The user's registry: the store file in the application folder, whose change
// notification publishes the registered types into the user's data folder.
std::unique_ptr<Registry> openUserRegistry();
std::unique_ptr<Registry> openUserRegistry (const juce::File& storeFile, const juce::File& desktopDataFolder);

// The images of the icon group at an icon index (16, 32 and 48 pixels), the
// pictures the icon program carries; none for an index without a group.
std::vector<DesktopIconImage> documentIconImages (int iconIndex);

// What the registry ties to this program's types, for the desktop: the editor
// path of the first registered open command and every type opened by it, with
// the images of its icon group.
struct RegisteredDesktopTypes
{
    juce::String editorPath;
    std::vector<DesktopDocumentType> types;
};
RegisteredDesktopTypes readRegisteredDesktopTypes (Registry& registry);
