#pragma once
// The freedesktop side of document-type registration: a shared-MIME package
// naming the editor's document types by their file-name patterns, and a
// desktop entry that opens them in the editor, both in the user's data folder.
// Each type's icon is installed under its name in the user's hicolor theme.
// Files are written only when their content changes; the desktop's caches are
// then refreshed with update-mime-database, update-desktop-database and
// gtk-update-icon-cache when those programs are present.
#include <string>
#include <vector>

#include <juce_core/juce_core.h>

// One size of an icon: a square PNG picture.
struct DesktopIconImage
{
    int size = 0;
    const void* png = nullptr;
    std::size_t pngSize = 0;
};

struct DesktopDocumentType
{
    std::string extension; // with its dot and its case: ".HVTarget"
    std::string mimeType;  // "application/x-halvane-hvtarget"
    std::string comment;   // "Halvane target"
    std::string iconName;  // "halvane-hvtarget"
    std::vector<DesktopIconImage> iconImages; // installed under iconName
};

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
juce::File userDataFolder();

// The package file: one MIME type per document type, its glob pattern
// matching the extension in any case and outweighing the system's own types
// for the same extension (".sty" is also a TeX style).
juce::String buildSharedMimeInfo (const std::vector<DesktopDocumentType>& types);
// The desktop entry that opens the types with the editor.
juce::String buildDesktopEntry (const juce::String& editorPath, const std::vector<DesktopDocumentType>& types);
// The editor path as one Exec argument: quoted, with the desktop entry's
// escapes, so blanks, quotes, "$", "%" and backslashes in a path survive.
juce::String quoteExecArgument (const juce::String& path);

inline constexpr const char* MimePackageName = "halvane.xml";
inline constexpr const char* DesktopEntryName = "halvane.desktop";

// The icon theme the icons go to, and the file of one icon size in it:
// dataFolder/icons/hicolor/<size>x<size>/mimetypes/<iconName>.png.
juce::File desktopIconTheme (const juce::File& dataFolder);
juce::File desktopIconFile (const juce::File& dataFolder, const std::string& iconName, int size);

struct DesktopPublishResult
{
    bool mimeWritten = false;
    bool entryWritten = false;
    int iconsWritten = 0;
    bool failed = false; // a file could not be written
};

// Writes dataFolder/mime/packages/halvane.xml,
// dataFolder/applications/halvane.desktop and the icon files when their
// content differs, and refreshes the caches of what was written when runTools
// is set. An icon cache is refreshed only where one exists: a new one would go
// stale when other programs add icons without it.
DesktopPublishResult publishDesktopAssociations (const juce::File& dataFolder, const juce::String& editorPath,
                                                 const std::vector<DesktopDocumentType>& types, bool runTools = true);

// The program's full path when it is found on PATH; empty otherwise.
juce::File findProgramOnPath (const juce::String& name);
