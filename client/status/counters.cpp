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
    label.resize(label.width(), label.sizeHint().height());
}

} // namespace

StatisticsCounters::StatisticsCounters(const SiteConfig &site, Views views)
    : site_(site)
    , views_(views) {}

void StatisticsCounters::fetchAccessCounter() {
    DownloadToAppFolder(site_.siteBase + "/serverstatus/statistic/pocet.inc", AccessFile);
    showCounterFile(AccessFile, *views_.accessLabel);
}

void StatisticsCounters::fetchOnlineCount() {
    DownloadToAppFolder(site_.siteBase + "/serverstatus/statistic/online/online.inc", OnlineFile);
    showCounterFile(OnlineFile, *views_.onlineLabel);
}

void StatisticsCounters::firstPass() {
    views_.statistics->Navigate(QUrl(site_.siteBaseBare + "/serverstatus/statistic/"));
    fetchAccessCounter();
    views_.onlinePage->Navigate(QUrl(site_.siteBaseBare + "/serverstatus/statistic/online/"));
    fetchOnlineCount();
}

void StatisticsCounters::refresh() {
    if (UrlDownloader::busy())
        return;
    fetchAccessCounter();
    views_.onlinePage->Refresh();
    fetchOnlineCount();
}

} // namespace vorbix
