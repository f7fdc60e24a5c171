#pragma once
// The user's system language as an ISO 639 language name ("en", "fr", "zh", ...).
#include <string>

// The language name of a POSIX locale value such as "pt_BR.UTF-8" or "de_DE@euro":
// the text before the first "_", "." or "@". The "C" and "POSIX" locales, and an
// empty or missing value, give "en".
std::string languageNameFromLocale (const char* localeValue);

// The language of the messages locale: LC_ALL, else LC_MESSAGES, else LANG (the
// first that is set and not empty), as languageNameFromLocale.
std::string systemLanguageName();
