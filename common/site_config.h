#pragma once

#include <QString>

namespace vorbix {

// The community's addresses and host names: AppFolder + "site.ini", section "Site".
// A missing file or key takes the built-in default.
struct SiteConfig {
    QString siteBase;      // "http://www.tarnhold.example"
    QString siteBaseBare;  // "http://tarnhold.example"
    QString forumBase;     // "http://forum.tarnhold.example"
    QString authorPageUrl; // "http://www.tarnhold.example/author/"
    QString csHostA;
    QString csHostB;
    QString codHost;
    QString cod2Host;
    QString avpHost;
    QString unrealHost;
    QString updatePublicKey; // 64 hex digits; empty means no update can be authenticated

    QString updateFolderUrl() const { return siteBase + "/serverstatus/update/"; }

    static SiteConfig defaults();
    static SiteConfig load(const QString &iniPath);
};

} // namespace vorbix
