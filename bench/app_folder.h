#pragma once

// The app folder that the client benchmarks start Vorbix from. The includer defines
// VORBIX_APP_DIR and VORBIX_RECORDER.

#include "bench/client_bench.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vorbix::client_bench {

// An app folder with Vorbix, its web engine module, a site.ini for the site and a
// game (the recorder) for the first Counter-Strike row.
struct AppFolder {
    QString folder;
    QString games;

    QString vorbix() const { return folder + "/Vorbix"; }
};

inline AppFolder prepareApp(const QTemporaryDir &work, const QString &base,
                            const QString &name = QStringLiteral("app")) {
    AppFolder app{work.filePath(name), work.filePath("games/cs/")};
    QDir().mkpath(app.folder);
    QDir().mkpath(app.games);
    for (const char *file : {"/Vorbix", "/vorbix_webengine.so"}) {
        QFile::copy(QStringLiteral(VORBIX_APP_DIR) + file, app.folder + file);
        QFile::setPermissions(app.folder + file,
                              QFile::permissions(QStringLiteral(VORBIX_APP_DIR) + file));
    }
    QFile::copy(QStringLiteral(VORBIX_RECORDER), app.games + "hl");
    const QByteArray b = base.toUtf8();
    writeFile(app.folder + "/site.ini", "[Site]\nSiteBase=" + b + "\nSiteBaseBare=" + b +
                                            "\nForumBase=" + b + "/forum\nAuthorPageUrl=" + b +
                                            "/author/\n");
    writeFile(app.folder + "/data.dat", "[Setting]\r\nfirst=false\r\ncsloc=" + app.games.toUtf8() +
                                            "hl\r\n[Sounds]\r\nenabled=0\r\n");
    return app;
}

} // namespace vorbix::client_bench
