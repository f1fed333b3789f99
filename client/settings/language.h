#pragma once

#include <QString>

namespace vorbix {

class Client;

namespace language {

enum class Language { Czech, English };

// lng.dat in the app folder: section "LNG", key "type".
inline const QString File = QStringLiteral("lng.dat");
inline const QString Section = QStringLiteral("LNG");
inline const QString Key = QStringLiteral("type");
inline const QString CzechCode = QStringLiteral("cz");

// Only the exact code "en" is English; anything else, or nothing, is Czech.
Language fromCode(const QString &code);
QString code(Language language);
// The news box's page for the language, below SiteBase.
QString newsPath(Language language);

// A caption that changes with the language.
struct Text {
    const char *control; // in the main window
    const char *czech;
    const char *english;
};
// A pair of controls of which the language shows one.
struct Shown {
    bool settingsWindow; // else the main window
    const char *czech;
    const char *english;
};

} // namespace language

// What lng.dat says, read now; Czech unless it says exactly "en".
language::Language storedLanguage();

// The language is the visibility of the main window's English welcome line.
language::Language activeLanguage(Client &client);

// applyStartupLanguage (startup_steps.h) applies the English set over the design
// when lng.dat says so, and loads the news box's page either way; it writes nothing.

// A flag click: from the other language only, every text, lng.dat, the news box.
void switchLanguage(Client &client, language::Language to);

// The two flags and their frames.
void connectLanguageFlags(Client &client);

} // namespace vorbix
