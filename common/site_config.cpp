/*
 * Builds a SiteConfig from built-in values overlaid with those of an ini file. load starts from
 * defaults and walks the Entries table, passing each field's present value as the fallback of its
 * own read, so a key absent from the file keeps its default.
 */
#include "common/site_config.h"

#include "common/ini_file.h"

#include <array>

namespace vorbix {

namespace {

const QString Section = QStringLiteral("Site");

// Every value, with its key in site.ini; written once, used for defaults and loading.
struct Entry {
    // The literal must be Latin-1, as load converts it that way.
    const char *key;
    QString SiteConfig::*field;
};

// load reads only fields that have a row here. The count must grow with the rows and not beyond
// them: a surplus element would hold a null key and a null member pointer.
constexpr std::array<Entry, 11> Entries{{
    {"SiteBase", &SiteConfig::siteBase},
    {"SiteBaseBare", &SiteConfig::siteBaseBare},
    {"ForumBase", &SiteConfig::forumBase},
    {"AuthorPageUrl", &SiteConfig::authorPageUrl},
    {"CsHostA", &SiteConfig::csHostA},
    {"CsHostB", &SiteConfig::csHostB},
    {"CodHost", &SiteConfig::codHost},
    {"Cod2Host", &SiteConfig::cod2Host},
    {"AvpHost", &SiteConfig::avpHost},
    {"UnrealHost", &SiteConfig::unrealHost},
    {"UpdatePublicKey", &SiteConfig::updatePublicKey},
}};

} // namespace

SiteConfig SiteConfig::defaults() {
    // updatePublicKey gets no built-in value; it can only come from the file.
    SiteConfig config;
    config.siteBase = QStringLiteral("http://www.tarnhold.example");
    config.siteBaseBare = QStringLiteral("http://tarnhold.example");
    config.forumBase = QStringLiteral("http://forum.tarnhold.example");
    config.authorPageUrl = QStringLiteral("http://www.tarnhold.example/author/");
    config.csHostA = QStringLiteral("cs1.tarnhold.example");
    config.csHostB = QStringLiteral("cs2.tarnhold.example");
    config.codHost = QStringLiteral("cod.tarnhold.example");
    config.cod2Host = QStringLiteral("cod2.tarnhold.example");
    config.avpHost = QStringLiteral("avp.tarnhold.example");
    config.unrealHost = QStringLiteral("ut.tarnhold.example");
    return config;
}

SiteConfig SiteConfig::load(const QString &iniPath) {
    const IniFile file(iniPath);
    SiteConfig config = defaults();
    for (const Entry &entry : Entries)
        config.*entry.field =
            file.read(Section, QString::fromLatin1(entry.key), config.*entry.field);
    return config;
}

} // namespace vorbix
