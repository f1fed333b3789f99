#include "common/update_install.h"

#include "common/filesystem_path.h"
#include "common/ini_file.h"
#include "common/release_manifest.h"
#include "common/signature.h"
#include "common/site_config.h"
#include "common/stale_lock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace vorbix::update_install {

namespace {

const QByteArray JournalHeader = "Vorbix update journal 1";
const QString JournalFile = QStringLiteral("journal");
const QString SiteFile = QStringLiteral("site.ini");

// What the journal holds: the files to put in place and which way the run goes.
struct Journal {
    quint64 serial = 0;
    bool undoing = false;
    std::vector<StagedFile> files;
};

// Anything at all under that name, a link that leads nowhere included.
bool present(const QString &path) {
    std::error_code error;
    return std::filesystem::symlink_status(filesystemPath(path), error).type() !=
           std::filesystem::file_type::not_found;
}

// A folder itself, not a link to one: a file never replaces it.
bool isFolder(const QString &path) {
    std::error_code error;
    return std::filesystem::symlink_status(filesystemPath(path), error).type() ==
           std::filesystem::file_type::directory;
}

bool renameOver(const QString &from, const QString &to) {
    std::error_code error;
    std::filesystem::rename(filesystemPath(from), filesystemPath(to), error);
    return !error;
}

std::optional<QByteArray> readSmall(const QString &path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(maxBytes + 1);
}

bool writeWhole(const QString &path, const QByteArray &bytes) {
    QSaveFile out(path); // synced to disk before it takes its name
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

// The staged file is the one the manifest lists: its size and digest.
bool matches(const QString &path, const release_manifest::FileEntry &entry) {
    const auto digest =
        QFileInfo(path).size() == entry.size ? signature::sha256OfFile(path) : std::nullopt;
    return digest && *digest == entry.sha256;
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
    QString manifestCopy() const { return folder_ + release_manifest::ManifestFile; }
    QString signatureCopy() const { return folder_ + release_manifest::SignatureFile; }
    std::optional<Problem> problem() const { return problem_; }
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

    // Removes the area; a link in its place goes, never what it leads to. A file that
    // cannot be removed yet (on Windows a running program's or a loaded library's, which
    // can only be moved) waits among the retired files, so that it never holds the area.
    bool clear() const {
        const QString path = app_ + update_files::StagingArea;
        if (QFileInfo(path).isSymLink() || QFileInfo(path).isFile())
            return QFile::remove(path);
        if (QDir(path).removeRecursively())
            return true;
        retireFilesBelow(path);
        return QDir(path).removeRecursively();
    }

    bool make() const { return clear() && QDir(app_).mkdir(update_files::StagingArea); }

    bool writeJournal(const Journal &journal) const {
        QByteArray text = JournalHeader + '\n';
        text += "serial=" + QByteArray::number(journal.serial) + '\n';
        text += QByteArray("direction=") + (journal.undoing ? "back" : "forward") + '\n';
        for (const StagedFile &file : journal.files)
            text += "file" + QByteArray::number(file.slot) + '=' + file.name.toUtf8() + '\n';
        return writeWhole(this->journal(), text);
    }

    bool keepManifest(const SignedManifest &manifest) const {
        return writeWhole(manifestCopy(), manifest.text) &&
               writeWhole(signatureCopy(), manifest.signature);
    }

    // The keys the app folder trusts: its site.ini's, and while a release that brings a
    // new site.ini is half in place, the one of the site.ini it replaces.
    std::vector<signature::PublicKey> trustedKeys(const Journal &journal) const {
        QStringList iniFiles{app_ + SiteFile};
        for (const StagedFile &file : journal.files) {
            if (file.name == SiteFile)
                iniFiles << oldFile(file.slot) << newFile(file.slot);
        }
        std::vector<signature::PublicKey> keys;
        for (const QString &ini : iniFiles) {
            if (const auto key = signature::parsePublicKey(SiteConfig::load(ini).updatePublicKey))
                keys.push_back(*key);
        }
        return keys;
    }

    // A journal counts only as far as the signed manifest kept beside it: its serial, and
    // each of its files in its slot with the staged bytes that the manifest lists.
    bool covers(const Journal &journal) const {
        const auto text = readSmall(manifestCopy(), release_manifest::ManifestMaxBytes);
        const auto signatureText = readSmall(signatureCopy(), release_manifest::SignatureMaxBytes);
        const auto signed_ =
            signatureText ? signature::parseSignature(*signatureText) : std::nullopt;
        const auto manifest = text ? release_manifest::parse(*text) : std::nullopt;
        if (!signed_ || !manifest || manifest->serial != journal.serial)
            return false;
        const auto keys = trustedKeys(journal);
        if (std::none_of(keys.begin(), keys.end(), [&](const signature::PublicKey &key) {
                return signature::verify(*text, *signed_, key);
            }))
            return false;
        return std::all_of(journal.files.begin(), journal.files.end(), [&](const StagedFile &file) {
            const auto &entry = manifest->files[file.slot];
            return entry && entry->name == file.name &&
                   (!present(newFile(file.slot)) || matches(newFile(file.slot), *entry));
        });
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
    // again but no older one. A damaged serial file is written anew (the serial has been
    // checked against the programs' own before).
    bool recordSerial(quint64 serial) const {
        const QString path = app_ + release_manifest::SerialFile;
        const auto recorded = release_manifest::recordedSerial(path);
        if (recorded && *recorded >= serial)
            return true;
        try {
            release_manifest::writeInstalledSerial(path, serial);
        } catch (const IniWriteError &) {
            problem_ = Problem::SerialUnwritten;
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
    // goes when one of the two is whole. The files go back even when the journal cannot
    // say so first (a full disk): once they are back, the journal goes all the same.
    std::optional<int> finish(Journal journal, const PhaseHook &reached) const {
        std::optional<int> failedSlot;
        if (!journal.undoing) {
            failedSlot = forward(journal, reached);
            if (!failedSlot)
                return QFile::remove(this->journal()) ? failedSlot : journal.files.front().slot;
            journal.undoing = true;
            writeJournal(journal);
        }
        if (back(journal))
            QFile::remove(this->journal());
        return failedSlot ? failedSlot : journal.files.front().slot;
    }

    // With the lock held: an interrupted run is finished, then the area is cleared. A
    // journal that cannot be read, or that its signed manifest does not cover, is not
    // ours: nothing of it is put in place, and it goes with the area.
    bool recover() const {
        if (present(journal())) {
            const auto journal = readJournal();
            if (journal && covers(*journal)) {
                finish(*journal, {});
                if (present(this->journal()))
                    return false; // neither completed nor undone
            }
        }
        return clear();
    }

private:
    void retireFilesBelow(const QString &path) const {
        const QString retired = app_ + RetiredFolder;
        if (!isFolder(retired) && !QDir(app_).mkdir(RetiredFolder))
            return;
        QDirIterator files(path, QDir::Files | QDir::Hidden | QDir::System,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            QString aside;
            for (int n = 1; aside.isEmpty() || present(aside); ++n)
                aside = retired + QStringLiteral("/%1.%2").arg(QFileInfo(file).fileName()).arg(n);
            renameOver(file, aside);
        }
    }

    QString app_;
    QString folder_;
    mutable std::optional<Problem> problem_;
};

// What the retired files' programs have ended by now goes; the others wait for a later
// start. Never waits: a file still held fails to go at once.
void removeRetiredFolder(const QString &appFolder) {
    const QString retired = appFolder + RetiredFolder;
    if (isFolder(retired))
        QDir(retired).removeRecursively();
}

std::unique_ptr<QLockFile> takeLock(const QString &appFolder) {
    const QString path = appFolder + LockFile;
    if (isStaleLockFile(path))
        QFile::remove(path); // left by a program that is gone: empty, unreadable or not
    auto lock = std::make_unique<QLockFile>(path);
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

std::optional<Problem> Staging::open() {
    lock_ = takeLock(appFolder_);
    if (!lock_)
        return Problem::Locked;
    removeRetiredFolder(appFolder_);
    const Area area(appFolder_);
    if (area.recover() && area.make())
        return std::nullopt;
    lock_.reset();
    return Problem::StagingUnusable;
}

QString Staging::fileOf(int slot) const {
    return Area(appFolder_).newFile(slot);
}

bool Staging::canPlace(const QString &name) const {
    return Area(appFolder_).canPlace(name);
}

std::optional<int> Staging::install(const SignedManifest &manifest, quint64 serial,
                                    const std::vector<StagedFile> &files) {
    if (files.empty())
        return std::nullopt;
    const Area area(appFolder_);
    const Journal journal{serial, false, files};
    if (!area.keepManifest(manifest) || !area.writeJournal(journal)) {
        problem_ = Problem::JournalUnwritten;
        return files.front().slot;
    }
    if (reached_)
        reached_(Phase::Journaled);
    const auto failedSlot = area.finish(journal, reached_);
    problem_ = area.problem();
    return failedSlot;
}

void completeInterruptedUpdate(const QString &appFolder) {
    const auto lock = takeLock(appFolder);
    if (!lock)
        return;
    removeRetiredFolder(appFolder);
    Area(appFolder).recover();
    removePartialLists(appFolder);
}

} // namespace vorbix::update_install
