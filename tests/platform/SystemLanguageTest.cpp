/*
 * Checks how a locale string becomes a language code. languageNameFromLocale keeps the part before
 * any territory, charset or modifier, and maps C, POSIX, empty and null to "en".
 * systemLanguageName takes the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
 * LocaleEnvironment sets those three for one block and restores them when it ends.
 */
#include "platform/SystemLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

struct LocaleCase
{
    const char* value;
    const char* language;
};
// Lets the framework name each case by its locale. A null value is printed as text because
// streaming a null char pointer is undefined.
void PrintTo (const LocaleCase& c, std::ostream* os) { *os << (c.value != nullptr ? c.value : "(unset)"); }

class LanguageNameFromLocaleTest : public ::testing::TestWithParam<LocaleCase>
{
};

TEST_P (LanguageNameFromLocaleTest, IsoCodeBeforeTerritoryAndCharset)
{
    EXPECT_EQ (languageNameFromLocale (GetParam().value), GetParam().language);
}

// "ast" shows that the code is taken up to the separator rather than cut at two letters.
INSTANTIATE_TEST_SUITE_P (Cases, LanguageNameFromLocaleTest,
                          ::testing::Values (LocaleCase { "pt_BR.UTF-8", "pt" }, LocaleCase { "de_DE@euro", "de" },
                                             LocaleCase { "zh_CN.GB18030", "zh" }, LocaleCase { "fr", "fr" },
                                             LocaleCase { "fr.UTF-8", "fr" }, LocaleCase { "ast_ES", "ast" },
                                             LocaleCase { "C", "en" }, LocaleCase { "C.UTF-8", "en" },
                                             LocaleCase { "POSIX", "en" }, LocaleCase { "", "en" },
                                             LocaleCase { nullptr, "en" }));

namespace
{
// Sets the three locale variables for one test and puts the old values back.
class LocaleEnvironment
{
public:
    LocaleEnvironment (const char* all, const char* messages, const char* lang)
    {
        set ("LC_ALL", all);
        set ("LC_MESSAGES", messages);
        set ("LANG", lang);
    }
    ~LocaleEnvironment()
    {
        // Each variable was saved once, before its first change, so restoring in any order brings
        // back the values from before the block.
        for (auto& [name, value] : saved)
            value ? setenv (name, value->c_str(), 1) : unsetenv (name);
    }

private:
    void set (const char* name, const char* value)
    {
        // getenv's pointer can be invalidated by the setenv that follows, so the old value is
        // copied into a string at once.
        const char* old = std::getenv (name);
        saved.emplace_back (name, old != nullptr ? std::optional<std::string> (old) : std::nullopt);
        value != nullptr ? setenv (name, value, 1) : unsetenv (name);
    }
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};
} // namespace

TEST (SystemLanguageName, FirstSetVariableWins)
{
    {
        LocaleEnvironment env ("it_IT.UTF-8", "de_DE", "fr_FR");
        EXPECT_EQ (systemLanguageName(), "it");
    }
    {
        LocaleEnvironment env ("", "de_DE", "fr_FR"); // empty counts as unset
        EXPECT_EQ (systemLanguageName(), "de");
    }
    {
        LocaleEnvironment env (nullptr, nullptr, "nl_NL.UTF-8");
        EXPECT_EQ (systemLanguageName(), "nl");
    }
    {
        LocaleEnvironment env (nullptr, nullptr, nullptr);
        EXPECT_EQ (systemLanguageName(), "en");
    }
    {
        // A set LC_ALL decides even when it is C.UTF-8, which maps to "en", so LANG is never
        // consulted.
        LocaleEnvironment env ("C.UTF-8", nullptr, "fr_FR");
        EXPECT_EQ (systemLanguageName(), "en");
    }
}
