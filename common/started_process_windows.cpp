#include "common/started_process.h"
#include "common/windows_command_line.h"

#include <QDir>
#include <QObject>
#include <QProcessEnvironment>
#include <QWinEventNotifier>

#include <windows.h>

#include <algorithm>
#include <vector>

namespace vorbix {

namespace {

// Windows runs a batch file through cmd.exe, which reads the whole command line again
// and gives meaning to these characters (to "&" a second command, to "%" a variable,
// whether quoted or not). A batch file whose words hold any of them is not started.
bool isBatchFile(const QString &program) {
    return program.endsWith(QLatin1String(".bat"), Qt::CaseInsensitive) ||
           program.endsWith(QLatin1String(".cmd"), Qt::CaseInsensitive);
}

bool meansSomethingToCmd(const QString &word) {
    static const QString special = QStringLiteral("&|<>^%!\"");
    return std::any_of(word.begin(), word.end(),
                       [](QChar c) { return special.contains(c) || c.unicode() < 0x20; });
}

bool cmdWouldReadMore(const LaunchPlan &plan) {
    return isBatchFile(plan.program) &&
           (meansSomethingToCmd(plan.program) ||
            std::any_of(plan.arguments.begin(), plan.arguments.end(), meansSomethingToCmd));
}

QString commandLineOf(const LaunchPlan &plan) {
    QStringList words{windows_command_line::programWord(QDir::toNativeSeparators(plan.program))};
    for (const QString &argument : plan.arguments)
        words << windows_command_line::programWord(argument);
    return words.join(QLatin1Char(' '));
}

// The variables we were started with and the plan's over them, as CreateProcessW takes
// them: each "NAME=value" ends with a zero, and a zero more ends the block.
std::vector<wchar_t> environmentBlockOf(const LaunchPlan &plan) {
    QStringList entries = startEnvironment().toStringList();
    for (const auto &[name, value] : plan.variables()) {
        entries.removeIf([&name](const QString &entry) {
            return entry.section(QLatin1Char('='), 0, 0).compare(name, Qt::CaseInsensitive) == 0;
        });
        entries << name + QLatin1Char('=') + value;
    }
    std::vector<wchar_t> block;
    for (const QString &entry : entries) {
        const std::wstring wide = entry.toStdWString();
        block.insert(block.end(), wide.begin(), wide.end());
        block.push_back(L'\0');
    }
    block.push_back(L'\0');
    if (entries.isEmpty())
        block.push_back(L'\0');
    return block;
}

// Watches one started program through its process handle: tells an end within the
// window, then lets the program go and deletes itself. The program is never held.
class StartWatch : public QObject {
public:
    StartWatch(HANDLE process, EarlyEndClock::time_point started, EarlyEnd end,
               EarlyEndHandler onEarlyEnd)
        : process_(process)
        , end_(std::move(end))
        , onEarlyEnd_(std::move(onEarlyEnd))
        , notifier_(process) {
        connect(&notifier_, &QWinEventNotifier::activated, this, &StartWatch::ended);
        whenEarlyEndWindowPasses(this, started, [this] { windowPassed(); });
    }
    ~StartWatch() override { CloseHandle(process_); }

private:
    void ended() {
        DWORD status = 0;
        GetExitCodeProcess(process_, &status);
        end_.exitStatus = int(status);
        if (onEarlyEnd_)
            onEarlyEnd_(end_);
        release();
    }

    // An end just before the deadline may still wait for its turn in the event loop.
    void windowPassed() {
        if (WaitForSingleObject(process_, 0) == WAIT_OBJECT_0)
            ended();
        else
            release();
    }

    void release() {
        notifier_.setEnabled(false);
        deleteLater();
    }

    HANDLE process_;
    EarlyEnd end_;
    EarlyEndHandler onEarlyEnd_;
    QWinEventNotifier notifier_;
};

} // namespace

bool startProgram(const LaunchPlan &plan, EarlyEndHandler onEarlyEnd) {
    if (cmdWouldReadMore(plan))
        return false;
    std::wstring commandLine = commandLineOf(plan).toStdWString();
    const std::wstring program = QDir::toNativeSeparators(plan.program).toStdWString();
    const std::wstring folder = QDir::toNativeSeparators(plan.workingFolder).toStdWString();
    std::vector<wchar_t> environment = environmentBlockOf(plan);
    const EarlyEndClock::time_point startedAt = EarlyEndClock::now();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // Nothing of ours is inherited: no handle, no console of the client.
    const BOOL ok = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                   CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP |
                                       CREATE_DEFAULT_ERROR_MODE,
                                   environment.empty() ? nullptr : environment.data(),
                                   folder.empty() ? nullptr : folder.c_str(), &startup, &started);
    if (!ok)
        return false;
    CloseHandle(started.hThread);
    EarlyEnd end;
    end.throughSteam = plan.throughSteam;
    end.bitness = plan.bitness;
    new StartWatch(started.hProcess, startedAt, std::move(end), std::move(onEarlyEnd));
    return true;
}

} // namespace vorbix
