/*
 * Switches the interface between Czech and English and remembers the choice in lng.dat. No
 * variable holds the active language: it is read back from the visibility of Label1 in the main
 * window, so applying the texts is also what changes the state. At start-up the stored code is
 * read, the English set is applied if needed and the news page is loaded. A flag click takes a
 * similar path but also writes the code. Both work on controls of existing windows, so the windows
 * have to be created first.
 */
#include "client/settings/language.h"

#include "client/client_app.h"
#include "client/startup/startup_steps.h"
#include "client/status/live_status.h"
#include "client/web/web_view.h"
#include "client/windows/control_click.h"
#include "client/windows/ini_error_box.h"
#include "client/windows/main_window.h"
#include "client/windows/settings_window.h"
#include "common/app_folder.h"
#include "common/ini_file.h"

#include <QLabel>
#include <QUrl>

namespace vorbix {

namespace language {

// The comparison is case-sensitive: "EN" gives Czech.
Language fromCode(const QString &code) {
    return code == QLatin1String("en") ? Language::English : Language::Czech;
}

QString code(Language language) {
    return language == Language::English ? QStringLiteral("en") : CzechCode;
}

QString newsPath(Language language) {
    return language == Language::English ? QStringLiteral("/serverstatus/news.php")
                                         : QStringLiteral("/serverstatus/novinky.php");
}

} // namespace language

namespace {

using language::Language;

// The design holds the Czech set, except the clock caption's trailing blank.
constexpr language::Text Texts[] = {
    {"Label19", "Čas:", "Time:"},
    {"Label45", "Novinky:", "News:"},
    {"Label13", "Statistika:", "Statistic:"},
    {"Label50", "Počet přístupů:", "Access counter:"},
    {"Label40", "Stav serveru:", "Server status:"},
};

// Object names count per window: Label2 is the English second line in the main window but the
// Czech heading in the settings window, so the flag in front decides which one is meant.
constexpr language::Shown Pairs[] = {
    {false, "Label3", "Label1"}, // welcome line
    {false, "Label4", "Label2"}, // second line
    {false, "Label5", "Label6"}, // flag frame
    {true, "Label2", "Label4"},  // settings heading
};

QWidget *pairControl(Client &client, const language::Shown &pair, const char *name) {
    const QString objectName = QString::fromLatin1(name);
    if (!pair.settingsWindow)
        return client.windows().main->control<QWidget>(objectName);
    auto *found = client.windows().settings->findChild<QWidget *>(objectName);
    // A miss means that the table and the window's object names disagree.
    Q_ASSERT(found);
    return found;
}

void applyTexts(Client &client, Language to) {
    const bool english = to == Language::English;
    TForm1 *main = client.windows().main;
    for (const language::Text &text : Texts) {
        auto *label = main->control<QLabel>(QString::fromLatin1(text.control));
        label->setText(QString::fromUtf8(english ? text.english : text.czech));
        // Captions size to their text, as the design's auto-sized labels do.
        label->adjustSize();
    }
    // Both halves are set each time, so the call works from either language. Once Label1 is
    // switched here, activeLanguage() gives the new language, which is why languageChanged() comes
    // after the loop.
    for (const language::Shown &pair : Pairs) {
        pairControl(client, pair, pair.czech)->setVisible(!english);
        pairControl(client, pair, pair.english)->setVisible(english);
    }
    main->liveStatus().languageChanged();
}

// newsPath() starts with a slash, so it is joined to siteBase without one.
void showNews(Client &client, Language language) {
    client.windows().main->WebBrowser2->Navigate(
        QUrl(client.site().siteBase + language::newsPath(language)));
}

} // namespace

// isHidden() and not !isVisible(): a control in a window that is not on screen yet is not visible,
// although nobody hid it, and would be taken for Czech.
Language activeLanguage(Client &client) {
    return client.windows().main->control<QWidget>(QStringLiteral("Label1"))->isHidden()
               ? Language::Czech
               : Language::English;
}

Language storedLanguage() {
    return language::fromCode(IniFile(AppFolder::file(language::File))
                                  .read(language::Section, language::Key, language::CzechCode));
}

void applyStartupLanguage(Client &client) {
    const Language stored = storedLanguage();
    // The design already shows Czech, so nothing is applied for it and languageChanged() is not
    // called either.
    if (stored == Language::English)
        applyTexts(client, stored);
    showNews(client, stored);
}

void switchLanguage(Client &client, Language to) {
    // A click on the active language's flag ends here, without a write or a reload of the news
    // page.
    if (activeLanguage(client) == to)
        return;
    applyTexts(client, to);
    try {
        IniFile(AppFolder::file(language::File))
            .write(language::Section, language::Key, language::code(to));
    } catch (const IniWriteError &error) {
        // The captions have changed by now and stay so for this run; only the news page is not
        // loaded. The next start goes by what lng.dat then holds.
        showIniWriteError(client.windows().main, error);
        return;
    }
    showNews(client, to);
}

// A frame belongs to its flag: it shows only around the active language's flag,
// so its click, like that flag's, changes nothing.
void connectLanguageFlags(Client &client) {
    TForm1 *main = client.windows().main;
    const std::pair<const char *, Language> flags[] = {{"Image2", Language::Czech},
                                                       {"Label5", Language::Czech},
                                                       {"Image3", Language::English},
                                                       {"Label6", Language::English}};
    // "to = to" copies the value into the handler, since the array is gone by the time of a click.
    // client is held by reference and must outlive these connections.
    for (const auto &[control, to] : flags)
        onClick(main->control<QObject>(QString::fromLatin1(control)), main,
                [&client, to = to] { switchLanguage(client, to); });
}

} // namespace vorbix
