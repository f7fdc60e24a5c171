/*
 * Reduces the environment's messages locale to its language part, falling back to "en".
 */
#include "platform/SystemLanguage.h"

#include <cstdlib>
#include <cstring>

std::string languageNameFromLocale (const char* localeValue)
{
    if (localeValue == nullptr)
        return "en";

    const std::string value (localeValue);
    // For "fr@euro" the '@' at index 2 keeps "fr"; with no separator, npos keeps the whole value.
    auto name = value.substr (0, value.find_first_of ("_.@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return "en";
    return name;
}

std::string systemLanguageName()
{
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        const char* value = std::getenv (variable);
        if (value != nullptr && *value != 0)
            return languageNameFromLocale (value);
    }
    return "en";
}
