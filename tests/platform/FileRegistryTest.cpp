// The file-backed registry: key names without regard to case, the read buffer
// limit, access rights, tree deletion, and the store file surviving a reload.
#include "platform/FileRegistry.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace
{
using Root = Registry::Root;
using Access = Registry::Access;

// The store sits in a Halvane folder that does not exist at first, so the tests can check that
// saving creates it.
class FileRegistryTest : public ::testing::Test
{
protected:
    juce::File storeFile() const { return temp.child ("Halvane").getChildFile ("registry.xml"); }

    // Writes a default value through the interface, creating the key.
    static void put (Registry& r, Root root, const std::string& path, const std::string& value)
    {
        ASSERT_TRUE (r.createKey (root, path));
        const auto key = r.openKey (root, path, Access::setValue);
        // A handle of 0 means the open failed.
        ASSERT_NE (key, 0u);
        ASSERT_TRUE (r.writeDefaultValue (key, value));
        r.closeKey (key);
    }

    hvtest::TempDir temp;
};
} // namespace

// Creating a name that already exists in another case succeeds without adding a key, and the
// stored name keeps the case it was first created with.
TEST_F (FileRegistryTest, KeyNamesMatchInAnyCaseAndKeepTheCaseTheyWereCreatedWith)
{
    FileRegistry r (storeFile());
    ASSERT_TRUE (r.createKey (Root::classesRoot, ".HVTarget"));
    EXPECT_TRUE (r.createKey (Root::classesRoot, ".hvtarget")) << "exists already";
    EXPECT_EQ (r.getStoredName (Root::classesRoot, ".hvTARGET"), ".HVTarget");
    const auto key = r.openKey (Root::classesRoot, ".hvtarget", Access::read);
    EXPECT_NE (key, 0u);
    r.closeKey (key);
    EXPECT_FALSE (r.keyExists (Root::currentUser, ".HVTarget")) << "the two roots are apart";
}

// Backslash separates levels. openKey never creates anything, while createKey makes every missing
// key above the target.
TEST_F (FileRegistryTest, CreateMakesTheMissingKeysAboveAndOpenNeedsAnExistingKey)
{
    FileRegistry r (storeFile());
    EXPECT_EQ (r.openKey (Root::classesRoot, "voi_open\\DefaultIcon", Access::read), 0u);
    ASSERT_TRUE (r.createKey (Root::classesRoot, "voi_open\\shell\\open\\command"));
    EXPECT_TRUE (r.keyExists (Root::classesRoot, "voi_open"));
    EXPECT_TRUE (r.keyExists (Root::classesRoot, "voi_open\\shell"));
    EXPECT_FALSE (r.getDefaultValue (Root::classesRoot, "voi_open").has_value()) << "new keys have no value";
}

// An empty segment at the start, end or middle is rejected by create, open and delete alike. No
// store file appears, which shows saving happens only after a change.
TEST_F (FileRegistryTest, PathsWithEmptyNamesAreRejected)
{
    FileRegistry r (storeFile());
    for (const std::string bad : { "", "\\DefaultIcon", "voi_open\\", "voi_open\\\\shell" })
    {
        EXPECT_FALSE (r.createKey (Root::classesRoot, bad)) << bad;
        EXPECT_EQ (r.openKey (Root::classesRoot, bad, Access::read), 0u) << bad;
        EXPECT_FALSE (r.deleteTree (Root::classesRoot, bad)) << bad;
    }
    EXPECT_FALSE (storeFile().exists()) << "nothing was changed, nothing saved";
}

struct ReadCase
{
    size_t valueLength;
    size_t capacity;
    bool fits;
};
void PrintTo (const ReadCase& c, std::ostream* os) { *os << c.valueLength << " bytes into " << c.capacity; }

class FileRegistryReadTest : public FileRegistryTest, public ::testing::WithParamInterface<ReadCase>
{
};

// A value fits only when its length plus one NUL is within the capacity: 255 into 256 fits, 256
// into 256 does not, and 0 into 1 fits as a bare NUL. The '#' fill shows whether the buffer was
// touched.
TEST_P (FileRegistryReadTest, AValueFitsOnlyWithItsTerminatingNul)
{
    const auto c = GetParam();
    FileRegistry r (storeFile());
    const std::string value (c.valueLength, 'x');
    put (r, Root::classesRoot, ".voi", value);

    const auto key = r.openKey (Root::classesRoot, ".voi", Access::read);
    std::vector<char> buffer (c.capacity, '#');
    size_t size = 0;
    EXPECT_EQ (r.readDefaultValue (key, buffer.data(), buffer.size(), size), c.fits);
    EXPECT_EQ (size, c.valueLength + 1) << "the size needed is reported either way";
    if (c.fits)
        EXPECT_EQ (std::string (buffer.data()), value);
    else
        EXPECT_EQ (buffer[0], '#') << "a value that does not fit leaves the buffer alone";
    r.closeKey (key);
}

INSTANTIATE_TEST_SUITE_P (Limits, FileRegistryReadTest,
                          ::testing::Values (ReadCase { 0, 1, true }, ReadCase { 255, 256, true },
                                             ReadCase { 256, 256, false }, ReadCase { 300, 256, false },
                                             ReadCase { 8, 8, false }));

// A key that exists but was never given a default value fails the read, as distinct from holding
// an empty value.
TEST_F (FileRegistryTest, AKeyWithoutADefaultValueCannotBeRead)
{
    FileRegistry r (storeFile());
    ASSERT_TRUE (r.createKey (Root::classesRoot, ".voi"));
    const auto key = r.openKey (Root::classesRoot, ".voi", Access::read);
    char buffer[256];
    size_t size = 0;
    EXPECT_FALSE (r.readDefaultValue (key, buffer, sizeof (buffer), size));
    r.closeKey (key);
}

// A read handle cannot write, a setValue handle cannot read, and only the all handle does both.
// Closing all three brings the open count to zero, after which the old handle value is refused.
TEST_F (FileRegistryTest, AccessRightsDecideWhatAHandleMayDo)
{
    FileRegistry r (storeFile());
    put (r, Root::classesRoot, ".voi", "voi_open");
    char buffer[256];
    size_t size = 0;

    const auto reader = r.openKey (Root::classesRoot, ".voi", Access::read);
    EXPECT_FALSE (r.writeDefaultValue (reader, "other"));
    EXPECT_TRUE (r.readDefaultValue (reader, buffer, sizeof (buffer), size));

    const auto setter = r.openKey (Root::classesRoot, ".voi", Access::setValue);
    EXPECT_FALSE (r.readDefaultValue (setter, buffer, sizeof (buffer), size));

    const auto full = r.openKey (Root::classesRoot, ".voi", Access::all);
    EXPECT_TRUE (r.writeDefaultValue (full, "other"));
    EXPECT_TRUE (r.readDefaultValue (full, buffer, sizeof (buffer), size));
    EXPECT_STREQ (buffer, "other");

    for (auto key : { reader, setter, full })
        r.closeKey (key);
    EXPECT_EQ (r.getNumOpenKeys(), 0);
    EXPECT_FALSE (r.writeDefaultValue (full, "closed")) << "a closed handle does nothing";
}

// Only the named key and everything below it go; the sibling .txt under the same parent stays. A
// handle opened inside the deleted tree becomes stale, yet it is still closed so its slot is
// released.
TEST_F (FileRegistryTest, DeleteTreeRemovesTheKeyWithItsSubkeysAndOpenHandlesGoStale)
{
    FileRegistry r (storeFile());
    const std::string choice = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.voi";
    put (r, Root::currentUser, choice + "\\UserChoice", "Progid");
    put (r, Root::currentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.txt", "keep");
    const auto stale = r.openKey (Root::currentUser, choice + "\\UserChoice", Access::all);

    EXPECT_TRUE (r.deleteTree (Root::currentUser, choice));
    EXPECT_FALSE (r.keyExists (Root::currentUser, choice));
    EXPECT_TRUE (r.keyExists (Root::currentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.txt"));
    EXPECT_FALSE (r.writeDefaultValue (stale, "x"));
    EXPECT_FALSE (r.deleteTree (Root::currentUser, choice)) << "gone already";
    r.closeKey (stale);
}

// The value carries quotes, an ampersand, angle brackets and non-ASCII bytes, which the store must
// save and read back unchanged. The block ends the first registry before the second one reads the
// same file.
TEST_F (FileRegistryTest, EveryChangeIsSavedAndReadBackByTheNextRun)
{
    const std::string awkward = "\"/opt/Ha & lv<an>e/\xe7\xbc\x96\xe8\xbe\x91/Halvane\" \"%1\"";
    {
        FileRegistry r (storeFile());
        put (r, Root::classesRoot, ".HVTarget", "HVTarget_open");
        put (r, Root::classesRoot, "HVTarget_open\\shell\\open\\command", awkward);
        ASSERT_TRUE (r.createKey (Root::classesRoot, "HVTarget_open\\DefaultIcon"));
    }
    ASSERT_TRUE (storeFile().existsAsFile()) << "the folder is created on the first save";
    // Exactly one file in the folder shows that no temporary file is left beside the store after
    // saving.
    EXPECT_EQ (storeFile().getParentDirectory().findChildFiles (juce::File::findFiles, false).size(), 1)
        << "no temporary file is left beside the store";

    FileRegistry again (storeFile());
    EXPECT_EQ (again.getDefaultValue (Root::classesRoot, ".hvtarget"), std::optional<std::string> ("HVTarget_open"));
    EXPECT_EQ (again.getStoredName (Root::classesRoot, ".hvtarget"), ".HVTarget");
    EXPECT_EQ (again.getDefaultValue (Root::classesRoot, "HVTarget_open\\shell\\open\\command"),
               std::optional<std::string> (awkward));
    EXPECT_TRUE (again.keyExists (Root::classesRoot, "HVTarget_open\\DefaultIcon"));
    EXPECT_FALSE (again.getDefaultValue (Root::classesRoot, "HVTarget_open\\DefaultIcon").has_value())
        << "a key without value stays without value";
}

// Text that cannot be parsed, and XML with a different top element, both load as an empty
// registry. The first change then writes a valid store over it, which a fresh instance can read.
TEST_F (FileRegistryTest, AnUnreadableOrForeignStoreIsAnEmptyRegistry)
{
    for (const char* content : { "not xml at all", "<other><root name=\"HKEY_CLASSES_ROOT\"><key name=\".voi\"/></root></other>" })
    {
        storeFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (storeFile().replaceWithText (content));
        FileRegistry r (storeFile());
        EXPECT_FALSE (r.keyExists (Root::classesRoot, ".voi")) << content;
        EXPECT_TRUE (r.createKey (Root::classesRoot, ".arp"));
        EXPECT_TRUE (FileRegistry (storeFile()).keyExists (Root::classesRoot, ".arp")) << "replaced by a valid store";
    }
}

// The store's folder path is taken by a plain file, so the save after createKey fails and
// createKey reports false.
TEST_F (FileRegistryTest, AChangeThatCannotBeSavedIsReportedAsAFailure)
{
    // The store's folder is a plain file: nothing can be written there.
    ASSERT_TRUE (temp.child ("Halvane").replaceWithText ("in the way"));
    FileRegistry r (storeFile());
    EXPECT_FALSE (r.createKey (Root::classesRoot, ".voi"));
}

// The handler is given the registry that raised the notification. A registry built without a
// handler must accept the call and do nothing.
TEST_F (FileRegistryTest, TheChangeNotificationReachesItsHandlerWithTheRegistry)
{
    Registry* told = nullptr;
    FileRegistry r (storeFile(), [&] (Registry& registry) { told = &registry; });
    r.notifyAssociationsChanged();
    EXPECT_EQ (told, &r);
    FileRegistry quiet (storeFile());
    quiet.notifyAssociationsChanged(); // no handler: nothing happens
}
