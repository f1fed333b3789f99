// A player's home folder laid out in a temporary folder, as the launchers write it:
// paths in the texts written and expected say $HOME for the fake home.
#pragma once

#include "common/games/found_game.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <ostream>

namespace vorbix::games {

// gtest finds this operator beside Start in the namespace and prints a failed comparison field by
// field instead of as raw bytes. It must stand before the two operators below, which stream a
// start of their own.
inline std::ostream &operator<<(std::ostream &out, const Start &start) {
    out << "{way " << int(start.way) << ", program " << start.program.toStdString() << ", words "
        << start.words.join(' ').toStdString() << ", prefix " << start.winePrefix.toStdString()
        << ", environment";
    for (const auto &[name, value] : start.environment)
        out << ' ' << name.toStdString() << '=' << value.toStdString();
    return out << ", missing " << start.missing.toStdString() << '}';
}

// Of the origin just the English text is printed, so two games that differ in the Czech one alone
// look the same in a failure.
inline std::ostream &operator<<(std::ostream &out, const FoundGame &game) {
    return out << "{field " << game.field << ", " << game.path.toStdString() << ", "
               << game.origin.english.toStdString() << ", " << game.start << '}';
}

inline std::ostream &operator<<(std::ostream &out, const OwnedFolder &folder) {
    return out << '{' << folder.folder.toStdString() << ", " << folder.origin.english.toStdString()
               << ", " << folder.start << ", prefix " << folder.winePrefix << '}';
}

class FakeLauncherHome {
public:
    FakeLauncherHome() { EXPECT_TRUE(temporary.isValid()); }

    // The cleaned path has no trailing slash, so path() can join with one '/' and the expanded
    // texts compare equal to cleaned paths.
    QString home() const { return QDir::cleanPath(temporary.path()); }
    Places places() const { return {home(), {}, {}}; }
    QString expand(const QString &text) const {
        return QString(text).replace(QStringLiteral("$HOME"), home());
    }
    // relative must not begin with a slash; a $HOME inside it is expanded too, for folders named
    // after a path.
    QString path(const QString &relative) const { return home() + '/' + expand(relative); }

    // ASSERT_TRUE leaves just this helper, so after a failed open the calling test goes on with
    // its next line. An existing file is replaced.
    void write(const QString &relative, const QByteArray &bytes) const {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
        out.write(QByteArray(bytes).replace("$HOME", QFile::encodeName(home())));
    }
    void writeExecutable(const QString &relative) const {
        write(relative, "#!/bin/sh\n");
        // setPermissions replaces the whole set, so reading and writing are named again beside
        // executing.
        QFile(path(relative))
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void writeWindowsProgram(const QString &relative) const { write(relative, "MZ"); }
    void makeFolder(const QString &relative) const { QDir().mkpath(path(relative)); }
    void link(const QString &relative, const QString &target) const {
        QDir().mkpath(QFileInfo(path(relative)).path());
        // The target is expanded but not created or checked, so a link to nothing can be laid out
        // too.
        ASSERT_TRUE(QFile::link(expand(target), path(relative)));
    }
    // A file of size bytes that takes no room: refused for its size before it is read.
    void writeHuge(const QString &relative, qint64 size) const {
        write(relative, "");
        // resize() does not create a file, so the empty one has to be written first.
        ASSERT_TRUE(QFile(path(relative)).resize(size));
    }

    // The sqlite3 tool writes a database as Lutris's own SQLite does.
    void sqlite(const QString &relative, const QByteArray &statements) const {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QProcess tool;
        tool.start(QStringLiteral("sqlite3"), {path(relative)});
        ASSERT_TRUE(tool.waitForStarted());
        tool.write(QByteArray(statements).replace("$HOME", QFile::encodeName(home())));
        // sqlite3 reads its statements from standard input up to the end; without closing the
        // channel it would wait for more and waitForFinished() would time out.
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished());
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }

    // The expanded() overloads take their value by copy and return it changed, so the expectation
    // passed in keeps its $HOME texts.
    FoundGame expanded(FoundGame game) const {
        game.path = expand(game.path);
        game.start = expanded(game.start);
        return game;
    }
    OwnedFolder expanded(OwnedFolder folder) const {
        folder.folder = expand(folder.folder);
        folder.start = expanded(folder.start);
        return folder;
    }
    Start expanded(Start start) const {
        start.program = expand(start.program);
        start.winePrefix = expand(start.winePrefix);
        start.missing = expand(start.missing);
        for (auto &variable : start.environment)
            variable.second = expand(variable.second);
        return start;
    }
    // The overload for each item is chosen by T, so a list of games, folders or starts goes
    // through the matching one above, in the same order.
    template <typename T> QList<T> expanded(const QList<T> &items) const {
        QList<T> result;
        for (const T &item : items)
            result << expanded(item);
        return result;
    }

private:
    // Removes the whole folder when the fixture is destroyed, so paths taken from it must not be
    // used longer than that.
    QTemporaryDir temporary;
};

} // namespace vorbix::games
