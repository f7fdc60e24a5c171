// Registration of the seven document types against a registry store: the
// values and type-key names written, nothing written when nothing changed,
// the user's own choice removed, failures ending one extension silently, and
// the desktop files published from what the registry holds.
#include "app/core/DocumentTypeRegistration.h"
#include "platform/FileRegistry.h"
#include "shared/AppFolders.h"

#include "icons/IconTestSupport.h"
#include "support/TempDir.h"

#include <functional>

#include <gtest/gtest.h>

namespace
{
using Root = Registry::Root;
using Access = Registry::Access;

// Per-user key path; appending an extension to it reaches the user's own choice for that
// extension.
const std::string fileExts = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";
const juce::String editor = "C:\\Program Files\\Halvane\\Halvane.exe";
const juce::String icons = "C:\\Program Files\\Halvane\\HV_icon.exe";

// Counts what goes through the interface and can make single calls fail.
class CountingRegistry : public Registry
{
public:
    // Forwards every call to the wrapped store, which holds the real data. Only the counts, the
    // path log and the failure hooks are added here.
    explicit CountingRegistry (Registry& inner) : inner (inner) {}

    Key openKey (Root root, const std::string& path, Access access) override
    {
        // Each opened key is mapped to its path, so later writes can be logged and made to fail by
        // path. A key of 0 is a failed open and is not recorded.
        const auto key = inner.openKey (root, path, access);
        if (key != 0)
            paths[key] = path;
        return key;
    }
    bool createKey (Root root, const std::string& path) override
    {
        // Counted before the hook, so a create made to fail still counts. A failing hook keeps the
        // call from reaching the store, so nothing is created.
        ++creates;
        return ! (failCreate && failCreate (path)) && inner.createKey (root, path);
    }
    bool readDefaultValue (Key key, char* buffer, std::size_t capacity, std::size_t& size) override
    {
        return inner.readDefaultValue (key, buffer, capacity, size);
    }
    bool writeDefaultValue (Key key, const std::string& text) override
    {
        // The count and the path log come before the hooks, so failed and dropped writes still
        // appear in written.
        ++writes;
        written.push_back (paths[key]);
        // The registrar is told the write failed, and the store is left untouched.
        if (failWrite && failWrite (paths[key]))
            return false;
        if (dropWrite && dropWrite (paths[key]))
            return true; // claims success but keeps nothing
        return inner.writeDefaultValue (key, text);
    }
    void closeKey (Key key) override { inner.closeKey (key); }
    bool deleteTree (Root root, const std::string& path) override
    {
        ++deletes;
        return inner.deleteTree (root, path);
    }
    void notifyAssociationsChanged() override
    {
        ++notifications;
        inner.notifyAssociationsChanged();
    }

    void resetCounts()
    {
        // paths is not cleared, so keys opened before the reset still resolve to their paths.
        creates = writes = deletes = notifications = 0;
        written.clear();
    }

    Registry& inner;
    std::map<Key, std::string> paths;
    int creates = 0, writes = 0, deletes = 0, notifications = 0;
    std::vector<std::string> written;
    // The hooks are empty by default. An empty std::function converts to false in the checks
    // above, so every call then goes through.
    std::function<bool (const std::string&)> failCreate, failWrite, dropWrite;
};

class RegistrationTest : public ::testing::Test
{
protected:
    // The store file lives in the temporary folder, so each test starts from an empty registry.
    juce::File storeFile() const { return temp.child ("Halvane").getChildFile ("registry.xml"); }
    std::optional<std::string> value (const std::string& path) const
    {
        // Gives nullopt when the key or its value is absent; the tests use that to mean "not
        // written".
        return store.getDefaultValue (Root::classesRoot, path);
    }
    void put (Root root, const std::string& path, const std::string& text)
    {
        // Writes straight to the store, bypassing the counting wrapper, so setup writes never show
        // in the counts.
        ASSERT_TRUE (store.createKey (root, path));
        const auto key = store.openKey (root, path, Access::setValue);
        ASSERT_TRUE (store.writeDefaultValue (key, text));
        store.closeKey (key);
    }
    // Registration goes through the counting wrapper so the tests can see each call.
    void registerAll (const juce::String& editorPath = editor) { registerDocumentTypes (counting, editorPath); }

    hvtest::TempDir temp;
    // Members are built in declaration order: the store needs the temporary folder's path, and the
    // wrapper needs the store.
    FileRegistry store { storeFile() };
    CountingRegistry counting { store };
};

struct TypeCase
{
    const char* extension;
    const char* typeKey;
    int iconIndex;
};
// gtest prints a parameter through PrintTo in test names and failure messages, here as its
// extension.
void PrintTo (const TypeCase& c, std::ostream* os) { *os << c.extension; }

class RegisteredTypeTest : public RegistrationTest, public ::testing::WithParamInterface<TypeCase>
{
};
} // namespace

TEST_P (RegisteredTypeTest, FreshSystemGetsTypeKeyIconAndOpenCommand)
{
    const auto c = GetParam();
    registerAll();
    // The type key is the extension without its dot plus "_open"; for example, ".HVTarget" gives
    // "HVTarget_open".
    EXPECT_EQ (value (c.extension), std::optional<std::string> (c.typeKey)) << "extension without its dot, case kept";
    const std::string typeKey (c.typeKey);
    // For ".voi" with index 4, the icon value is the quoted icon program, a comma and 4. The
    // command is the quoted editor followed by a quoted "%1".
    EXPECT_EQ (value (typeKey + "\\DefaultIcon"),
               std::optional<std::string> ("\"" + icons.toStdString() + "\"," + std::to_string (c.iconIndex)));
    EXPECT_EQ (value (typeKey + "\\shell\\open\\command"),
               std::optional<std::string> ("\"" + editor.toStdString() + "\" \"%1\""));
}

// The seven types, each with the icon index it gets.
INSTANTIATE_TEST_SUITE_P (SevenTypes, RegisteredTypeTest,
                          ::testing::Values (TypeCase { ".sty", "sty_open", 5 }, TypeCase { ".kit", "kit_open", 2 },
                                             TypeCase { ".kpt", "kpt_open", 3 }, TypeCase { ".voi", "voi_open", 4 },
                                             TypeCase { ".vpi", "vpi_open", 6 },
                                             TypeCase { ".HVTarget", "HVTarget_open", 1 },
                                             TypeCase { ".arp", "arp_open", 0 }));

TEST_F (RegistrationTest, TypesAreRegisteredInTheirOrderAndTheDesktopIsToldOnceAtTheEnd)
{
    registerAll();
    std::vector<std::string> extensionWrites;
    // Only paths starting with a dot are extension keys, so this keeps the type-name writes in the
    // order they were made.
    for (const auto& path : counting.written)
        if (! path.empty() && path[0] == '.')
            extensionWrites.push_back (path);
    EXPECT_EQ (extensionWrites, (std::vector<std::string> { ".sty", ".kit", ".kpt", ".voi", ".vpi", ".HVTarget", ".arp" }));
    // Seven types times three values each.
    EXPECT_EQ (counting.writes, 21) << "type key name, icon and command for each";
    EXPECT_EQ (counting.notifications, 1);
    // The store counts keys still open, so 0 means every key opened during registration was closed
    // again.
    EXPECT_EQ (store.getNumOpenKeys(), 0) << "every key is closed";
}

TEST_F (RegistrationTest, ASecondRunWithTheSamePathsWritesNothing)
{
    registerAll();
    counting.resetCounts();
    // The store file's time is set far back, so any save during the second run would change it.
    const juce::Time old (2001, 0, 1, 0, 0);
    ASSERT_TRUE (storeFile().setLastModificationTime (old));
    const auto before = storeFile().loadFileAsString();

    registerAll();
    EXPECT_EQ (counting.writes, 0);
    EXPECT_EQ (counting.creates, 0);
    EXPECT_EQ (counting.deletes, 0);
    EXPECT_EQ (storeFile().getLastModificationTime(), old) << "the store is not even saved";
    EXPECT_EQ (storeFile().loadFileAsString(), before);
    // The reset set the count to 0, so this 1 is the second run's single notice.
    EXPECT_EQ (counting.notifications, 1) << "the desktop is told on every run";
}

TEST_F (RegistrationTest, MovingTheEditorRewritesTheIconAndTheCommandOnly)
{
    registerAll();
    counting.resetCounts();
    registerAll ("D:\\Tools\\Halvane.exe");
    // Seven types times the icon and the command. The type names are unchanged, so they are not
    // written.
    EXPECT_EQ (counting.writes, 14);
    EXPECT_EQ (value (".voi"), std::optional<std::string> ("voi_open"));
    // The icon program follows the editor to its new folder, with the ".voi" index 4.
    EXPECT_EQ (value ("voi_open\\DefaultIcon"), std::optional<std::string> ("\"D:\\Tools\\HV_icon.exe\",4"));
    EXPECT_EQ (value ("voi_open\\shell\\open\\command"), std::optional<std::string> ("\"D:\\Tools\\Halvane.exe\" \"%1\""));
}

TEST_F (RegistrationTest, OnlyTheValueThatDiffersIsWritten)
{
    registerAll();
    // put bypasses the counter, so only the second registration's repairs are counted.
    put (Root::classesRoot, "arp_open\\DefaultIcon", "\"elsewhere.exe\",9");
    put (Root::classesRoot, "kit_open\\shell\\open\\command", "notepad.exe %1");
    counting.resetCounts();
    registerAll();
    // The two repaired values appear in registration order, the kit type before the arpeggio type,
    // and nothing else is written.
    EXPECT_EQ (counting.written, (std::vector<std::string> { "kit_open\\shell\\open\\command", "arp_open\\DefaultIcon" }));
    EXPECT_EQ (value ("arp_open\\DefaultIcon"), std::optional<std::string> ("\"" + icons.toStdString() + "\",0"));
}

TEST_F (RegistrationTest, AnExistingTypeKeyKeepsItsNameAndGetsIconAndCommand)
{
    // A type name already on ".voi" is kept, and the icon and command go under that name.
    put (Root::classesRoot, ".voi", "Other.Voice.Document");
    registerAll();
    EXPECT_EQ (value (".voi"), std::optional<std::string> ("Other.Voice.Document"));
    EXPECT_EQ (value ("Other.Voice.Document\\DefaultIcon"),
               std::optional<std::string> ("\"" + icons.toStdString() + "\",4"));
    EXPECT_EQ (value ("Other.Voice.Document\\shell\\open\\command"),
               std::optional<std::string> ("\"" + editor.toStdString() + "\" \"%1\""));
    EXPECT_FALSE (store.keyExists (Root::classesRoot, "voi_open"));
}

TEST_F (RegistrationTest, ExtensionKeysMatchInAnyCaseAndKeepTheirName)
{
    ASSERT_TRUE (store.createKey (Root::classesRoot, ".hvtarget")); // lower case, without a value
    registerAll();
    // The key is found by a case-blind match, and the store keeps it under its original lower-case
    // name.
    EXPECT_EQ (store.getStoredName (Root::classesRoot, ".HVTarget"), ".hvtarget");
    EXPECT_EQ (value (".HVTarget"), std::optional<std::string> ("HVTarget_open")) << "the name comes from the extension given";
}

struct LengthCase
{
    size_t length;
    bool kept;
};
void PrintTo (const LengthCase& c, std::ostream* os) { *os << c.length << " characters"; }

class TypeKeyLengthTest : public RegistrationTest, public ::testing::WithParamInterface<LengthCase>
{
};

TEST_P (TypeKeyLengthTest, ADefaultValueLongerThan255CharactersCountsAsUnreadable)
{
    // A type name of the given length made of 'T' characters.
    const std::string existing (GetParam().length, 'T');
    put (Root::classesRoot, ".voi", existing);
    registerAll();
    // A name of up to 255 characters is used as it stands. From 256 on it counts as unreadable and
    // is replaced by "voi_open".
    const std::string typeKey = GetParam().kept ? existing : "voi_open";
    EXPECT_EQ (value (".voi"), std::optional<std::string> (typeKey));
    EXPECT_EQ (value (typeKey + "\\DefaultIcon"), std::optional<std::string> ("\"" + icons.toStdString() + "\",4"));
}

// The boundary pair 255 and 256, plus a far longer name.
INSTANTIATE_TEST_SUITE_P (Limits, TypeKeyLengthTest,
                          ::testing::Values (LengthCase { 255, true }, LengthCase { 256, false },
                                             LengthCase { 1000, false }));

TEST_F (RegistrationTest, TheUsersOwnChoiceIsRemovedOnEveryRun)
{
    // The user's key for an extension, for example fileExts followed by ".voi".
    const auto choice = [] (const std::string& ext) { return fileExts + ext; };
    // Subkeys under both UserChoice and OpenWithList are set up, and removing the whole extension
    // key removes either.
    put (Root::currentUser, choice (".voi") + "\\UserChoice", "SomeOtherProgram");
    put (Root::currentUser, choice (".HVTarget") + "\\OpenWithList", "a.exe");
    put (Root::currentUser, choice (".txt") + "\\UserChoice", "notepad");
    registerAll();
    EXPECT_FALSE (store.keyExists (Root::currentUser, choice (".voi")));
    EXPECT_FALSE (store.keyExists (Root::currentUser, choice (".HVTarget")));
    EXPECT_TRUE (store.keyExists (Root::currentUser, choice (".txt"))) << "other extensions are not ours";

    put (Root::currentUser, choice (".voi") + "\\UserChoice", "SomeOtherProgram");
    counting.resetCounts();
    registerAll();
    EXPECT_FALSE (store.keyExists (Root::currentUser, choice (".voi")));
    // deletes counts calls, so deleteTree is called only for the one extension whose key exists.
    // Nothing else changed, so nothing is written.
    EXPECT_EQ (counting.deletes, 1);
    EXPECT_EQ (counting.writes, 0);
}

struct IconPathCase
{
    const char* editor;
    const char* icons;
};
void PrintTo (const IconPathCase& c, std::ostream* os) { *os << c.editor; }

class IconProgramPathTest : public ::testing::TestWithParam<IconPathCase>
{
};

TEST_P (IconProgramPathTest, HalvaneExeBecomesTheIconProgramAnyOtherNameStays)
{
    // The match on the file name is exact and case-sensitive, so "halvane.exe" and "Halvane2.exe"
    // stay. With a folder also named Halvane.exe, both parts are replaced.
    EXPECT_EQ (iconProgramPath (GetParam().editor), juce::String (GetParam().icons));
}

INSTANTIATE_TEST_SUITE_P (
    Paths, IconProgramPathTest,
    ::testing::Values (IconPathCase { "C:\\Apps\\Halvane.exe", "C:\\Apps\\HV_icon.exe" },
                       IconPathCase { "C:\\Halvane.exe\\Halvane.exe", "C:\\HV_icon.exe\\HV_icon.exe" },
                       IconPathCase { "C:\\Apps\\halvane.exe", "C:\\Apps\\halvane.exe" },
                       IconPathCase { "C:\\Apps\\Halvane2.exe", "C:\\Apps\\Halvane2.exe" },
                       // The editor's file here: the icons come from the editor's own path.
                       IconPathCase { "/opt/halvane/Halvane", "/opt/halvane/Halvane" }));

TEST_F (RegistrationTest, WithoutTheOpenCommandFlagNoCommandIsWritten)
{
    DocumentTypeRegistrar registrar (counting);
    // The last argument, false, leaves out the open command; index 4 still gives a DefaultIcon
    // value.
    registrar.registerFileType (".voi", editor, icons, 4, false);
    EXPECT_EQ (value (".voi"), std::optional<std::string> ("voi_open"));
    EXPECT_TRUE (value ("voi_open\\DefaultIcon").has_value());
    EXPECT_FALSE (store.keyExists (Root::classesRoot, "voi_open\\shell"));
    // typeKeySuffix is a field on the registrar, read here after the call.
    EXPECT_EQ (registrar.typeKeySuffix, "_open");
}

TEST_F (RegistrationTest, AnExtensionKeyThatCannotBeCreatedEndsThatExtensionOnly)
{
    // Only the ".kit" extension key fails to be created.
    counting.failCreate = [] (const std::string& path) { return path == ".kit"; };
    registerAll();
    EXPECT_FALSE (store.keyExists (Root::classesRoot, ".kit"));
    // Without its extension key, nothing of the kit type is written, not even its type key.
    EXPECT_FALSE (store.keyExists (Root::classesRoot, "kit_open"));
    // Registration goes on with the next extension, and no key stays open.
    EXPECT_EQ (value (".kpt"), std::optional<std::string> ("kpt_open")) << "the next extension goes on";
    EXPECT_EQ (store.getNumOpenKeys(), 0);
}

TEST_F (RegistrationTest, AnIconKeyThatCannotBeCreatedSkipsOnlyTheIcon)
{
    // Only the sty type's icon key fails.
    counting.failCreate = [] (const std::string& path) { return path == "sty_open\\DefaultIcon"; };
    registerAll();
    EXPECT_FALSE (store.keyExists (Root::classesRoot, "sty_open\\DefaultIcon"));
    // The command of the same type is still written.
    EXPECT_TRUE (value ("sty_open\\shell\\open\\command").has_value());
}

TEST_F (RegistrationTest, AFailedTypeNameWriteStopsThatExtension)
{
    // Writing the type name into ".arp" reports failure.
    counting.failWrite = [] (const std::string& path) { return path == ".arp"; };
    registerAll();
    EXPECT_FALSE (value (".arp").has_value());
    // The type key is not created after the name write fails, and no key stays open.
    EXPECT_FALSE (store.keyExists (Root::classesRoot, "arp_open"));
    EXPECT_EQ (store.getNumOpenKeys(), 0);
}

TEST_F (RegistrationTest, ATypeNameThatCannotBeReadBackNeverBorrowsThePreviousTypesKey)
{
    // The write claims success but the value is not there to read.
    counting.dropWrite = [] (const std::string& path) { return path == ".kpt"; };
    // With nothing to read back for ".kpt", the test checks that its index-3 icon does not land
    // under "kit_open": the kit icon keeps index 2, and no "kpt_open" is made.
    registerAll();
    EXPECT_FALSE (value (".kpt").has_value());
    EXPECT_EQ (value ("kit_open\\DefaultIcon"), std::optional<std::string> ("\"" + icons.toStdString() + "\",2"))
        << "the icon of the type before is not overwritten with index 3";
    EXPECT_FALSE (store.keyExists (Root::classesRoot, "kpt_open"));
}

TEST_F (RegistrationTest, AnEmptyTypeNameRegistersNothingUnderIt)
{
    // An existing empty default value counts as a type name that is present but empty.
    put (Root::classesRoot, ".vpi", "");
    registerAll();
    EXPECT_EQ (value (".vpi"), std::optional<std::string> (""));
    // Nothing is made under the empty name, which would have put "DefaultIcon" at the root. The
    // next extension still registers.
    EXPECT_FALSE (store.keyExists (Root::classesRoot, "DefaultIcon"));
    EXPECT_EQ (value (".arp"), std::optional<std::string> ("arp_open"));
    EXPECT_EQ (store.getNumOpenKeys(), 0);
}

// --- The desktop side ---------------------------------------------------------------

TEST_F (RegistrationTest, TheDesktopGetsEveryTypeOpenedByTheEditor)
{
    // An existing type name that the desktop list is expected to follow.
    put (Root::classesRoot, ".voi", "Other.Voice.Document");
    // Goes straight to the store, since this test checks no counts.
    registerDocumentTypes (store, "/opt/halvane/Halvane");
    // The arpeggio type's command now names another program.
    put (Root::classesRoot, "arp_open\\shell\\open\\command", "\"/usr/bin/other\" \"%1\"");

    // Only types whose open command is the editor are read, and ".voi" is included under its other
    // type key.
    const auto registered = readRegisteredDesktopTypes (store);
    EXPECT_EQ (registered.editorPath, "/opt/halvane/Halvane");
    std::vector<std::string> extensions, mimeTypes;
    for (const auto& type : registered.types)
    {
        extensions.push_back (type.extension);
        mimeTypes.push_back (type.mimeType);
    }
    EXPECT_EQ (extensions, (std::vector<std::string> { ".sty", ".kit", ".kpt", ".voi", ".vpi", ".HVTarget" }))
        << "the arpeggio type now opens in another program";
    // The MIME type is "application/x-halvane-" plus the extension without its dot, lower-cased.
    // Index 5 is ".HVTarget".
    EXPECT_EQ (mimeTypes[5], "application/x-halvane-hvtarget");
    // Index 3 is ".voi", whose icon name is "halvane-" plus the extension.
    EXPECT_EQ (registered.types[3].iconName, "halvane-voi");
}

TEST_F (RegistrationTest, ThePlainStartPublishesTheTypesOnceAndThenLeavesTheFilesAlone)
{
    const auto data = temp.child ("data");
    // A user registry whose store is the test's file and whose desktop files go under data.
    const auto registry = openUserRegistry (storeFile(), data);
    registerDocumentTypes (*registry, "/opt/halvane/Halvane");

    const auto package = data.getChildFile ("mime/packages/halvane.xml");
    const auto entry = data.getChildFile ("applications/halvane.desktop");
    ASSERT_TRUE (package.existsAsFile());
    ASSERT_TRUE (entry.existsAsFile());
    EXPECT_TRUE (package.loadFileAsString().contains ("pattern=\"*.HVTarget\""));
    EXPECT_TRUE (entry.loadFileAsString().contains ("Exec=\"/opt/halvane/Halvane\" %f"));
    EXPECT_TRUE (entry.loadFileAsString().contains ("application/x-halvane-arp;"));

    // Each type's icon, under the name the package gives it, holds the images of its icon group.
    const auto mime = juce::parseXML (package);
    ASSERT_NE (mime, nullptr);
    for (const auto& type : documentTypes())
    {
        // extension + 1 skips the dot; for example, ".HVTarget" gives
        // "application/x-halvane-hvtarget".
        const auto mimeType = "application/x-halvane-" + juce::String (type.extension + 1).toLowerCase();
        const auto* element = mime->getChildByAttribute ("type", mimeType);
        ASSERT_NE (element, nullptr) << mimeType;
        ASSERT_NE (element->getChildByName ("icon"), nullptr);
        const auto iconName = element->getChildByName ("icon")->getStringAttribute ("name").toStdString();
        const auto images = documentIconImages (type.iconIndex);
        ASSERT_EQ (images.size(), 3u);
        for (const auto& image : images)
        {
            juce::MemoryBlock written;
            // Each image lands at the file desktopIconFile names for the icon name and image size,
            // and holds the PNG bytes unchanged.
            ASSERT_TRUE (desktopIconFile (data, iconName, image.size).loadFileAsData (written)) << iconName;
            EXPECT_EQ (written, juce::MemoryBlock (image.png, image.pngSize)) << iconName << " at " << image.size;
        }
    }
    const auto icons = data.getChildFile ("icons").findChildFiles (juce::File::findFiles, true, "*.png");
    // Seven types times three sizes.
    EXPECT_EQ (icons.size(), 21);

    // Every published file gets an old time, so a rewrite of any of them on the second start would
    // show.
    const juce::Time old (2001, 0, 1, 0, 0);
    package.setLastModificationTime (old);
    entry.setLastModificationTime (old);
    for (const auto& icon : icons)
        icon.setLastModificationTime (old);
    // A fresh registry on the same store and folder, as on the next start, with every type already
    // registered.
    const auto again = openUserRegistry (storeFile(), data);
    registerDocumentTypes (*again, "/opt/halvane/Halvane");
    EXPECT_EQ (package.getLastModificationTime(), old);
    EXPECT_EQ (entry.getLastModificationTime(), old);
    for (const auto& icon : icons)
        EXPECT_EQ (icon.getLastModificationTime(), old) << icon.getFullPathName();
}

TEST (DocumentIconImages, EachIndexGivesTheThreeImagesOfItsGroup)
{
    // Seven icon groups, indexes 0 to 6.
    for (int index = 0; index < 7; ++index)
    {
        const auto images = documentIconImages (index);
        ASSERT_EQ (images.size(), 3u) << index;
        for (size_t k = 0; k < 3; ++k)
        {
            // iconSizes gives the three sizes in the order the images come.
            const int size = icontest::iconSizes[k];
            EXPECT_EQ (images[k].size, size);
            // The pictures the build rendered for that group.
            juce::MemoryBlock rendered;
            ASSERT_TRUE (icontest::picturesFolder()
                             .getChildFile ("images/icon" + juce::String (index) + "_" + juce::String (size) + ".png")
                             .loadFileAsData (rendered));
            // The embedded bytes equal the rendered files byte for byte.
            EXPECT_EQ (juce::MemoryBlock (images[k].png, images[k].pngSize), rendered) << index << " at " << size;
            const auto header = icontest::readPngHeader (images[k].png, images[k].pngSize);
            ASSERT_TRUE (header.has_value());
            EXPECT_EQ (header->width, (uint32_t) size);
            // Colour type 6 in a PNG header means truecolour with alpha.
            EXPECT_EQ (header->colourType, 6);
        }
    }
    // Indexes outside 0 to 6 give no images.
    EXPECT_TRUE (documentIconImages (7).empty());
    EXPECT_TRUE (documentIconImages (-1).empty());
}

TEST (UserRegistry, LivesInTheApplicationFolder)
{
    // The store file of the user's registry, beside the other settings.
    const auto expected = juce::File (AppFolders::get().ApplicationFolder).getChildFile ("registry.xml");
    // Without arguments, the registry's store file is placed in the application folder.
    auto registry = openUserRegistry();
    // The cast gives null, and the assertion stops the test, if the registry is not file-backed.
    auto* store = dynamic_cast<FileRegistry*> (registry.get());
    ASSERT_NE (store, nullptr);
    EXPECT_EQ (store->getStoreFile(), expected);
}
