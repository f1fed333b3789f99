#include "common/update_install.h"

#include "common/ini_file.h"
#include "common/release_manifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <filesystem>
#include <system_error>
#include <utility>

namespace vorbix::update_install {

namespace {

const QByteArray JournalHeader = "Vorbix update journal 1";
const QString JournalFile = QStringLiteral("journal");

// What the journal holds: the files to put in place and which way the run goes.
struct Journal {
    quint64 serial = 0;
    bool undoing = false;
    std::vector<StagedFile> files;
};

std::filesystem::path fsPath(const QString &path) {
    return QFile::encodeName(path).toStdString();
}

// Anything at all under that name, a link that leads nowhere included.
bool present(const QString &path) {
    std::error_code error;
    return std::filesystem::symlink_status(fsPath(path), error).type() !=
           std::filesystem::file_type::not_found;
}

// A folder itself, not a link to one: a file never replaces it.
bool isFolder(const QString &path) {
    std::error_code error;
    return std::filesystem::symlink_status(fsPath(path), error).type() ==
           std::filesystem::file_type::directory;
}

bool renameOver(const QString &from, const QString &to) {
    std::error_code error;
    std::filesystem::rename(fsPath(from), fsPath(to), error);
    return !error;
}

bool isInside(const QString &root, const QString &canonical) {
    return canonical == root || canonical.startsWith(root + QLatin1Char('/'));
}

class Area {
public:
    explicit Area(const QString &appFolder)
        : app_(appFolder)
        , folder_(appFolder + update_files::StagingArea + QLatin1Char('/')) {}

    QString newFile(int slot) const { return folder_ + QStringLiteral("new%1").arg(slot); }
    QString oldFile(int slot) const { return folder_ + QStringLiteral("old%1").arg(slot); }
    QString journal() const { return folder_ + JournalFile; }
    QString target(const StagedFile &file) const { return app_ + file.name; }

    // The folders of a name, made where missing when asked to; false when one of them is
    // something else than a folder or leads out of the app folder.
    bool folders(const QString &name, bool make) const {
        const QString root = QFileInfo(app_).canonicalFilePath();
        QStringList parts = QDir::fromNativeSeparators(name).split(QLatin1Char('/'));
        parts.removeLast();
        QString folder = app_;
        for (const QString &part : parts) {
            folder += part; // without a trailing '/', under which a file would not be there
            if (!present(folder) && !make)
                return true; // every deeper folder is made along with this one
            if (!present(folder) && !QDir().mkdir(folder))
                return false;
            const QFileInfo info(folder);
            if (!info.isDir() || !isInside(root, info.canonicalFilePath()))
                return false;
            folder += QLatin1Char('/');
        }
        return true;
    }

    bool canPlace(const QString &name) const {
        return folders(name, false) && !isFolder(app_ + name);
    }

    // Removes the area; a link in its place goes, never what it leads to.
    bool clear() const {
        const QString path = app_ + update_files::StagingArea;
        if (QFileInfo(path).isSymLink() || QFileInfo(path).isFile())
            return QFile::remove(path);
        return QDir(path).removeRecursively();
    }

    bool make() const { return clear() && QDir(app_).mkdir(update_files::StagingArea); }

    bool writeJournal(const Journal &journal) const {
        QByteArray text = JournalHeader + '\n';
        text += "serial=" + QByteArray::number(journal.serial) + '\n';
        text += QByteArray("direction=") + (journal.undoing ? "back" : "forward") + '\n';
        for (const StagedFile &file : journal.files)
            text += "file" + QByteArray::number(file.slot) + '=' + file.name.toUtf8() + '\n';
        QSaveFile out(this->journal()); // synced to disk before it takes the journal's name
        return out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.commit();
    }

    std::optional<Journal> readJournal() const {
        QFile in(journal());
        if (!in.open(QIODevice::ReadOnly))
            return std::nullopt;
        QList<QByteArray> lines = in.readAll().split('\n');
        if (lines.size() < 4 || lines.takeFirst() != JournalHeader || !lines.takeLast().isEmpty())
            return std::nullopt;
        Journal read;
        const QByteArray serial = lines.takeFirst();
        const QByteArray direction = lines.takeFirst();
        bool ok = false;
        read.serial = serial.mid(7).toULongLong(&ok);
        read.undoing = direction == "direction=back";
        if (!serial.startsWith("serial=") || !ok ||
            (!read.undoing && direction != "direction=forward"))
            return std::nullopt;
        for (const QByteArray &line : lines) {
            const qsizetype equals = line.indexOf('=');
            bool slotOk = false;
            const int slot = line.mid(4, equals - 4).toInt(&slotOk);
            const QString name = QString::fromUtf8(line.mid(equals + 1));
            if (!line.startsWith("file") || equals < 0 || !slotOk || slot < 0 ||
                slot >= update_files::ListSlots || !update_files::isInstallableName(name))
                return std::nullopt;
            read.files.push_back({slot, name});
        }
        return read;
    }

    // Only ever upwards: an undone run keeps the serial, so the same release may come
    // again but no older one.
    bool recordSerial(quint64 serial) const {
        const QString path = app_ + release_manifest::SerialFile;
        const auto recorded = release_manifest::readInstalledSerial(path);
        if (recorded && *recorded >= serial)
            return true;
        try {
            release_manifest::writeInstalledSerial(path, serial);
        } catch (const IniWriteError &) {
            return false;
        }
        return true;
    }

    // Each step is one rename, and which files stand where tells how far a file got: a
    // file is in place once its staged copy is gone, and the file it replaced waits as
    // the slot's old file. So the same steps finish a run that was killed anywhere.
    std::optional<int> forward(const Journal &journal, const PhaseHook &reached) const {
        if (!recordSerial(journal.serial))
            return journal.files.front().slot;
        for (const StagedFile &file : journal.files) {
            const QString staged = newFile(file.slot);
            if (!present(staged))
                continue; // in place already
            const QString target = this->target(file);
            const bool placed = folders(file.name, true) && !isFolder(target) &&
                                (present(oldFile(file.slot)) || !present(target) ||
                                 renameOver(target, oldFile(file.slot))) &&
                                renameOver(staged, target);
            if (!placed)
                return file.slot;
            if (reached)
                reached(Phase::FilePlaced);
        }
        return std::nullopt;
    }

    // The same steps backwards, last file first: the new file back to staging, the old
    // one back in place. Folders made for the release stay, empty.
    bool back(const Journal &journal) const {
        bool whole = true;
        for (auto file = journal.files.rbegin(); file != journal.files.rend(); ++file) {
            const QString target = this->target(*file);
            if (!present(newFile(file->slot)) && present(target))
                whole = renameOver(target, newFile(file->slot)) && whole;
            if (present(oldFile(file->slot)))
                whole = renameOver(oldFile(file->slot), target) && whole;
        }
        return whole;
    }

    // Completes the journal's run, or undoes it when it cannot be completed; the journal
    // goes when one of the two is whole. Nothing is done with a journal that cannot be
    // read: the area stays for a person to look at.
    std::optional<int> finish(Journal journal, const PhaseHook &reached) const {
        std::optional<int> failedSlot;
        if (!journal.undoing) {
            failedSlot = forward(journal, reached);
            if (!failedSlot)
                return QFile::remove(this->journal()) ? failedSlot : journal.files.front().slot;
            journal.undoing = true;
            if (!writeJournal(journal))
                return failedSlot;
        }
        if (back(journal))
            QFile::remove(this->journal());
        return failedSlot ? failedSlot : journal.files.front().slot;
    }

    // With the lock held: an interrupted run is finished, then the area is cleared.
    bool recover() const {
        if (present(journal())) {
            if (const auto journal = readJournal())
                finish(*journal, {});
            if (present(this->journal()))
                return false; // neither completed nor undone
        }
        return clear();
    }

private:
    QString app_;
    QString folder_;
};

std::unique_ptr<QLockFile> takeLock(const QString &appFolder) {
    auto lock = std::make_unique<QLockFile>(appFolder + LockFile);
    lock->setStaleLockTime(0); // stale only when its program is gone, however long a run takes
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

void removePartialLists(const QString &appFolder) {
    const QDir folder(appFolder);
    for (const QString &name :
         folder.entryList({update_files::ListFile + QStringLiteral(".*.part")},
                          QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(folder.filePath(name));
}

} // namespace

Staging::Staging(QString appFolder, PhaseHook reached)
    : appFolder_(std::move(appFolder))
    , reached_(std::move(reached)) {}

Staging::~Staging() {
    if (lock_ && !present(Area(appFolder_).journal()))
        Area(appFolder_).clear();
}

bool Staging::open() {
    lock_ = takeLock(appFolder_);
    const Area area(appFolder_);
    if (lock_ && area.recover() && area.make())
        return true;
    lock_.reset();
    return false;
}

QString Staging::fileOf(int slot) const {
    return Area(appFolder_).newFile(slot);
}

bool Staging::canPlace(const QString &name) const {
    return Area(appFolder_).canPlace(name);
}

std::optional<int> Staging::install(quint64 serial, const std::vector<StagedFile> &files) {
    if (files.empty())
        return std::nullopt;
    const Area area(appFolder_);
    const Journal journal{serial, false, files};
    if (!area.writeJournal(journal))
        return files.front().slot;
    if (reached_)
        reached_(Phase::Journaled);
    return area.finish(journal, reached_);
}

void completeInterruptedUpdate(const QString &appFolder) {
    const auto lock = takeLock(appFolder);
    if (!lock)
        return;
    Area(appFolder).recover();
    removePartialLists(appFolder);
}

} // namespace vorbix::update_install
