#include "client/desktop/local_listener.h"
#include "client/desktop/local_peer.h"
#include "client/desktop/pipe_name.h"

#include <QDir>
#include <QLocalSocket>
#include <QWinEventNotifier>

#include <string>
#include <utility>

// The other Windows headers build on windows.h.
// clang-format off
#include <windows.h>
#include <sddl.h>
// clang-format on

namespace vorbix {

namespace {

// A name is a few dozen characters; anything longer is not one of ours.
constexpr DWORD MaxNameFileBytes = 256;

std::wstring nativePath(const QString &path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// The pipe is this user's alone: nobody else may connect to it or add instances.
PSECURITY_DESCRIPTOR userOnlyDescriptor() {
    const QString sid = thisUserId();
    if (sid.isEmpty())
        return nullptr;
    const std::wstring sddl = QStringLiteral("O:%1D:P(A;;GA;;;%1)").arg(sid).toStdWString();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return nullptr;
    return descriptor;
}

// A named pipe with a fresh name, whose instances wait for connections one at a time.
// The name goes in a file at the path, open for as long as the pipe lives and deleted
// when it closes, crash or not; later starts read it there. Another process of this
// user that would write or delete the file meanwhile is refused.
class PublishedPipe final : public LocalEndpoint {
public:
    PublishedPipe(QString name, PSECURITY_DESCRIPTOR security, std::function<void()> arrived)
        : name_(name.toStdWString())
        , security_(security)
        , event_(CreateEventW(nullptr, TRUE, FALSE, nullptr))
        , notifier_(event_) {
        notifier_.setEnabled(false);
        QObject::connect(&notifier_, &QWinEventNotifier::activated, std::move(arrived));
    }

    ~PublishedPipe() override {
        notifier_.setEnabled(false);
        if (pending_) {
            // The system writes the overlapped result before the instance may go.
            DWORD unused = 0;
            CancelIoEx(waiting_, &overlapped_);
            GetOverlappedResult(waiting_, &overlapped_, &unused, TRUE);
        }
        if (waiting_ != INVALID_HANDLE_VALUE)
            CloseHandle(waiting_);
        if (nameFile_ != INVALID_HANDLE_VALUE)
            CloseHandle(nameFile_);
        CloseHandle(event_);
        LocalFree(security_);
    }

    // The first instance, as no one else's pipe: it fails when the name exists already.
    bool open() {
        if (event_)
            waiting_ = newInstance(FILE_FLAG_FIRST_PIPE_INSTANCE);
        return waiting_ != INVALID_HANDLE_VALUE;
    }

    bool publishAt(const QString &path) {
        nameFile_ =
            CreateFileW(nativePath(path).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        const QByteArray name = QString::fromStdWString(name_).toLatin1();
        DWORD written = 0;
        return nameFile_ != INVALID_HANDLE_VALUE &&
               WriteFile(nameFile_, name.constData(), DWORD(name.size()), &written, nullptr) &&
               written == DWORD(name.size());
    }

    Taken take(QLocalSocket *&connection) override {
        for (;;) {
            if (pending_) {
                DWORD unused = 0;
                const bool connected = GetOverlappedResult(waiting_, &overlapped_, &unused, FALSE);
                if (!connected && GetLastError() == ERROR_IO_INCOMPLETE)
                    return Taken::NoneWaiting;
                pending_ = false;
                broken_ = !connected;
            }
            // The next instance waits before this one goes: the name is never free for
            // someone else to make.
            const HANDLE next = newInstance(0);
            if (next == INVALID_HANDLE_VALUE)
                return Taken::TryLater;
            const HANDLE arrived = std::exchange(waiting_, next);
            if (std::exchange(broken_, false)) {
                CloseHandle(arrived); // it went before it was taken
                continue;
            }
            connection = new QLocalSocket;
            connection->setSocketDescriptor(reinterpret_cast<qintptr>(arrived));
            return Taken::Connection;
        }
    }

    void setWatching(bool watching) override { notifier_.setEnabled(watching); }

private:
    // An instance waiting for a connection through overlapped_, which no other one uses
    // meanwhile. Buffers of no size: a write completes once the other end has read it,
    // so that nothing written is lost when the writer closes its end right after.
    HANDLE newInstance(DWORD firstInstance) {
        SECURITY_ATTRIBUTES attributes{sizeof attributes, security_, FALSE};
        for (;;) {
            const HANDLE pipe = CreateNamedPipeW(
                name_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | firstInstance,
                PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                PIPE_UNLIMITED_INSTANCES, 0, 0, 0, &attributes);
            if (pipe == INVALID_HANDLE_VALUE)
                return pipe;
            overlapped_ = OVERLAPPED{};
            overlapped_.hEvent = event_;
            const bool connected = ConnectNamedPipe(pipe, &overlapped_);
            const DWORD error = connected ? ERROR_PIPE_CONNECTED : GetLastError();
            if (error == ERROR_IO_PENDING) {
                pending_ = true;
                return pipe;
            }
            if (error == ERROR_PIPE_CONNECTED) {
                // A later start came between making the instance and waiting on it.
                SetEvent(event_);
                return pipe;
            }
            CloseHandle(pipe);
            // One that came and went at once leaves the instance unusable: another waits.
            if (error != ERROR_NO_DATA)
                return INVALID_HANDLE_VALUE;
        }
    }

    const std::wstring name_;
    PSECURITY_DESCRIPTOR security_;
    HANDLE event_;
    QWinEventNotifier notifier_;
    HANDLE waiting_ = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped_{};
    bool pending_ = false; // waiting_'s wait for a connection is under way
    bool broken_ = false;  // waiting_'s connection failed
    HANDLE nameFile_ = INVALID_HANDLE_VALUE;
};

} // namespace

std::unique_ptr<LocalEndpoint> listenAt(const QString &path, std::function<void()> arrived) {
    PSECURITY_DESCRIPTOR security = userOnlyDescriptor();
    if (!security)
        return nullptr;
    auto pipe = std::make_unique<PublishedPipe>(freshPipeName(), security, std::move(arrived));
    if (!pipe->open() || !pipe->publishAt(path))
        return nullptr;
    return pipe;
}

QString listenerName(const QString &path) {
    HANDLE file = CreateFileW(nativePath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    QByteArray bytes(MaxNameFileBytes, '\0');
    DWORD read = 0;
    const bool complete = ReadFile(file, bytes.data(), MaxNameFileBytes, &read, nullptr);
    CloseHandle(file);
    const QString name = QString::fromLatin1(bytes.left(complete ? qsizetype(read) : 0));
    return isFreshPipeName(name) ? name : QString();
}

} // namespace vorbix
