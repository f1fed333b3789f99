#include "common/early_end.h"

#include "common/launch_outcome.h"

#include <QRegularExpression>
#include <QTimer>

namespace vorbix {

namespace {

// What Wine writes when it has no 32-bit support: Debian's hint, or the failed
// start of a WoW64 program.
bool lacks32BitSupport(const EarlyEnd &end) {
    if (end.bitness == WindowsBitness::Bits64)
        return false; // Debian's hint comes with every program, 64-bit ones too
    // Unknown bitness is searched like Bits32. The match is case-sensitive, and the last sign
    // means two backslashes in the output, since Wine doubles them when it logs a path.
    for (const char *sign : {"wine32 is missing", "load_wow64_ntdll", "syswow64\\\\ntdll.dll"})
        if (end.wineOutput.contains(sign))
            return true;
    return false;
}

// The name that pattern's first group finds in Wine's output, or empty. Only plain
// file names pass: the output is shown to the player.
QString namedIn(const QByteArray &output, const QRegularExpression &pattern) {
    // Without a match the captured text is empty, which the caller takes as "not this cause".
    // Latin-1 gives one character per byte, so bytes that are not UTF-8 do not disturb the search.
    return pattern.match(QString::fromLatin1(output)).captured(1);
}

QString missingWindowsLibrary(const QByteArray &output) {
    // "Library d3dx9_43.dll (which is needed by" gives d3dx9_43.dll; a name with a slash or with
    // more than 64 characters does not match at all.
    static const QRegularExpression library(
        QStringLiteral("Library ([A-Za-z0-9_.+-]{1,64}) \\(which is needed by"));
    return namedIn(output, library);
}

QString missingSystemLibrary(const QByteArray &output) {
    static const QRegularExpression library(QStringLiteral(
        "error while loading shared libraries: ([A-Za-z0-9_.+-]{1,80}): cannot open"));
    return namedIn(output, library);
}

bool notAWindowsProgram(const QByteArray &output) {
    return output.contains("Bad EXE format") ||
           output.toLower().contains("not a valid win32 application");
}

// Wine's words for a program that it could not load, whatever status followed. Not
// Debian's hint alone: it comes with every start where wine32 is missing.
bool wineCouldNotLoad(const QByteArray &output) {
    for (const char *sign :
         {"load_wow64_ntdll", "(which is needed by", "error while loading shared libraries",
          "could not load", "cannot find L\""})
        if (output.contains(sign))
            return true;
    return notAWindowsProgram(output);
}

LaunchReason endedBy(const EarlyEnd &end) {
    // The signal is asked first, because exitStatus means something only when no signal ended the
    // program.
    if (end.signal != 0)
        return {QStringLiteral("Program byl hned po spuštění ukončen (signál %1).").arg(end.signal),
                QStringLiteral("The program was ended right after its start (signal %1).")
                    .arg(end.signal)};
    return {
        QStringLiteral("Program skončil hned po spuštění (stav %1).").arg(end.exitStatus),
        QStringLiteral("The program ended right after its start (status %1).").arg(end.exitStatus)};
}

} // namespace

std::chrono::milliseconds earlyEndWindowLeft(EarlyEndClock::time_point started,
                                             EarlyEndClock::time_point now) {
    const auto left = started + EarlyEndWindow - now;
    return left > EarlyEndClock::duration::zero()
               ? std::chrono::ceil<std::chrono::milliseconds>(left)
               : std::chrono::milliseconds::zero();
}

// A coarse timer (Qt's kind for long intervals) may end up to 5 % early; a precise one
// is checked against the clock all the same.
void whenEarlyEndWindowPasses(QObject *context, EarlyEndClock::time_point started,
                              std::function<void()> passed) {
    const std::chrono::milliseconds left = earlyEndWindowLeft(started, EarlyEndClock::now());
    if (left == std::chrono::milliseconds::zero()) {
        passed();
        return;
    }
    QTimer::singleShot(left, Qt::PreciseTimer, context,
                       [context, started, passed = std::move(passed)]() mutable {
                           whenEarlyEndWindowPasses(context, started, std::move(passed));
                       });
}

bool EarlyEnd::failed() const {
    return signal != 0 || exitStatus != 0 || (throughWine && wineCouldNotLoad(wineOutput));
}

LaunchReason earlyEndReason(const EarlyEnd &end) {
    if (end.throughSteam && end.signal == 0)
        return {QStringLiteral("Steam hru nespustil (stav %1). Zkontrolujte, že je hra ve Steamu "
                               "nainstalovaná a že ji na tomto účtu vlastníte.")
                    .arg(end.exitStatus),
                QStringLiteral("Steam did not start the game (status %1). Check that the game is "
                               "installed in Steam and that this account owns it.")
                    .arg(end.exitStatus)};
    if (!end.throughWine)
        return endedBy(end);
    if (lacks32BitSupport(end))
        return launchReason(LaunchOutcome::NeedsWine32);
    if (const QString dll = missingWindowsLibrary(end.wineOutput); !dll.isEmpty())
        return {QStringLiteral("Wine nenašel knihovnu %1, kterou program potřebuje. Nainstalujte "
                               "ji do prefixu Wine (například pomocí winetricks) nebo hru "
                               "přeinstalujte.")
                    .arg(dll),
                QStringLiteral("Wine did not find the library %1 that the program needs. Install "
                               "it into the Wine prefix (with winetricks, for instance) or "
                               "reinstall the game.")
                    .arg(dll)};
    if (const QString library = missingSystemLibrary(end.wineOutput); !library.isEmpty())
        return {QStringLiteral("V systému chybí knihovna %1. Nainstalujte balíček, který ji "
                               "obsahuje.")
                    .arg(library),
                QStringLiteral("The system lacks the library %1. Install the package that holds "
                               "it.")
                    .arg(library)};
    if (notAWindowsProgram(end.wineOutput))
        return launchReason(LaunchOutcome::NotAWindowsProgram);
    return endedBy(end);
}

} // namespace vorbix
