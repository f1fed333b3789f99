#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>

namespace vorbix::testing {

// The whole screen of the test's X server, kept as artefacts/<name>.png beside the test.
inline void screenshot(const QString &name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(folder);
    QProcess::execute(QStringLiteral("import"), {"-window", "root", folder + "/" + name + ".png"});
}

} // namespace vorbix::testing
