/*
 * Turns the outcome of a start into text for the player, a Czech and English pair built from fixed
 * strings. One function picks the reason by outcome, the other gives a title that is the same for
 * all of them. Neither keeps state or sees the program concerned, so the texts carry no path or
 * file name; a caller that wants to show one has to add it.
 */
#include "common/launch_outcome.h"

namespace vorbix {

// There is a case for each enumerator and no default, so a compiler that checks enum switches can
// report an outcome added without a text; a default would silence that. The pairs are filled by
// position, Czech first: two swapped strings still compile and show the wrong language.
LaunchReason launchReason(LaunchOutcome outcome) {
    switch (outcome) {
    // Not a failure, so it has no reason and falls to the empty pair at the end.
    case LaunchOutcome::Started:
        break;
    case LaunchOutcome::PathNotChosen:
        return {QStringLiteral("Cesta k programu není zvolena. Zvolte ji v nastavení."),
                QStringLiteral("No program has been chosen. Choose its path in the settings.")};
    case LaunchOutcome::FileMissing:
        return {QStringLiteral("Soubor nebyl nalezen."), QStringLiteral("The file was not found.")};
    case LaunchOutcome::NotExecutable:
        return {QStringLiteral("Soubor není spustitelný program."),
                QStringLiteral("The file may not be executed.")};
    case LaunchOutcome::WineMissing:
        return {QStringLiteral("Program pro Windows potřebuje Wine, ale Wine nebyl nalezen."),
                QStringLiteral("This Windows program needs Wine, and Wine was not found.")};
    case LaunchOutcome::NeedsWine32:
        // The order of the commands matters: the i386 package lists can be fetched only once that
        // architecture is added, and wine32:i386 is found only in those lists. The line breaks
        // keep them apart for copying, so the text has to be shown on several lines.
        return {QStringLiteral("Je to 32bitový program pro Windows a zdejší Wine 32bitové "
                               "programy spouštět neumí. V Debianu a Ubuntu jako root:\n"
                               "dpkg --add-architecture i386\napt-get update\n"
                               "apt-get install wine32:i386"),
                QStringLiteral("This is a 32-bit Windows program, and the Wine here cannot run "
                               "32-bit programs. On Debian and Ubuntu, as root:\n"
                               "dpkg --add-architecture i386\napt-get update\n"
                               "apt-get install wine32:i386")};
    case LaunchOutcome::NotAWindowsProgram:
        return {QStringLiteral("Soubor není platný program pro Windows."),
                QStringLiteral("The file is not a valid Windows program.")};
    case LaunchOutcome::NoSuchDrive:
        return {QStringLiteral("Prefix Wine tuto jednotku nemá. Přidejte ji ve winecfg "
                               "(Jednotky) nebo zvolte cestu znovu."),
                QStringLiteral("The Wine prefix has no such drive. Add it in winecfg (Drives) "
                               "or choose the path again.")};
    case LaunchOutcome::SteamMissing:
        return {QStringLiteral("Hra je v knihovně Steamu, ale Steam nebyl nalezen. Nainstalujte "
                               "Steam nebo zvolte cestu znovu."),
                QStringLiteral("The game is in a Steam library, and Steam was not found. Install "
                               "Steam or choose the path again.")};
    case LaunchOutcome::OwnersWineMissing:
        return {QStringLiteral("Spouštěč, kterému hra patří, ji spouští sestavením Wine nebo "
                               "Protonu, které zde není nainstalováno. Nainstalujte je v tom "
                               "spouštěči, nebo tam pro hru zvolte jinou verzi Wine."),
                QStringLiteral("The launcher that owns this game starts it with a Wine or Proton "
                               "build that is not installed here. Install it in that launcher, "
                               "or choose another Wine version for the game there.")};
    case LaunchOutcome::Refused:
        return {QStringLiteral("Systém program nespustil."),
                QStringLiteral("The system could not start the program.")};
    }
    // Reached for Started, and for a number cast to the enum that matches no case. Both strings
    // are empty.
    return {};
}

LaunchReason launchFailureTitle() {
    return {QStringLiteral("Program nelze spustit"), QStringLiteral("Cannot start the program")};
}

} // namespace vorbix
