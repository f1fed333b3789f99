#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vorbix::testing {

// Makes a folder and the files in it refuse every change for its lifetime.
// Permissions are enough for an ordinary user; root passes them by, so there
// everything is also made immutable. active() is false where that failed.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &folder) {
        paths_ << folder;
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            paths_ << QDir(folder).filePath(name);
        active_ = true;
        for (const QString &path : paths_) {
            modes_ << QFile::permissions(path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
            if (::geteuid() == 0)
                active_ = setImmutable(path, true) && active_;
        }
    }
    ~ReadOnlyFolder() {
        for (qsizetype i = 0; i < paths_.size(); ++i) {
            if (::geteuid() == 0)
                setImmutable(paths_[i], false);
            QFile::setPermissions(paths_[i], modes_[i]);
        }
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool active() const { return active_; }

private:
    static bool setImmutable(const QString &path, bool on) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QStringList paths_;
    QList<QFile::Permissions> modes_;
    bool active_ = false;
};

} // namespace vorbix::testing
