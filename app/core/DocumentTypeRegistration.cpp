/*
 * Registers each document type in a registry and reads back what is registered there, for the
 * desktop. registerDocumentTypes drives one DocumentTypeRegistrar through documentTypes(): each
 * registerType opens, reads and writes default values through the registrar's single currentKey
 * and lastValue, going from the extension key to the type key, then to its icon and open-command
 * keys. After the seven types the change notification is sent. readRegisteredDesktopTypes follows
 * the same keys the other way, and openUserRegistry hooks it to a FileRegistry's change callback
 * so that the notification publishes what was registered.
 */
#include "app/core/DocumentTypeRegistration.h"
#include "platform/FileRegistry.h"
#include "shared/AppFolders.h"
#include "shared/TextUtils.h"

#include <DocumentIconPictures.h>

#include <array>

namespace
{
// The shell keeps the user's own choice of program here; it would outrank ours.
constexpr const char* userChoiceFolder = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";
// The read buffer of a default value: 255 bytes and the terminating NUL.
constexpr std::size_t valueBufferSize = 256;

std::string quoted (const std::string& text) { return "\"" + text + "\""; }

// Only the bytes A to Z change, so any byte outside ASCII, such as part of a UTF-8 character, is
// kept as it is.
std::string lowerAscii (std::string text)
{
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    return text;
}

// The default value of a key, whatever its length; empty when unreadable.
std::optional<std::string> readWhole (Registry& registry, const std::string& path)
{
    const auto key = registry.openKey (Registry::Root::classesRoot, path, Registry::Access::read);
    if (key == 0)
        return std::nullopt;
    std::vector<char> buffer (valueBufferSize);
    std::size_t size = 0;
    // A first read into 256 bytes; when it fails and reports a larger size, it is retried once
    // with a buffer of exactly that size.
    bool ok = registry.readDefaultValue (key, buffer.data(), buffer.size(), size);
    if (! ok && size > buffer.size())
    {
        buffer.resize (size);
        ok = registry.readDefaultValue (key, buffer.data(), buffer.size(), size);
    }
    registry.closeKey (key);
    if (! ok || size == 0)
        return std::nullopt;
    // The size counts the terminating NUL, so a 9-byte value yields 8 characters.
    return std::string (buffer.data(), size - 1);
}

// The program of an open command: the quoted first word, or the text up to
// the first blank.
std::string commandProgram (const std::string& command)
{
    // A quoted program ends at the next quote; with no closing quote the result is empty and the
    // caller skips the type.
    if (! command.empty() && command[0] == '"')
    {
        const auto end = command.find ('"', 1);
        return end == std::string::npos ? std::string() : command.substr (1, end - 1);
    }
    // With no blank, find gives npos and substr keeps the whole command.
    return command.substr (0, command.find (' '));
}
} // namespace

const std::array<DocumentType, 7>& documentTypes()
{
    // Each icon index from 0 to 6 appears once, so every type has its own icon group.
    static const std::array<DocumentType, 7> types { {
        { ContentFileExtensions::Sty, 5, "Halvane style" },
        { ContentFileExtensions::Kit, 2, "Halvane drum kit" },
        { ContentFileExtensions::Kpt, 3, "Halvane drum kit (variant)" },
        { ContentFileExtensions::Voi, 4, "Halvane voice" },
        { ContentFileExtensions::Vpi, 6, "Halvane voice (variant)" },
        { ContentFileExtensions::HVTarget, 1, "Halvane target" },
        { ContentFileExtensions::Arp, 0, "Halvane arpeggio" },
    } };
    return types;
}

juce::String iconProgramPath (const juce::String& editorPath) { return editorPath.replace ("Halvane.exe", "HV_icon.exe"); }

// --- One registration run --------------------------------------------------------------

DocumentTypeRegistrar::DocumentTypeRegistrar (Registry& r) : registry (r) {}

// Closes a key that registerType left open when it returned early.
DocumentTypeRegistrar::~DocumentTypeRegistrar() { closeKey(); }

// Only one key is open at a time. An open that fails creates the key and opens it again, so even a
// read of a missing key leaves an empty key behind.
bool DocumentTypeRegistrar::openOrCreate (const std::string& subkey, Registry::Access access)
{
    closeKey();
    currentKey = registry.openKey (Registry::Root::classesRoot, subkey, access);
    if (currentKey == 0 && registry.createKey (Registry::Root::classesRoot, subkey))
        currentKey = registry.openKey (Registry::Root::classesRoot, subkey, access);
    return currentKey != 0;
}

// Unlike readWhole, there is no retry with a larger buffer. An empty value (size 0) counts as
// unread, and lastValue then keeps its earlier text.
bool DocumentTypeRegistrar::readValue()
{
    char buffer[valueBufferSize];
    std::size_t size = 0;
    if (currentKey == 0 || ! registry.readDefaultValue (currentKey, buffer, sizeof (buffer), size) || size == 0)
        return false;
    lastValue.assign (buffer, size - 1);
    return true;
}

bool DocumentTypeRegistrar::writeValue (const std::string& text)
{
    return currentKey != 0 && registry.writeDefaultValue (currentKey, text);
}

void DocumentTypeRegistrar::closeKey()
{
    if (currentKey != 0)
        registry.closeKey (currentKey);
    currentKey = 0;
}

// The closeKey covers the early returns of registerType, which leave the last key open.
void DocumentTypeRegistrar::registerFileType (const juce::String& extension, const juce::String& editorPath,
                                              const juce::String& iconPath, int iconIndex, bool writeOpenCommand)
{
    registerType (toStdString (extension), toStdString (editorPath), toStdString (iconPath), iconIndex,
                  writeOpenCommand);
    closeKey();
}

void DocumentTypeRegistrar::registerType (const std::string& extension, const std::string& editorPath,
                                          const std::string& iconPath, int iconIndex, bool writeOpenCommand)
{
    using Access = Registry::Access;
    if (extension.empty())
        return;

    // 1. The user's own choice for the extension goes.
    const auto userChoice = userChoiceFolder + extension;
    // Opening the key only tests whether it exists; deleteTree then removes the whole per-user
    // choice with its subkeys.
    if (const auto key = registry.openKey (Registry::Root::currentUser, userChoice, Access::all); key != 0)
    {
        registry.closeKey (key);
        registry.deleteTree (Registry::Root::currentUser, userChoice);
    }

    // 2.-4. The extension key names the document-type key; a new one is named
    // after the extension, its case kept.
    if (! openOrCreate (extension, Access::read))
        return;
    if (! readValue())
    {
        // A new type key name drops the extension's first character (its dot): ".abc" becomes
        // "abc_open".
        if (! openOrCreate (extension, Access::setValue) || ! writeValue (extension.substr (1) + typeKeySuffix))
            return;
        // Read back, so a failed write never leaves the previous type's name.
        if (! openOrCreate (extension, Access::read) || ! readValue())
            return;
    }
    closeKey();
    // Copied because every later readValue overwrites lastValue.
    const auto typeKey = lastValue;

    // 5. The icon; a key that cannot be opened skips it.
    const auto iconKey = typeKey + "\\DefaultIcon";
    if (openOrCreate (iconKey, Access::read))
    {
        // For icon path P and index 5 the value is "P" in quotes followed by ",5".
        const auto wanted = quoted (iconPath) + "," + std::to_string (iconIndex);
        const bool same = readValue() && lastValue == wanted;
        closeKey();
        // Written only when it differs; a key that cannot be reopened for writing keeps its old
        // icon.
        if (! same && openOrCreate (iconKey, Access::setValue))
            writeValue (wanted);
        closeKey();
    }

    // 6.-7. The open command.
    if (! writeOpenCommand)
        return;
    const auto commandKey = typeKey + "\\shell\\open\\command";
    if (! openOrCreate (commandKey, Access::read))
        return;
    // The shell puts the document's path in place of %1. The quoted first word is what
    // commandProgram later reads back as the editor.
    const auto wanted = quoted (editorPath) + " " + quoted ("%1");
    const bool same = readValue() && lastValue == wanted;
    closeKey();
    if (same || ! openOrCreate (commandKey, Access::setValue))
        return;
    writeValue (wanted);
}

void registerDocumentTypes (Registry& registry, const juce::String& editorPath)
{
    const auto icons = iconProgramPath (editorPath);
    {
        // Scoped so that the registrar's destructor closes its last key before the notification
        // reads the registry.
        DocumentTypeRegistrar registrar (registry);
        for (const auto& type : documentTypes())
            registrar.registerFileType (type.extension, editorPath, icons, type.iconIndex, true);
    }
    notifyFileTypesChanged (registry);
}

void notifyFileTypesChanged (Registry& registry) { registry.notifyAssociationsChanged(); }

// --- The desktop side ----------------------------------------------------------------------

std::vector<DesktopIconImage> documentIconImages (int iconIndex)
{
    std::vector<DesktopIconImage> images;
    // A size without a picture is skipped, so an index with no group yields an empty vector.
    for (const int size : { 16, 32, 48 })
    {
        // The build names them icon<index>_<size>.png.
        const auto name = "icon" + std::to_string (iconIndex) + "_" + std::to_string (size) + "_png";
        int bytes = 0;
        if (const char* png = DocumentIconPictures::getNamedResource (name.c_str(), bytes); png != nullptr)
            images.push_back ({ size, png, (std::size_t) bytes });
    }
    return images;
}

RegisteredDesktopTypes readRegisteredDesktopTypes (Registry& registry)
{
    RegisteredDesktopTypes result;
    for (const auto& type : documentTypes())
    {
        const auto typeKey = readWhole (registry, type.extension);
        // An extension with no type key, or an empty one, is left out; so is a type without a
        // readable open command or program.
        if (! typeKey.has_value() || typeKey->empty())
            continue;
        const auto command = readWhole (registry, *typeKey + "\\shell\\open\\command");
        if (! command.has_value())
            continue;
        const auto program = juce::String::fromUTF8 (commandProgram (*command).c_str());
        if (program.isEmpty())
            continue;
        // One desktop entry starts one program.
        if (result.editorPath.isEmpty())
            result.editorPath = program;
        else if (program != result.editorPath)
            continue;
        // The extension without its dot, in lower case; the MIME type and the icon name both end
        // with it.
        const auto name = lowerAscii (std::string (type.extension + 1));
        result.types.push_back ({ type.extension, "application/x-halvane-" + name, type.comment, "halvane-" + name,
                                  documentIconImages (type.iconIndex) });
    }
    return result;
}

std::unique_ptr<Registry> openUserRegistry (const juce::File& storeFile, const juce::File& desktopDataFolder)
{
    // The store stands in for the registry; its change notification tells the
    // desktop, as the shell is told elsewhere.
    return std::make_unique<FileRegistry> (storeFile, [desktopDataFolder] (Registry& registry) {
        const auto registered = readRegisteredDesktopTypes (registry);
        // With no types found nothing is published, so the desktop files stay as they were.
        if (! registered.types.empty())
            publishDesktopAssociations (desktopDataFolder, registered.editorPath, registered.types);
    });
}

std::unique_ptr<Registry> openUserRegistry()
{
    return openUserRegistry (juce::File (AppFolders::get().ApplicationFolder).getChildFile ("registry.xml"),
                             userDataFolder());
}
