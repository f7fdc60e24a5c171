/*
 * Builds the desktop's document-type registration and installs it in a user data folder.
 * buildSharedMimeInfo and buildDesktopEntry render the two text files from the list of document
 * types, with quoteExecArgument fitting the editor path into the Exec line.
 * publishDesktopAssociations writes those files and every icon image through writeWhenDifferent,
 * which rewrites only a file whose bytes changed and records failures in one shared flag. Only
 * what was rewritten triggers its cache tool, which findProgramOnPath locates and runWhenPresent
 * runs with a time limit.
 */
#include "platform/DesktopAssociations.h"
#include "platform/FileIO.h"

#include <cstdlib>
#include <unistd.h>

namespace
{
// The explicit length makes the whole std::string convert, embedded zero bytes included.
juce::String fromUtf8 (const std::string& text) { return juce::String::fromUTF8 (text.data(), (int) text.size()); }

// Text and attribute values of the package file.
juce::String xmlEscaped (const std::string& text)
{
    // "&" is replaced first; done later it would also turn the "&" of the entities just added into
    // "&amp;".
    return fromUtf8 (text)
        .replace ("&", "&amp;")
        .replace ("<", "&lt;")
        .replace (">", "&gt;")
        .replace ("\"", "&quot;");
}

// Writes the bytes when the file holds something else; true when written.
bool writeWhenDifferent (const juce::File& target, const void* data, std::size_t size, bool& failed)
{
    // A missing file reads as empty, so existsAsFile is needed to tell it from an existing empty
    // file when size is 0.
    const auto current = readWholeFile<uint8_t> (target);
    if (target.existsAsFile() && current.size() == size
        && std::equal (current.begin(), current.end(), static_cast<const uint8_t*> (data)))
        return false;
    if (! replaceFileBytes (target, data, size))
    {
        // The flag is only ever set here, never cleared, so one failure stays visible across all
        // later writes.
        failed = true;
        return false;
    }
    return true;
}

bool writeWhenDifferent (const juce::File& target, const juce::String& text, bool& failed)
{
    const auto bytes = text.toStdString();
    return writeWhenDifferent (target, bytes.data(), bytes.size(), failed);
}

// Runs the program when it is installed; its result does not matter to the
// registration.
void runWhenPresent (const juce::String& program, const juce::StringArray& arguments)
{
    const auto path = findProgramOnPath (program);
    if (path == juce::File())
        return;
    juce::StringArray command { path.getFullPathName() };
    command.addArray (arguments);
    juce::ChildProcess process;
    // A tool that runs past ten seconds is killed; a start failure is ignored.
    if (process.start (command, 0))
        if (! process.waitForProcessToFinish (10000))
            process.kill();
}
} // namespace

juce::File findProgramOnPath (const juce::String& name)
{
    const char* path = std::getenv ("PATH");
    if (path == nullptr)
        return {};
    // Empty and relative PATH entries are skipped; the first folder holding an executable regular
    // file with that name wins.
    for (const auto& folder : juce::StringArray::fromTokens (path, ":", ""))
    {
        if (! juce::File::isAbsolutePath (folder))
            continue;
        const auto candidate = juce::File (folder).getChildFile (name);
        if (candidate.existsAsFile() && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }
    return {};
}

juce::File userDataFolder()
{
    // The base-directory rules: a relative value counts as unset.
    if (const char* dataHome = std::getenv ("XDG_DATA_HOME"); dataHome != nullptr && juce::File::isAbsolutePath (dataHome))
        return juce::File (dataHome);
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local").getChildFile ("share");
}

juce::File desktopIconTheme (const juce::File& dataFolder) { return dataFolder.getChildFile ("icons/hicolor"); }

juce::File desktopIconFile (const juce::File& dataFolder, const std::string& iconName, int size)
{
    // Size 48 gives the folder "48x48".
    const auto sizeFolder = juce::String (size) + "x" + juce::String (size);
    return desktopIconTheme (dataFolder).getChildFile (sizeFolder).getChildFile ("mimetypes").getChildFile (fromUtf8 (iconName) + ".png");
}

juce::String buildSharedMimeInfo (const std::vector<DesktopDocumentType>& types)
{
    juce::String xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const auto& type : types)
    {
        // Each type's glob is "*" followed by its extension, with weight 60.
        xml << "  <mime-type type=\"" << xmlEscaped (type.mimeType) << "\">\n"
            << "    <comment>" << xmlEscaped (type.comment) << "</comment>\n"
            << "    <icon name=\"" << xmlEscaped (type.iconName) << "\"/>\n"
            << "    <glob pattern=\"*" << xmlEscaped (type.extension) << "\" weight=\"60\"/>\n"
            << "  </mime-type>\n";
    }
    xml << "</mime-info>\n";
    return xml;
}

// Example: /a b/$x becomes /a b/\$x inside the quotes, then doubling every backslash gives "/a
// b/\\$x".
juce::String quoteExecArgument (const juce::String& path)
{
    // Inside the quotes '"', '`', '$' and '\' take a backslash; '%' is doubled;
    // then the string escapes of the file format apply to the whole value.
    juce::String quoted;
    for (auto c : path)
    {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted << '\\';
        quoted << juce::String::charToString (c);
        if (c == '%')
            quoted << '%';
    }
    return ("\"" + quoted + "\"").replace ("\\", "\\\\").replace ("\n", "\\n").replace ("\t", "\\t").replace ("\r", "\\r");
}

juce::String buildDesktopEntry (const juce::String& editorPath, const std::vector<DesktopDocumentType>& types)
{
    juce::String mimeTypes;
    for (const auto& type : types)
        mimeTypes << fromUtf8 (type.mimeType) << ";";

    juce::String entry;
    entry << "[Desktop Entry]\n"
          << "Type=Application\n"
          << "Name=Halvane\n"
          << "GenericName=Arranger keyboard content editor\n"
          << "Comment=Edit the voices, styles, arpeggios and expansion content of an arranger keyboard\n"
          << "Exec=" << quoteExecArgument (editorPath) << " %f\n"
          << "Icon=halvane\n"
          << "Terminal=false\n"
          << "Categories=AudioVideo;Audio;Midi;\n"
          << "MimeType=" << mimeTypes << "\n";
    return entry;
}

DesktopPublishResult publishDesktopAssociations (const juce::File& dataFolder, const juce::String& editorPath,
                                                 const std::vector<DesktopDocumentType>& types, bool runTools)
{
    DesktopPublishResult result;
    const auto mimeFolder = dataFolder.getChildFile ("mime");
    const auto applicationsFolder = dataFolder.getChildFile ("applications");

    // The package, the entry and the icons are written independently: a failure in one does not
    // stop the others.
    result.mimeWritten = writeWhenDifferent (mimeFolder.getChildFile ("packages").getChildFile (MimePackageName),
                                             buildSharedMimeInfo (types), result.failed);
    result.entryWritten = writeWhenDifferent (applicationsFolder.getChildFile (DesktopEntryName),
                                              buildDesktopEntry (editorPath, types), result.failed);
    for (const auto& type : types)
        for (const auto& image : type.iconImages)
            if (image.png != nullptr
                && writeWhenDifferent (desktopIconFile (dataFolder, type.iconName, image.size), image.png, image.pngSize,
                                       result.failed))
                ++result.iconsWritten;

    const auto theme = desktopIconTheme (dataFolder);
    if (result.iconsWritten > 0)
        // A desktop ignores an icon cache older than the theme folder, and rescans it.
        theme.setLastModificationTime (juce::Time::getCurrentTime());
    // Each tool runs only for the file type that changed, and only when runTools is set.
    if (runTools)
    {
        if (result.mimeWritten)
            runWhenPresent ("update-mime-database", { mimeFolder.getFullPathName() });
        if (result.entryWritten)
            runWhenPresent ("update-desktop-database", { applicationsFolder.getFullPathName() });
        if (result.iconsWritten > 0 && theme.getChildFile ("icon-theme.cache").existsAsFile())
            runWhenPresent ("gtk-update-icon-cache", { "--force", "--ignore-theme-index", "--quiet", theme.getFullPathName() });
    }
    return result;
}
