// The freedesktop side of registration: the package and desktop entry are
// accepted by the desktop's own tools, files are written only when they
// change, Exec survives awkward paths, and the data folder follows XDG rules.
#include "platform/DesktopAssociations.h"

#include "support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

namespace
{
// The third type's extension is in mixed case, which lets later tests check that the package keeps
// that case while matching ignores it.
std::vector<DesktopDocumentType> sampleTypes()
{
    return { { ".sty", "application/x-halvane-sty", "Halvane style", "halvane-sty" },
             { ".voi", "application/x-halvane-voi", "Halvane voice", "halvane-voi" },
             { ".HVTarget", "application/x-halvane-hvtarget", "Halvane target", "halvane-hvtarget" } };
}

// exitCode stays -1 unless runTool reaches the point of reading the finished process's code.
struct ToolRun
{
    int exitCode = -1;
    juce::String output;
};

// Runs a program with a private XDG environment; nothing when it is not installed.
std::optional<ToolRun> runTool (const juce::StringArray& command, const juce::File& data, const juce::File& config)
{
    // Both the tool and env must be on the path; the empty optional lets each caller skip instead
    // of failing on machines without the tool.
    if (findProgramOnPath (command[0]) == juce::File() || findProgramOnPath ("env") == juce::File())
        return std::nullopt;
    // env -u removes the variables that tell tools which desktop session is running, so their
    // results do not depend on the host desktop. The XDG homes point at this test's folders, so
    // the tools read and write only there, while XDG_DATA_DIRS is fixed to the usual system
    // folders.
    juce::StringArray args { "env", "-u", "XDG_CURRENT_DESKTOP", "-u", "DESKTOP_SESSION", "-u", "KDE_FULL_SESSION",
                             "-u", "GNOME_DESKTOP_SESSION_ID", "XDG_DATA_HOME=" + data.getFullPathName(),
                             "XDG_DATA_DIRS=/usr/local/share:/usr/share", "XDG_CONFIG_HOME=" + config.getFullPathName() };
    args.addArray (command);
    juce::ChildProcess process;
    if (! process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return std::nullopt;
    ToolRun run;
    // Standard output and error arrive merged in one string. The wait is capped at 20000 ms before
    // the exit code is taken, so a hung tool cannot stall the test forever.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (20000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

// Every path lives under the per-test temporary folder. data and config are the XDG homes handed
// to runTool, and package and entry are where the publisher is expected to write its two files.
class DesktopAssociationsTest : public ::testing::Test
{
protected:
    juce::File data() const { return temp.child ("data"); }
    juce::File config() const { return temp.child ("config"); }
    juce::File package() const { return data().getChildFile ("mime/packages/halvane.xml"); }
    juce::File entry() const { return data().getChildFile ("applications/halvane.desktop"); }

    hvtest::TempDir temp;
};
} // namespace

// Child index 2 is the third sample type, so this also requires the package to list the types in
// input order. The glob is "*" plus the extension with its case kept.
TEST_F (DesktopAssociationsTest, ThePackageNamesEachTypeWithItsPatternInItsOwnCase)
{
    const auto xml = buildSharedMimeInfo (sampleTypes());
    const auto parsed = juce::parseXML (xml);
    ASSERT_NE (parsed, nullptr);
    EXPECT_TRUE (parsed->hasTagName ("mime-info"));
    EXPECT_EQ (parsed->getNumChildElements(), 3);
    auto* target = parsed->getChildElement (2);
    EXPECT_EQ (target->getStringAttribute ("type"), "application/x-halvane-hvtarget");
    ASSERT_NE (target->getChildByName ("glob"), nullptr);
    EXPECT_EQ (target->getChildByName ("glob")->getStringAttribute ("pattern"), "*.HVTarget");
    EXPECT_EQ (target->getChildByName ("icon")->getStringAttribute ("name"), "halvane-hvtarget");
    EXPECT_EQ (target->getChildElementAllSubText ("comment", {}), "Halvane target");
}

// Only fragments are matched, each bounded by newlines, so the test does not fix the order of the
// entry's other keys; the MimeType list must end with a ';'.
TEST_F (DesktopAssociationsTest, TheDesktopEntryOpensTheFileWithTheEditorAndListsEveryType)
{
    const auto text = buildDesktopEntry ("/opt/halvane/Halvane", sampleTypes());
    EXPECT_TRUE (text.startsWith ("[Desktop Entry]\n"));
    EXPECT_TRUE (text.contains ("\nExec=\"/opt/halvane/Halvane\" %f\n"));
    EXPECT_TRUE (text.contains (
        "\nMimeType=application/x-halvane-sty;application/x-halvane-voi;application/x-halvane-hvtarget;\n"));
}

struct ExecCase
{
    const char* path;
    const char* exec;
};
void PrintTo (const ExecCase& c, std::ostream* os) { *os << c.path; }

// Inherits the fixture so the validator test gets the private data and config folders along with
// the parameter.
class ExecQuotingTest : public DesktopAssociationsTest, public ::testing::WithParamInterface<ExecCase>
{
};

TEST_P (ExecQuotingTest, AwkwardPathsAreQuotedAndEscaped)
{
    EXPECT_EQ (quoteExecArgument (GetParam().path), GetParam().exec);
}

TEST_P (ExecQuotingTest, TheValidatorAcceptsTheEntry)
{
    // Publishing and running the validator happen inside one lambda so the result can be held in a
    // const optional.
    const auto run = [&] {
        publishDesktopAssociations (data(), GetParam().path, sampleTypes(), false);
        return runTool ({ "desktop-file-validate", entry().getFullPathName() }, data(), config());
    }();
    if (! run.has_value())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    EXPECT_EQ (run->exitCode, 0) << run->output;
    // Both a zero exit code and silent output are required, so a warning from the validator fails
    // the test too.
    EXPECT_TRUE (run->output.trim().isEmpty()) << run->output;
}

INSTANTIATE_TEST_SUITE_P (
    Paths, ExecQuotingTest,
    ::testing::Values (ExecCase { "/opt/halvane/Halvane", "\"/opt/halvane/Halvane\"" },
                       ExecCase { "/home/me/My Apps/Halvane", "\"/home/me/My Apps/Halvane\"" },
                       ExecCase { "/srv/$HOME/`x`/Halvane", "\"/srv/\\\\$HOME/\\\\`x\\\\`/Halvane\"" },
                       ExecCase { "/opt/100%/Halvane", "\"/opt/100%%/Halvane\"" },
                       ExecCase { "/opt/a\"b/back\\slash", "\"/opt/a\\\\\"b/back\\\\\\\\slash\"" }));

// Each file's modification time is moved into the past after the first publish, so an unchanged
// time after the second publish proves neither file was rewritten, not merely that the flags say
// so.
TEST_F (DesktopAssociationsTest, FilesAreWrittenOnlyWhenTheirContentChanges)
{
    auto first = publishDesktopAssociations (data(), "/opt/halvane/Halvane", sampleTypes(), false);
    EXPECT_TRUE (first.mimeWritten);
    EXPECT_TRUE (first.entryWritten);
    EXPECT_FALSE (first.failed);
    const juce::Time old (2001, 0, 1, 0, 0);
    package().setLastModificationTime (old);
    entry().setLastModificationTime (old);

    auto again = publishDesktopAssociations (data(), "/opt/halvane/Halvane", sampleTypes(), false);
    EXPECT_FALSE (again.mimeWritten);
    EXPECT_FALSE (again.entryWritten);
    EXPECT_EQ (package().getLastModificationTime(), old);
    EXPECT_EQ (entry().getLastModificationTime(), old);

    // Only the Exec line depends on the program path, so moving the program must rewrite the entry
    // alone.
    auto moved = publishDesktopAssociations (data(), "/usr/local/bin/Halvane", sampleTypes(), false);
    EXPECT_FALSE (moved.mimeWritten) << "the types did not change";
    EXPECT_TRUE (moved.entryWritten);
    EXPECT_TRUE (entry().loadFileAsString().contains ("Exec=\"/usr/local/bin/Halvane\" %f"));
}

// A plain file named applications blocks the entry's folder. The package is still written, which
// shows the two files are handled independently and one failure does not stop the other.
TEST_F (DesktopAssociationsTest, AFileThatCannotBeWrittenIsReported)
{
    ASSERT_TRUE (data().createDirectory());
    ASSERT_TRUE (data().getChildFile ("applications").replaceWithText ("a file in the way"));
    const auto result = publishDesktopAssociations (data(), "/opt/halvane/Halvane", sampleTypes(), false);
    EXPECT_TRUE (result.mimeWritten);
    EXPECT_FALSE (result.entryWritten);
    EXPECT_TRUE (result.failed);
}

namespace
{
// Stand-ins for the pictures: the publisher copies bytes, it does not read them.
struct IconPictures
{
    // Holds the picture bytes that the icon images point into, so it must outlive every type
    // returned by typesWithIcons.
    std::vector<std::string> bytes;

    std::vector<DesktopDocumentType> typesWithIcons (std::vector<DesktopDocumentType> types)
    {
        // Reserving all three pictures per type up front keeps push_back from reallocating, which
        // could move the strings and leave the raw pointers in iconImages dangling.
        bytes.reserve (types.size() * 3);
        for (auto& type : types)
            for (const int size : { 16, 32, 48 })
            {
                bytes.push_back (type.iconName + " at " + std::to_string (size));
                type.iconImages.push_back ({ size, bytes.back().data(), bytes.back().size() });
            }
        return types;
    }
};

// Scans raw bytes, because the cache is binary. std::search returns the end pointer when the text
// is absent; an empty text is found at the start.
bool containsText (const juce::MemoryBlock& data, const std::string& text)
{
    const auto* begin = static_cast<const char*> (data.getData());
    return std::search (begin, begin + data.getSize(), text.begin(), text.end()) != begin + data.getSize();
}
} // namespace

// Three types at three sizes give the nine writes expected first. Each picture must land at
// icons/hicolor/NxN/mimetypes/<iconName>.png and match what desktopIconFile reports.
TEST_F (DesktopAssociationsTest, IconsGoToTheHicolorThemeUnderTheirNamesOnlyWhenTheyChange)
{
    IconPictures pictures;
    auto types = pictures.typesWithIcons (sampleTypes());
    const auto theme = data().getChildFile ("icons/hicolor");

    const auto first = publishDesktopAssociations (data(), "/opt/halvane/Halvane", types, false);
    EXPECT_EQ (first.iconsWritten, 9);
    EXPECT_FALSE (first.failed);
    for (const auto& type : types)
        for (const auto& image : type.iconImages)
        {
            const auto file = theme.getChildFile (juce::String (image.size) + "x" + juce::String (image.size))
                                  .getChildFile ("mimetypes/" + type.iconName + ".png");
            EXPECT_EQ (desktopIconFile (data(), type.iconName, image.size), file);
            EXPECT_EQ (file.loadFileAsString(), juce::String (type.iconName + " at " + std::to_string (image.size)));
        }

    const juce::Time old (2001, 0, 1, 0, 0);
    const auto voi32 = desktopIconFile (data(), "halvane-voi", 32);
    ASSERT_TRUE (voi32.setLastModificationTime (old));
    // The theme folder's time is moved into the past as well, so an unchanged publish must leave
    // the folder alone too.
    ASSERT_TRUE (theme.setLastModificationTime (old));
    EXPECT_EQ (publishDesktopAssociations (data(), "/opt/halvane/Halvane", types, false).iconsWritten, 0);
    EXPECT_EQ (voi32.getLastModificationTime(), old);
    EXPECT_EQ (theme.getLastModificationTime(), old);

    // A changed picture is written again, and the theme folder tells the desktop.
    pictures.bytes[4] = "another picture";
    types[1].iconImages[1] = { 32, pictures.bytes[4].data(), pictures.bytes[4].size() };
    EXPECT_EQ (publishDesktopAssociations (data(), "/opt/halvane/Halvane", types, false).iconsWritten, 1);
    EXPECT_EQ (voi32.loadFileAsString(), "another picture");
    EXPECT_GT (theme.getLastModificationTime(), old);
}

// The first publish with two types must not create a cache. Once the tool has made one, adding the
// third type must write its three icons and refresh that cache so it names the new icon.
TEST_F (DesktopAssociationsTest, AnIconCacheIsRefreshedWhereOneExistsAndNeverCreated)
{
    if (findProgramOnPath ("gtk-update-icon-cache") == juce::File())
        GTEST_SKIP() << "gtk-update-icon-cache is not installed";
    IconPictures pictures;
    auto types = pictures.typesWithIcons (sampleTypes());
    const auto theme = data().getChildFile ("icons/hicolor");
    const auto cache = theme.getChildFile ("icon-theme.cache");

    // A copy of the last type is kept before pop_back so it can be added back after the cache
    // exists.
    const auto last = types.back();
    types.pop_back();
    publishDesktopAssociations (data(), "/opt/halvane/Halvane", types);
    EXPECT_FALSE (cache.exists()) << "a cache nobody else keeps would hide icons added later";

    const auto made = runTool ({ "gtk-update-icon-cache", "--force", "--ignore-theme-index", "--quiet",
                                 theme.getFullPathName() },
                               data(), config());
    ASSERT_TRUE (made.has_value());
    ASSERT_EQ (made->exitCode, 0) << made->output;
    juce::MemoryBlock before;
    ASSERT_TRUE (cache.loadFileAsData (before));
    ASSERT_FALSE (containsText (before, "halvane-hvtarget"));

    types.push_back (last);
    EXPECT_EQ (publishDesktopAssociations (data(), "/opt/halvane/Halvane", types).iconsWritten, 3);
    juce::MemoryBlock after;
    ASSERT_TRUE (cache.loadFileAsData (after));
    EXPECT_TRUE (containsText (after, "halvane-hvtarget")) << "the cache knows the new icon";
}

TEST_F (DesktopAssociationsTest, TheMimeDatabaseAcceptsThePackageAndMatchesTheExtensionInAnyCase)
{
    if (findProgramOnPath ("update-mime-database") == juce::File())
        GTEST_SKIP() << "update-mime-database is not installed";
    // The publisher runs the desktop's tools itself.
    const auto result = publishDesktopAssociations (data(), "/opt/halvane/Halvane", sampleTypes());
    ASSERT_TRUE (result.mimeWritten);
    const auto globs = data().getChildFile ("mime/globs2").loadFileAsString();
    // The package holds "*.HVTarget", but the database lists the pattern in lower case, and GIO
    // below still matches every spelling.
    EXPECT_TRUE (globs.contains ("60:application/x-halvane-hvtarget:*.hvtarget")) << globs;
    EXPECT_TRUE (globs.contains ("60:application/x-halvane-sty:*.sty")) << globs;
    EXPECT_TRUE (data().getChildFile ("mime/mime.cache").existsAsFile());

    // Rerun by hand to see its complaints, if any.
    const auto run = runTool ({ "update-mime-database", data().getChildFile ("mime").getFullPathName() }, data(), config());
    ASSERT_TRUE (run.has_value());
    EXPECT_EQ (run->exitCode, 0) << run->output;
    // The tool's output is scanned for either word in any case, so warnings fail the test just as
    // errors do.
    EXPECT_FALSE (run->output.containsIgnoreCase ("warning") || run->output.containsIgnoreCase ("error")) << run->output;

    // A file manager's view (GIO): binary content, as the editor writes it.
    const auto files = temp.child ("files");
    files.createDirectory();
    const std::pair<const char*, const char*> cases[] = {
        { "song.sty", "application/x-halvane-sty" },          // a style is a MIDI file: not a TeX style
        { "piano.voi", "application/x-halvane-voi" },
        { "Expansion.HVTarget", "application/x-halvane-hvtarget" },
        { "lower.hvtarget", "application/x-halvane-hvtarget" },
        { "UPPER.HVTARGET", "application/x-halvane-hvtarget" },
    };
    for (const auto& [name, type] : cases)
    {
        // Every file gets the same bytes, so any difference in detected type comes from the name
        // alone, including the upper- and lower-case variants of the extension.
        const char midi[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 1, (char) 0xE0 };
        files.getChildFile (name).replaceWithData (midi, sizeof (midi));
        const auto info = runTool ({ "gio", "info", "-a", "standard::content-type", files.getChildFile (name).getFullPathName() },
                                   data(), config());
        // The skip sits inside the loop because gio is only looked for when the first file is
        // queried.
        if (! info.has_value())
            GTEST_SKIP() << "gio is not installed";
        EXPECT_TRUE (info->output.contains ("standard::content-type: " + juce::String (type))) << name << "\n" << info->output;
    }
}

TEST_F (DesktopAssociationsTest, TheDesktopOpensTheTypesWithTheEditor)
{
    if (findProgramOnPath ("update-desktop-database") == juce::File())
        GTEST_SKIP() << "update-desktop-database is not installed";
    publishDesktopAssociations (data(), "/opt/halvane/Halvane", sampleTypes());
    const auto cache = data().getChildFile ("applications/mimeinfo.cache").loadFileAsString();
    EXPECT_TRUE (cache.contains ("application/x-halvane-hvtarget=halvane.desktop;")) << cache;

    // xdg-mime runs with the private XDG homes, so the default it reports comes from the entry
    // just published rather than the host's settings.
    const auto query = runTool ({ "xdg-mime", "query", "default", "application/x-halvane-voi" }, data(), config());
    if (! query.has_value())
        GTEST_SKIP() << "xdg-mime is not installed";
    EXPECT_EQ (query->output.trim(), "halvane.desktop");
}

namespace
{
// Sets or clears one variable for a test and puts the old value back.
class ScopedVariable
{
public:
    // The variable's old value is saved only if it was set. A null value removes the variable
    // instead of setting it empty. The name pointer is kept as is, so it must outlive the object;
    // string literals do here.
    ScopedVariable (const char* variable, const char* value) : name (variable)
    {
        if (const char* old = std::getenv (name))
            saved = old;
        value != nullptr ? ::setenv (name, value, 1) : ::unsetenv (name);
    }
    // Restores the saved value, or removes the variable when none was saved.
    ~ScopedVariable() { saved ? ::setenv (name, saved->c_str(), 1) : ::unsetenv (name); }

private:
    const char* name;
    std::optional<std::string> saved;
};
} // namespace

// Each block ends its ScopedVariable before the next starts, so every case sees only its own
// setting. Only the absolute path is taken; relative, empty and unset all fall back to
// .local/share in the home folder.
TEST (UserDataFolder, FollowsXdgDataHomeOnlyWhenItIsAbsolute)
{
    const auto fallback = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    {
        ScopedVariable v ("XDG_DATA_HOME", "/srv/data");
        EXPECT_EQ (userDataFolder(), juce::File ("/srv/data"));
    }
    {
        ScopedVariable v ("XDG_DATA_HOME", "relative/data");
        EXPECT_EQ (userDataFolder(), fallback);
    }
    {
        ScopedVariable v ("XDG_DATA_HOME", "");
        EXPECT_EQ (userDataFolder(), fallback);
    }
    {
        ScopedVariable v ("XDG_DATA_HOME", nullptr);
        EXPECT_EQ (userDataFolder(), fallback);
    }
}

TEST (FindProgramOnPath, FindsInstalledProgramsOnly)
{
    // Relies on sh being on the path; a missing program gives the default-constructed File.
    EXPECT_NE (findProgramOnPath ("sh"), juce::File());
    EXPECT_EQ (findProgramOnPath ("no-such-program-halvane"), juce::File());
}
