#pragma once
// The freedesktop side of document-type registration: a shared-MIME package
// naming the editor's document types by their file-name patterns, and a
// desktop entry that opens them in the editor, both in the user's data folder.
// Files are written only when their content changes; the desktop's caches are
// then refreshed with update-mime-database and update-desktop-database when
// those programs are present.
#include <string>
#include <vector>

#include <juce_core/juce_core.h>

struct DesktopDocumentType
{
    std::string extension; // with its dot and its case: ".HVTarget"
    std::string mimeType;  // "application/x-halvane-hvtarget"
    std::string comment;   // "Halvane target"
    std::string iconName;  // "halvane-hvtarget"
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

struct DesktopPublishResult
{
    bool mimeWritten = false;
    bool entryWritten = false;
    bool failed = false; // a file could not be written
};

// Writes dataFolder/mime/packages/halvane.xml and
// dataFolder/applications/halvane.desktop when their content differs, and
// refreshes the caches of what was written when runTools is set.
DesktopPublishResult publishDesktopAssociations (const juce::File& dataFolder, const juce::String& editorPath,
                                                 const std::vector<DesktopDocumentType>& types, bool runTools = true);

// The program's full path when it is found on PATH; empty otherwise.
juce::File findProgramOnPath (const juce::String& name);
