/*
 * Fetches the site's two counter texts and puts each in its label. A fetch downloads a file into
 * the app folder and then shows that file without looking at the download's result, so the file is
 * the only link between the two steps. firstPass also opens the two pages and has to run before
 * refresh, which reloads only the online page.
 */
#include "client/status/counters.h"

#include "client/web/web_view.h"
#include "common/app_folder.h"
#include "common/download.h"

#include <QFile>
#include <QLabel>

namespace vorbix {

namespace {

const QString AccessFile = QStringLiteral("statistic.inf");
const QString OnlineFile = QStringLiteral("online.inf");

// The label takes the file's whole text, line breaks included, as plain text whatever
// label it is; an absent or unreadable file leaves it as it was.
void showCounterFile(const QString &name, QLabel &label) {
    QFile file(AppFolder::file(name));
    if (!file.open(QIODevice::ReadOnly))
        return;
    label.setTextFormat(Qt::PlainText);
    label.setText(QString::fromLocal8Bit(file.readAll()));
    // Only the height follows the new text, so this comes after setText: sizeHint depends on the
    // text just set.
    label.resize(label.width(), label.sizeHint().height());
}

} // namespace

StatisticsCounters::StatisticsCounters(const SiteConfig &site, Views views)
    : site_(site)
    , views_(views) {}

void StatisticsCounters::fetchAccessCounter(DownloadBudget *budget) {
    DownloadToAppFolder(site_.siteBase + "/serverstatus/statistic/pocet.inc", AccessFile, budget);
    showCounterFile(AccessFile, *views_.accessLabel);
}

void StatisticsCounters::fetchOnlineCount(DownloadBudget *budget) {
    DownloadToAppFolder(site_.siteBase + "/serverstatus/statistic/online/online.inc", OnlineFile,
                        budget);
    showCounterFile(OnlineFile, *views_.onlineLabel);
}

void StatisticsCounters::firstPass(DownloadBudget &startup) {
    views_.statistics->Navigate(QUrl(site_.siteBaseBare + "/serverstatus/statistic/"));
    fetchAccessCounter(&startup);
    views_.onlinePage->Navigate(QUrl(site_.siteBaseBare + "/serverstatus/statistic/online/"));
    fetchOnlineCount(&startup);
}

void StatisticsCounters::refresh(DownloadBudget *startup) {
    // The check covers the page reload as well, so a skipped tick leaves the online page untouched
    // too.
    if (UrlDownloader::busy())
        return;
    fetchAccessCounter(startup);
    views_.onlinePage->Refresh();
    fetchOnlineCount(startup);
}

} // namespace vorbix
