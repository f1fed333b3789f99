/*
 * Ties the main window's pictures and labels to what they open: site pages in the browser, or the
 * client's own windows. A table pairs each control's name with a cue and a function;
 * connectCommunityOpeners walks it once, and a later click runs the cue, then the function.
 * Browser addresses pass through siteAddress first, while the window functions look up their
 * window at the click.
 */
#include "client/windows/community_links.h"

#include "client/client_app.h"
#include "client/web/web_view.h"
#include "client/windows/about_window.h"
#include "client/windows/bug_report_window.h"
#include "client/windows/chat_window.h"
#include "client/windows/control_click.h"
#include "client/windows/main_window.h"
#include "client/windows/settings_window.h"
#include "client/windows/speed_test_window.h"
#include "common/launcher.h"

#include <QAction>
#include <QDialog>

namespace vorbix {

namespace {

enum class Cue { Press, None };

struct Opener {
    const char *control;
    Cue cue;
    void (*action)(Client &);
};

void openSite(Client &client) {
    openInBrowser(client, client.site().siteBase);
}
void openBanList(Client &client) {
    openInBrowser(client, client.site().siteBase, QStringLiteral("/amxbans/ban_list.php"));
}
void openForum(Client &client) {
    openInBrowser(client, client.site().forumBase);
}

// Both pictures of a pair run one action; the plain banlist and forum pictures
// run it without the cue, their highlighted twins with it.
constexpr Opener Openers[] = {
    {"Image1", Cue::Press, openSite},        {"Image13", Cue::Press, showSettings},
    {"Image21", Cue::Press, showSettings},   {"Image112", Cue::Press, openSpeedTest},
    {"Image113", Cue::Press, openSpeedTest}, {"Image125", Cue::Press, showAbout},
    {"Image126", Cue::Press, showAbout},     {"Image127", Cue::Press, showBugReport},
    {"Image128", Cue::Press, showBugReport}, {"Image133", Cue::Press, openChat},
    {"Image117", Cue::Press, openChat},      {"Image20", Cue::None, openBanList},
    {"Image19", Cue::Press, openBanList},    {"Image27", Cue::None, openForum},
    {"Image28", Cue::Press, openForum},      {"Label8", Cue::Press, showAbout},
};

} // namespace

// Strict parsing rejects a malformed address instead of repairing it. Base and path are joined as
// plain text, so a base ending in a slash gives a double slash before the path. A base without a
// scheme, or with one such as ftp, yields an empty QUrl.
QUrl siteAddress(const QString &base, const QString &path) {
    const QUrl url(base + path, QUrl::StrictMode);
    const bool web =
        url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    return url.isValid() && web && !url.host().isEmpty() ? url : QUrl();
}

void openInBrowser(Client &client, const QString &base, const QString &path) {
    const QUrl url = siteAddress(base, path);
    if (!url.isEmpty())
        client.services().browser.open(url);
}

void showSettings(Client &client) {
    client.windows().settings->exec();
}

void showAbout(Client &client) {
    client.windows().about->exec();
}

void showBugReport(Client &client) {
    client.windows().bugReport->exec();
}

void openSpeedTest(Client &client) {
    TForm9 *window = client.windows().speedTest;
    // exec() returns only when the window has closed, so the page must be asked for before it;
    // each opening loads it anew.
    window->WebBrowser1->Navigate(
        QUrl(client.site().siteBase + QStringLiteral("/serverstatus/speedtest/")));
    window->exec();
}

void openChat(Client &client) {
    client.windows().chat->open();
}

void connectCommunityOpeners(Client &client) {
    TForm1 *main = client.windows().main;
    for (const Opener &opener : Openers) {
        QObject *control = main->control<QObject>(QString::fromLatin1(opener.control));
        // With main as context the connection ends when main is destroyed; client is held by
        // reference and must outlive it.
        onClick(control, main, [&client, main, opener] {
            // The cue comes first because a modal action such as showSettings returns only after
            // its window has closed.
            if (opener.cue == Cue::Press)
                main->pressCue();
            opener.action(client);
        });
    }
    QObject::connect(main->About1, &QAction::triggered, main, [&client] { showAbout(client); });
}

} // namespace vorbix
