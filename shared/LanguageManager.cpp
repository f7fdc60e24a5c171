/*
 * Loads one of eight embedded property-list string tables into a key-to-text map, and passes
 * selected texts on to the framework's localised-string mappings. getInstance creates the
 * process's manager on first use. setLanguage loads a table and, for that manager only, rebuilds
 * the framework mappings; destroyInstance deletes the manager and clears the mappings. The
 * constructor takes the table from the first character of the language file, else from the system
 * language code, else English; saveLanguage writes the index back as that first byte. readTable
 * lists every key/text pair, and tableMap keeps the first text of each key.
 */
#include "shared/LanguageManager.h"

#include "HalvaneResources.h"
#include "platform/SystemLanguage.h"
#include "shared/AppFolders.h"
#include "shared/FrameworkTexts.h"

#include <tinyxml2.h>

namespace
{
// The process's manager; null before getInstance and after destroyInstance.
LanguageManager* instance = nullptr;

// One table: its semicolon-separated system language codes, the key of its display name, and the
// name of its embedded resource.
struct Language
{
    const char* systemCodes;
    const char* nameKey;
    const char* resource;
};

// Index order 1 to 8.
const Language languages[LanguageManager::languageCount] = {
    { "en", "Language_Mode_En", "strings_en_plist" },
    { "zh;chi;zho", "Language_Mode_Cn", "strings_cn_plist" },
    { "pt;pt-BR;pt-PT", "Language_Mode_Por", "strings_por_plist" },
    { "es;es-ES", "Language_Mode_Esp", "strings_spa_plist" },
    { "it;itr", "Language_Mode_It", "strings_it_plist" },
    { "nl", "Language_Mode_Dut", "strings_nl_plist" },
    { "de;deu", "Language_Mode_Ger", "strings_de_plist" },
    { "fr", "Language_Mode_Fr", "strings_fr_plist" },
};

// An element's text: its first child when that is text, else empty.
std::string textOf (const tinyxml2::XMLElement& element)
{
    const auto* first = element.FirstChild();
    if (first != nullptr && first->ToText() != nullptr)
        return first->Value();
    return {};
}

// Runs on each language change of the process manager and replaces the framework's mappings as a
// whole.
void installFrameworkTexts (const LanguageManager& manager)
{
    // The framework reads its mappings from text lines of quoted pairs.
    const auto quoted = [] (const juce::String& text) {
        // Example: a text She said "hi" becomes "She said \"hi\"", and a line feed becomes
        // backslash-n, so each pair stays on one line.
        return "\"" + text.replace ("\"", "\\\"").replace ("\n", "\\n") + "\"";
    };
    juce::String lines;
    for (const auto& [english, key] : frameworkTexts())
        lines << quoted (english) << " = " << quoted (manager.translate (key)) << "\n";
    // The false argument keeps key matching case-sensitive.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (lines, false));
}
} // namespace

const std::vector<FrameworkText>& frameworkTexts()
{
    static const std::vector<FrameworkText> list {
        { "Save", "File_Chooser_Save" },
        { "Open", "File_Chooser_Open" },
        { "Cancel", "Cancel" },
        { "file:", "File_Chooser_File" },
        { "Go up to parent directory", "File_Chooser_Parent_Folder" },
        { "Home folder", "File_Chooser_Home_Folder" },
        { "Desktop", "File_Chooser_Desktop" },
        { "New Folder", "File_Chooser_New_Folder" },
        { "Please enter the name for the folder", "File_Chooser_New_Folder_Prompt" },
        { "Create Folder", "File_Chooser_Create_Folder" },
        { "Couldn't create the folder!", "File_Chooser_Folder_Not_Created" },
        { "File already exists", "File_Chooser_File_Exists" },
        { "There's already a file called: FLNM", "File_Chooser_File_Exists_Message" },
        { "Are you sure you want to overwrite it?", "File_Chooser_Overwrite_Question" },
        { "Overwrite", "File_Chooser_Overwrite" },
    };
    return list;
}

LanguageManager* LanguageManager::getInstance()
{
    if (instance == nullptr)
    {
        instance = new LanguageManager (juce::File (AppFolders::get().LanguageFile), systemLanguageName());
        // The constructor's setLanguage ran while instance was still null, so it skipped the
        // install; the install is done here once instance is set.
        installFrameworkTexts (*instance);
    }
    return instance;
}

void LanguageManager::destroyInstance()
{
    delete instance;
    instance = nullptr;
    // With no mappings, the framework goes back to showing its built-in English texts.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}

LanguageManager::LanguageManager (const juce::File& file, const std::string& systemLanguage) : languageFile (file)
{
    if (languageFile.existsAsFile())
    {
        const auto lines = juce::StringArray::fromLines (languageFile.loadFileAsString());
        // The first character's code is the index itself, not a digit. A file whose first byte is
        // 3 picks Portuguese; a file starting with the digit '3' (code 51) is out of range and
        // falls through to the system language.
        const int chosen = lines.isEmpty() || lines[0].isEmpty() ? 0 : (int) lines[0][0];
        if (chosen >= 1 && chosen <= languageCount)
        {
            setLanguage (chosen);
            return;
        }
    }
    else if (! languageFile.exists())
    {
        languageFile.create(); // with its folder; a failure only means no choice is kept
    }

    const int matched = languageForSystemName (systemLanguage);
    // English (1) when the system code matches no table.
    setLanguage (matched != 0 ? matched : 1);
}

juce::String LanguageManager::translate (const std::string& key) const
{
    return juce::String::fromUTF8 (lookup (key).c_str());
}

std::string LanguageManager::lookup (const std::string& key) const
{
    const auto found = texts.find (key);
    if (found == texts.end())
        return "unknown";

    std::string text;
    text.reserve (found->second.size());
    const auto& stored = found->second;
    for (size_t i = 0; i < stored.size(); ++i)
    {
        // Only a backslash followed by n is converted; any other escape, or a lone trailing
        // backslash, is copied unchanged. Example: stored a\nb gives a, a line feed, then b.
        if (stored[i] == '\\' && i + 1 < stored.size() && stored[i + 1] == 'n')
        {
            text += '\n';
            ++i;
        }
        else
        {
            text += stored[i];
        }
    }
    return text;
}

void LanguageManager::setLanguage (int index)
{
    if (index == 0 || index == currentIndex)
        return;

    // The map is cleared and the index set before the resource is fetched. When the resource is
    // missing, the manager keeps the new index with an empty map, and every lookup gives
    // "unknown".
    texts.clear();
    currentIndex = index;

    // An index above 8 or below 0 loads the English table, while currentIndex keeps the value
    // given.
    const char* resource = tableResourceName (index >= 1 && index <= languageCount ? index : 1);
    int size = 0;
    const char* data = HalvaneResources::getNamedResource (resource, size);
    if (data == nullptr)
    {
        juce::Logger::outputDebugString (juce::String ("missing language table ") + resource);
        return;
    }
    texts = tableMap (data, (size_t) size);
    // Only the process's manager speaks for the framework, not one made for a test.
    if (this == instance)
        installFrameworkTexts (*this);
}

void LanguageManager::saveLanguage()
{
    // In place, without truncating: only the first byte is ours.
    juce::FileOutputStream out (languageFile, 16384);
    if (! out.openedOk())
        return;
    out.setPosition (0);
    // The index is written as a raw byte, the form the constructor reads back as the first
    // character.
    out.writeByte ((char) currentIndex);
}

const char* LanguageManager::nameKey (int index)
{
    return index >= 1 && index <= languageCount ? languages[index - 1].nameKey : nullptr;
}

const char* LanguageManager::tableResourceName (int index)
{
    return index >= 1 && index <= languageCount ? languages[index - 1].resource : nullptr;
}

int LanguageManager::languageForSystemName (const std::string& name)
{
    // Whole codes only: a substring test would let "hi" pick Chinese and "tr" Italian.
    for (int i = 0; i < languageCount; ++i)
    {
        // Example: name "pt-BR" first checks "pt", then matches "pt-BR" in the third entry and
        // returns 3; "pt-AO" matches no code and gives 0.
        std::string_view codes (languages[i].systemCodes);
        while (! codes.empty())
        {
            const auto end = codes.find (';');
            if (codes.substr (0, end) == name)
                return i + 1;
            codes = end == std::string_view::npos ? std::string_view() : codes.substr (end + 1);
        }
    }
    return 0;
}

bool LanguageManager::readTable (const char* data, size_t size, TableEntries& entries)
{
    entries.clear();
    // Whitespace is kept, so texts keep their leading, trailing and repeated spaces exactly as
    // stored.
    tinyxml2::XMLDocument document (true, tinyxml2::PRESERVE_WHITESPACE);
    const auto error = document.Parse (data, size);
    if (error != tinyxml2::XML_SUCCESS)
    {
        juce::Logger::outputDebugString (juce::String::formatted ("xml error %d", (int) error));
        return false;
    }

    // The current key carries over from one dict to the next.
    std::string key;
    for (const auto* plist = document.FirstChildElement ("plist"); plist != nullptr;
         plist = plist->NextSiblingElement ("plist"))
        for (const auto* dict = plist->FirstChildElement ("dict"); dict != nullptr;
             dict = dict->NextSiblingElement ("dict"))
            for (const auto* item = dict->FirstChildElement(); item != nullptr; item = item->NextSiblingElement())
            {
                const std::string_view name (item->Name());
                // Only key and string elements count; other value types in a dict are skipped. A
                // string that follows another string with no new key is paired with the same key
                // again.
                if (name == "key")
                    key = textOf (*item);
                else if (name == "string")
                    entries.emplace_back (key, textOf (*item));
            }
    return true;
}

std::map<std::string, std::string> LanguageManager::tableMap (const char* data, size_t size)
{
    TableEntries entries;
    std::map<std::string, std::string> map;
    if (readTable (data, size, entries))
        for (auto& [key, text] : entries)
            map.emplace (std::move (key), std::move (text)); // the first text of a key wins
    return map;
}
