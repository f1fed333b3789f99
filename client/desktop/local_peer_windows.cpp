#include "client/desktop/local_peer.h"

#include <QDir>

#include <memory>
#include <string>

// The other Windows headers build on windows.h.
// clang-format off
#include <windows.h>
#include <sddl.h>
#include <shlobj.h>
// clang-format on

namespace vorbix {

namespace {

// The acquirer holds the first byte for as long as it runs, and the second once it holds
// the first: a look at the second never stands in the way of an acquirer.
constexpr DWORD HeldByte = 0;
constexpr DWORD ShownByte = 1;

struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

std::wstring nativePath(const QString &path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// The SID of the user a process runs as, as text; empty when it cannot be known.
QString userOfProcess(HANDLE process) {
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &rawToken))
        return {};
    const Handle token(rawToken);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    auto buffer = std::make_unique<char[]>(size);
    auto *user = reinterpret_cast<TOKEN_USER *>(buffer.get());
    LPWSTR text = nullptr;
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, user, size, &size) ||
        !ConvertSidToStringSidW(user->User.Sid, &text))
        return {};
    const QString sid = QString::fromWCharArray(text);
    LocalFree(text);
    return sid;
}

OVERLAPPED byteAt(DWORD offset) {
    OVERLAPPED at{};
    at.Offset = offset;
    return at;
}

bool lockByte(HANDLE file, DWORD offset, DWORD flags) {
    OVERLAPPED at = byteAt(offset);
    return LockFileEx(file, flags, 0, 1, 0, &at);
}

} // namespace

QString thisUserId() {
    static const QString sid = userOfProcess(GetCurrentProcess());
    return sid;
}

bool peerIsThisUser(qintptr socketDescriptor) {
    const auto pipe = reinterpret_cast<HANDLE>(socketDescriptor);
    DWORD end = 0;
    ULONG peer = 0;
    if (!GetNamedPipeInfo(pipe, &end, nullptr, nullptr, nullptr))
        return false;
    const BOOL known = (end & PIPE_SERVER_END) ? GetNamedPipeClientProcessId(pipe, &peer)
                                               : GetNamedPipeServerProcessId(pipe, &peer);
    if (!known)
        return false;
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, peer));
    return process && !thisUserId().isEmpty() && userOfProcess(process.get()) == thisUserId();
}

bool peerHasHungUp(qintptr socketDescriptor) {
    DWORD available = 0;
    return !PeekNamedPipe(reinterpret_cast<HANDLE>(socketDescriptor), nullptr, 0, nullptr,
                          &available, nullptr);
}

std::optional<QString> privateFolder(QString &refusal) {
    PWSTR local = nullptr;
    const HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local);
    const QString localData = SUCCEEDED(found) ? QString::fromWCharArray(local) : QString();
    CoTaskMemFree(local);
    if (localData.isEmpty()) {
        refusal = QStringLiteral("this user's local application data folder is not known");
        return std::nullopt;
    }
    const QString ours = QDir::fromNativeSeparators(localData) + QStringLiteral("/Vorbix");
    if (!QDir().mkpath(ours)) {
        refusal = ours + QStringLiteral(" cannot be made");
        return std::nullopt;
    }
    return ours;
}

ProcessLock::ProcessLock(QString path)
    : path_(std::move(path)) {}

ProcessLock::~ProcessLock() {
    if (file_ != -1)
        CloseHandle(reinterpret_cast<HANDLE>(file_));
}

// A byte-range lock goes when its handle closes, crash or not; the handle is not
// inheritable, so no started program keeps it.
bool ProcessLock::acquire() {
    if (file_ == -1)
        file_ = reinterpret_cast<qintptr>(CreateFileW(nativePath(path_).c_str(),
                                                      GENERIC_READ | GENERIC_WRITE,
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    const auto file = reinterpret_cast<HANDLE>(file_);
    if (file == INVALID_HANDLE_VALUE ||
        !lockByte(file, HeldByte, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY))
        return false;
    // Only a look that lets go at once can hold this byte now.
    if (lockByte(file, ShownByte, LOCKFILE_EXCLUSIVE_LOCK))
        return true;
    OVERLAPPED at = byteAt(HeldByte);
    UnlockFileEx(file, 0, 1, 0, &at);
    return false;
}

bool ProcessLock::heldElsewhere() const {
    const Handle file(CreateFileW(nativePath(path_).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE)
        return false;
    if (!lockByte(file.get(), ShownByte, LOCKFILE_FAIL_IMMEDIATELY))
        return true;
    OVERLAPPED at = byteAt(ShownByte);
    UnlockFileEx(file.get(), 0, 1, 0, &at);
    return false;
}

} // namespace vorbix
