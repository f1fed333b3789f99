/*
 * Reads back the JSON lines that recorder runs append to one shared file, and polls that file
 * until enough of them have arrived. The recorders learn the path from the environment they
 * inherit, so exporting it has to come before they are started. Each poll reads and parses the
 * whole file afresh, with nothing kept between calls, and a file that cannot be opened counts as
 * an empty log.
 */
#include "tests/support/recorder_log.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

namespace vorbix::testing {

namespace {

constexpr int PollMs = 20;

// With an application object, a nested event loop keeps this thread's timers and sockets going
// while it waits; without one, a plain sleep has to do.
void pause() {
    if (QCoreApplication::instance()) {
        QEventLoop loop;
        QTimer::singleShot(PollMs, &loop, &QEventLoop::quit);
        loop.exec();
    } else {
        QThread::msleep(PollMs);
    }
}

} // namespace

RecorderLog::RecorderLog(QString path)
    : path_(std::move(path)) {}

void RecorderLog::exportToEnvironment() const {
    qputenv(EnvironmentVariable, QFile::encodeName(path_));
}

std::vector<RecorderRecord> RecorderLog::records() const {
    std::vector<RecorderRecord> found;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return found;
    // Only lines that end are complete; a record being written is left for later.
    const QByteArray bytes = file.readAll();
    // Without a newline yet, lastIndexOf gives -1 and left(0) is empty; "a\nb" keeps "a\n". The
    // empty piece after the last newline is skipped below.
    const QList<QByteArray> lines = bytes.left(bytes.lastIndexOf('\n') + 1).split('\n');
    for (const QByteArray &line : lines) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.isEmpty())
            continue;
        RecorderRecord record{
            object.value("program").toString(),    {}, object.value("cwd").toString(),
            object.value("wineprefix").toString(), {}, {}};
        const QJsonObject variables = object.value("variables").toObject();
        for (auto variable = variables.begin(); variable != variables.end(); ++variable)
            record.variables.insert(variable.key(), variable.value().toString());
        for (const QJsonValue &arg : object.value("args").toArray())
            record.args << arg.toString();
        const QJsonObject descriptors = object.value("descriptors").toObject();
        for (auto descriptor = descriptors.begin(); descriptor != descriptors.end(); ++descriptor)
            record.descriptors.insert(descriptor.key().toInt(), descriptor.value().toString());
        found.push_back(std::move(record));
    }
    return found;
}

std::vector<RecorderRecord> RecorderLog::waitFor(std::size_t count, int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    std::vector<RecorderRecord> found = records();
    // On a timeout the shorter list is returned without an error, so callers check its size.
    while (found.size() < count && !deadline.hasExpired()) {
        pause();
        found = records();
    }
    return found;
}

} // namespace vorbix::testing
