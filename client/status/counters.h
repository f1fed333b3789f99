#pragma once

#include "common/site_config.h"

class QLabel;

namespace vorbix {

class DownloadBudget;
class WebView;

// The access counter and the online count of the statistics box: small text files
// of the site, fetched into AppFolder and shown whole, as plain text. A failed
// fetch leaves the last value shown.
class StatisticsCounters {
public:
    struct Views {
        QLabel *accessLabel; // stat
        QLabel *onlineLabel; // Label52
        WebView *statistics; // WebBrowser4
        WebView *onlinePage; // WebBrowser5
    };

    StatisticsCounters(const SiteConfig &site, Views views);

    // Stage 1 of the start-up: the two hidden pages and both counters, whose downloads
    // draw on the start-up's budget.
    void firstPass(DownloadBudget &startup);
    // Every 30 s. Skipped while another download runs; the next tick retries. A refresh
    // during the start-up draws on its budget (none when null).
    void refresh(DownloadBudget *startup = nullptr);

private:
    void fetchAccessCounter(DownloadBudget *budget);
    void fetchOnlineCount(DownloadBudget *budget);

    const SiteConfig &site_;
    Views views_;
};

} // namespace vorbix
