#pragma once

#include <QString>
#include <QUrl>

namespace vorbix {

class Client;

// The wording of the author credit: the main window's Label8 and the about window.
inline const QString AuthorCredit = QStringLiteral("Vorbix \u00a9 Tarnhold dev team");

// A site address: a configured base followed by a fixed path. Empty unless it is
// a well-formed http or https address, so nothing else ever reaches a browser.
QUrl siteAddress(const QString &base, const QString &path = {});

// Opens a site address in the default browser; anything but http(s) is dropped.
void openInBrowser(Client &client, const QString &base, const QString &path = {});

// The community windows, as the main window's openers and the about window's links
// reach them. The modal ones return when the window has closed.
void showSettings(Client &client);
void showAbout(Client &client);
void showBugReport(Client &client);
void openSpeedTest(Client &client);
void openChat(Client &client);

// The main window's openers and links, each with its cue, and the tray's About.
void connectCommunityOpeners(Client &client);

} // namespace vorbix
