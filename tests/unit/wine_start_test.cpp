// What is known about a Windows game before and after its start through Wine: where a
// path with a drive letter lies in the prefix, what a program's header says, whether
// the Wine can run 32-bit programs, and what Wine's own output says went wrong.

#include "common/early_end.h"
#include "common/launcher.h"
#include "common/program_file.h"
#include "common/windows_path.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorbix {
namespace {

// Makes the parent folders first, so a test can name a deep path in one call. The executable flag
// adds the owner's bit to the permissions the file already has. A failed open ends only this
// helper, not the test that called it.
void writeFile(const QString &path, const QByteArray &bytes, bool executable = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

// ---------------------------------------------------------------- drive letters

TEST(DrivePath, OnlyALetterColonAndSeparatorMakeOne) {
    const std::pair<const char *, bool> cases[] = {
        {"C:\\Hry\\hl.exe", true},
        {"c:/Hry/hl.exe", true},
        {"Z:\\", true},
        {"C:", false},
        {"C:hl.exe", false},
        {"CC:\\hl.exe", false},
        {"1:\\hl.exe", false},
        {"/home/C:\\hl.exe", false},
        {"cesta", false},
        {"", false},
        {"\\\\server\\hl.exe", false},
    };
    for (const auto &[path, drive] : cases)
        EXPECT_EQ(isDrivePath(QString::fromUtf8(path)), drive) << path;
}

// A prefix as Wine lays it out: drive_c, a dosdevices link for c: and one for d: to a
// folder outside, and games in folders whose letter case differs from the paths.
class DrivePathInPrefix : public ::testing::Test {
protected:
    // Runs before each test of the fixture. The c: link is relative and resolves from inside
    // dosdevices; d: is absolute and leads out of the prefix. The programs hold only MZ, enough to
    // exist but too short to tell their bitness.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        writeFile(prefix() + "/drive_c/Hry/Call of Duty 2/CoD2MP_s.exe", "MZ");
        writeFile(prefix() + "/drive_c/Hry a věci/Čeština/Hra.exe", "MZ");
        writeFile(home.filePath("cdrom/Setup/SETUP.EXE"), "MZ");
        QDir().mkpath(prefix() + "/dosdevices");
        QFile::link("../drive_c", prefix() + "/dosdevices/c:");
        QFile::link(home.filePath("cdrom"), prefix() + "/dosdevices/d:");
    }
    // The space in the folder name is deliberate test data: it shows up if a path is ever split
    // into words on its way to Wine's arguments.
    QString prefix() const { return home.filePath("Wine prefix"); }

    // Each test gets its own fixture and so its own folder, deleted with it. That is why one test
    // may remove dosdevices without harm to the others.
    QTemporaryDir home;
};

TEST_F(DrivePathInPrefix, NamesTheFileOnDiskWhateverTheLetterCase) {
    struct Case {
        const char *path;
        const char *file; // under the temporary home; null: the prefix has no such drive
    };
    // Parts found on disk take the disk's spelling, with letters such as Ě matched too. Doubled
    // separators and single dots vanish. In \Hry\..\..\..\Hry the first .. returns to the root of
    // the drive and the other two stay there, so a path cannot climb out of it. For the missing
    // Chybí the rest is kept as written, and a result is still given.
    const Case cases[] = {
        {"C:\\Hry\\Call of Duty 2\\CoD2MP_s.exe",
         "Wine prefix/dosdevices/c:/Hry/Call of Duty 2/CoD2MP_s.exe"},
        {"c:\\HRY\\call of duty 2\\cod2mp_s.EXE",
         "Wine prefix/dosdevices/c:/Hry/Call of Duty 2/CoD2MP_s.exe"},
        {"C:/Hry//Call of Duty 2/CoD2MP_s.exe",
         "Wine prefix/dosdevices/c:/Hry/Call of Duty 2/CoD2MP_s.exe"},
        {"C:\\HRY A VĚCI\\čEŠTINA\\hra.exe",
         "Wine prefix/dosdevices/c:/Hry a věci/Čeština/Hra.exe"},
        {"C:\\Hry\\..\\..\\..\\Hry\\.\\Call of Duty 2\\CoD2MP_s.exe",
         "Wine prefix/dosdevices/c:/Hry/Call of Duty 2/CoD2MP_s.exe"},
        {"d:\\setup\\setup.exe", "Wine prefix/dosdevices/d:/Setup/SETUP.EXE"},
        {"C:\\Hry\\Chybí\\hra.exe", "Wine prefix/dosdevices/c:/Hry/Chybí/hra.exe"},
        {"E:\\Hry\\hra.exe", nullptr},
    };
    for (const Case &c : cases) {
        const std::optional<QString> file = fileInPrefix(QString::fromUtf8(c.path), prefix());
        // A drive without a link gives no path at all, unlike a missing file on a known drive. The
        // loop must go on here, because the checks below use the value.
        if (!c.file) {
            EXPECT_FALSE(file.has_value()) << c.path;
            continue;
        }
        // Has to be an assertion that ends the test: reading *file from an empty optional would be
        // undefined.
        ASSERT_TRUE(file.has_value()) << c.path;
        // The result goes through the dosdevices link by name; it is not resolved to drive_c or to
        // the folder outside.
        EXPECT_EQ(*file, home.filePath(QString::fromUtf8(c.file))) << c.path;
    }
}

// A prefix without dosdevices (never run) still has its C: drive.
TEST_F(DrivePathInPrefix, DriveCWithoutDosDevices) {
    // Only the links go away; drive_c, which c: pointed to, stays with its games.
    QDir(prefix() + "/dosdevices").removeRecursively();
    EXPECT_EQ(fileInPrefix("C:\\hry\\call of duty 2\\cod2mp_s.exe", prefix()),
              home.filePath("Wine prefix/drive_c/Hry/Call of Duty 2/CoD2MP_s.exe"));
    // Only C: has a folder of its own to fall back on. D: was known through its link alone and is
    // gone with it.
    EXPECT_FALSE(fileInPrefix("D:\\setup\\setup.exe", prefix()).has_value());
}

// The plan takes the player's prefix: the file inside it, its folder as the working
// folder, and WINEPREFIX for Wine. The path stays as written for the player.
TEST_F(DrivePathInPrefix, PlanRunsTheGameInThePlayersPrefix) {
    // The environment belongs to the whole process, so the old value is kept and put back once the
    // last plan is made, before the checks, and later tests do not see this prefix.
    const QByteArray saved = qgetenv("WINEPREFIX");
    qputenv("WINEPREFIX", QFile::encodeName(prefix()));
    // This script has no wine32 line, so its 32-bit support is unknown, and so is the bitness of a
    // game holding only MZ. Neither may stop the plan, which is why Started is expected below.
    writeFile(home.filePath("bin/wine"), "#!/bin/sh\n", true);

    const LaunchPlan plan =
        games::planLaunch("C:\\HRY\\Call of Duty 2\\CoD2MP_s.exe",
                          "+connect cod2.tarnhold.example:28960", home.filePath("bin/wine"));
    // Two failures that must stay apart: F: has no link in the prefix, while C: exists but the
    // file on it does not.
    const LaunchPlan noDrive = games::planLaunch("F:\\CoD2MP_s.exe", "", home.filePath("bin/wine"));
    const LaunchPlan missing =
        games::planLaunch("C:\\Hry\\CoD4\\iw3mp.exe", "", home.filePath("bin/wine"));
    qputenv("WINEPREFIX", saved);

    EXPECT_EQ(plan.outcome, LaunchOutcome::Started);
    EXPECT_EQ(plan.program, home.filePath("bin/wine"));
    // The file comes first and stays one argument despite its spaces, with the folder's case
    // corrected from HRY to Hry. The player's arguments are split at the space into two.
    EXPECT_EQ(
        plan.arguments,
        (QStringList{home.filePath("Wine prefix/dosdevices/c:/Hry/Call of Duty 2/CoD2MP_s.exe"),
                     "+connect", "cod2.tarnhold.example:28960"}));
    // The working folder keeps its closing slash; a comparison without it would fail.
    EXPECT_EQ(plan.workingFolder, home.filePath("Wine prefix/dosdevices/c:/Hry/Call of Duty 2/"));
    EXPECT_EQ(plan.winePrefix, prefix());
    EXPECT_EQ(noDrive.outcome, LaunchOutcome::NoSuchDrive);
    EXPECT_EQ(missing.outcome, LaunchOutcome::FileMissing);
}

// ---------------------------------------------------------------- program headers

// The smallest header a Windows program has: "MZ", the offset of "PE\0\0" at 0x3c, and
// the machine right after it.
QByteArray peHeader(quint8 machineLow, quint8 machineHigh) {
    // Builds 64 zero bytes and then fills in the fields. The offset at 0x3c is 0x40, the very end
    // of this block, so the signature appended next lies exactly where it points.
    QByteArray bytes(0x40, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    bytes[0x3c] = 0x40;
    // The length is given because a plain literal would end at the first zero byte and leave only
    // PE.
    bytes += QByteArray("PE\0\0", 4);
    // The machine number is stored low byte first: 0x4c, 0x01 stands for 0x014c and 0x64, 0x86 for
    // 0x8664.
    bytes += char(machineLow);
    bytes += char(machineHigh);
    bytes += QByteArray(16, '\0');
    return bytes;
}

TEST(ProgramHeader, TellsTheBitnessOfAWindowsProgram) {
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QByteArray bytes;
        WindowsBitness bitness;
    };
    // In dos.exe the offset is zero and leads back to MZ, not to a PE signature; short.exe ends
    // before the offset. Both are unknown, while an .exe without MZ is no program. The extension
    // counts as well, in either case: start.bat lacks MZ yet is only unknown, and old.com is
    // unknown in spite of a full 32-bit header.
    const Case cases[] = {
        {"hl.exe", peHeader(0x4c, 0x01), WindowsBitness::Bits32},
        {"UT2004.EXE", peHeader(0x4c, 0x01), WindowsBitness::Bits32},
        {"recorder.exe", peHeader(0x64, 0x86), WindowsBitness::Bits64},
        {"arm.exe", peHeader(0x64, 0xaa), WindowsBitness::Bits64},
        {"itanium.exe", peHeader(0x00, 0x02), WindowsBitness::Unknown},
        {"dos.exe", QByteArray("MZ") + QByteArray(200, '\0'), WindowsBitness::Unknown},
        {"short.exe", "MZ", WindowsBitness::Unknown},
        {"text.exe", "hello\n", WindowsBitness::NotAProgram},
        {"empty.exe", "", WindowsBitness::NotAProgram},
        {"start.bat", "@echo off\r\n", WindowsBitness::Unknown},
        {"old.com", peHeader(0x4c, 0x01), WindowsBitness::Unknown},
    };
    for (const Case &c : cases) {
        writeFile(dir.filePath(c.name), c.bytes);
        EXPECT_EQ(windowsBitnessOf(dir.filePath(c.name)), c.bitness) << c.name;
    }
    // A file that cannot be read is unknown, not NotAProgram: nothing was seen that would speak
    // against it.
    EXPECT_EQ(windowsBitnessOf(dir.filePath("missing.exe")), WindowsBitness::Unknown);
}

// Debian's and Ubuntu's wine script names its 32-bit loader; a loader itself says its
// class; anything else cannot be known before the start.
TEST(WineSupport, ThirtyTwoBitsAsFarAsTheWineShows) {
    QTemporaryDir dir;
    // The literal is split because E is a hex digit: written together, \x7fE would be read as one
    // escape. The byte after ELF is the class, 1 for 32-bit and 2 for 64-bit.
    writeFile(dir.filePath("lib/wine32-loader"),
              "\x7f"
              "ELF\x01",
              true);
    // A cut-down wrapper script; %1 is filled in with the path of the 32-bit loader, so the same
    // text serves a Wine that has the loader and one that lacks it.
    const QByteArray debianScript = "#!/bin/sh -e\n\nwine32=%1\nwine64=/usr/lib/wine/wine64\n"
                                    "\nif test -x $wine32; then\n    wine=$wine32\nfi\n";
    writeFile(dir.filePath("with32/wine"),
              QByteArray(debianScript)
                  .replace("%1", QFile::encodeName(dir.filePath("lib/wine32-loader"))),
              true);
    // The script names a loader that is not on disk, which is the one sign here that gives a
    // definite No.
    writeFile(dir.filePath("without32/wine"),
              QByteArray(debianScript).replace("%1", QFile::encodeName(dir.filePath("lib/absent"))),
              true);
    writeFile(dir.filePath("other/wine"), "#!/bin/sh\nexec /opt/wine/bin/wine \"$@\"\n", true);
    writeFile(dir.filePath("elf32/wine"),
              QByteArray("\x7f"
                         "ELF\x01\x01\x01",
                         7),
              true);
    writeFile(dir.filePath("elf64/wine64"),
              QByteArray("\x7f"
                         "ELF\x02\x01\x01",
                         7),
              true);
    // The link has to be followed to the script behind it, so it gets the same answer as the
    // script.
    QFile::link(dir.filePath("without32/wine"), dir.filePath("linked-wine"));

    // A 64-bit loader is unknown rather than No, as its class does not show whether a 32-bit one
    // stands beside it. The script that only hands over to another Wine is unknown for the same
    // reason: it names no wine32.
    const std::pair<const char *, Wine32Support> cases[] = {
        {"with32/wine", Wine32Support::Yes},      {"without32/wine", Wine32Support::No},
        {"linked-wine", Wine32Support::No},       {"other/wine", Wine32Support::Unknown},
        {"elf32/wine", Wine32Support::Yes},       {"elf64/wine64", Wine32Support::Unknown},
        {"missing/wine", Wine32Support::Unknown},
    };
    for (const auto &[wine, support] : cases)
        EXPECT_EQ(wine32SupportOf(dir.filePath(wine)), support) << wine;
}

// A 32-bit game is refused before the start where the Wine has no 32-bit support;
// a 64-bit one still goes, and so does a 32-bit one where that cannot be known.
TEST(WineSupport, PlanRefusesA32BitGameBeforeTheStart) {
    QTemporaryDir dir;
    writeFile(dir.filePath("games/hl.exe"), peHeader(0x4c, 0x01));
    writeFile(dir.filePath("games/ut2004.exe"), peHeader(0x64, 0x86));
    writeFile(dir.filePath("games/readme.exe"), "readme");
    // Names a loader that does not exist, so this Wine surely lacks 32-bit support. The script
    // wine-elsewhere says nothing about it and leaves the question open.
    writeFile(dir.filePath("wine"),
              "#!/bin/sh -e\nwine32=" + QFile::encodeName(dir.filePath("none")) + "\n", true);
    writeFile(dir.filePath("wine-elsewhere"), "#!/bin/sh\n", true);

    // Reduces a plan to its outcome, so the checks below differ only in the pair of game and Wine.
    const auto outcome = [&](const char *game, const char *wine) {
        return games::planLaunch(dir.filePath(game), "", dir.filePath(wine)).outcome;
    };
    // The refusal needs both facts, a 32-bit header and a Wine known to lack support. Changing
    // either one, as the next two lines do, lets the start go ahead.
    EXPECT_EQ(outcome("games/hl.exe", "wine"), LaunchOutcome::NeedsWine32);
    EXPECT_EQ(outcome("games/ut2004.exe", "wine"), LaunchOutcome::Started);
    EXPECT_EQ(outcome("games/hl.exe", "wine-elsewhere"), LaunchOutcome::Started);
    EXPECT_EQ(outcome("games/readme.exe", "wine-elsewhere"), LaunchOutcome::NotAWindowsProgram);
}

// ---------------------------------------------------------------- what Wine said

TEST(EarlyEndReason, NamesTheCauseWhereWineNamesIt) {
    // The full expected text, commands and line breaks included, shared by the cases where
    // different output leads to the same cause.
    const char *noWine32 =
        "This is a 32-bit Windows program, and the Wine here cannot run 32-bit programs. On "
        "Debian and Ubuntu, as root:\ndpkg --add-architecture i386\napt-get update\n"
        "apt-get install wine32:i386";
    struct Case {
        const char *label;
        bool throughWine;
        WindowsBitness bitness;
        int status;
        int signal;
        const char *output;
        const char *english;
    };
    // The wow64 failure is enough by itself, even with unknown bitness or status 0. For a 64-bit
    // game the wine32 hint is passed over and the missing DLL is named. A library name with
    // characters like < is not repeated to the player; the status is told instead. For a native
    // program the output is not searched, so its words about wine32 change nothing.
    const Case cases[] = {
        {"debian hint", true, WindowsBitness::Bits32, 1, 0,
         "it looks like wine32 is missing, you should install it.\nmultiarch needs to be "
         "enabled first.  as root, please\n",
         noWine32},
        {"wow64 start failed", true, WindowsBitness::Unknown, 1, 0,
         "0108:err:environ:init_peb starting L\"Z:\\\\tmp\\\\hl.exe\" in experimental wow64 "
         "mode\n0108:err:module:load_wow64_ntdll failed to load "
         "L\"\\\\??\\\\C:\\\\windows\\\\syswow64\\\\ntdll.dll\" error c0000135\n",
         noWine32},
        {"wow64 start failed, status 0", true, WindowsBitness::Bits32, 0, 0,
         "0108:err:module:load_wow64_ntdll failed to load "
         "L\"\\\\??\\\\C:\\\\windows\\\\syswow64\\\\ntdll.dll\" error c0000135\n",
         noWine32},
        {"64-bit game, hint and a missing dll", true, WindowsBitness::Bits64, 53, 0,
         "it looks like wine32 is missing, you should install it.\n0024:err:module:import_dll "
         "Library d3dx9_43.dll (which is needed by L\"Z:\\\\hry\\\\ut.exe\") not found\n",
         "Wine did not find the library d3dx9_43.dll that the program needs. Install it into "
         "the Wine prefix (with winetricks, for instance) or reinstall the game."},
        {"system library", true, WindowsBitness::Bits64, 127, 0,
         "/usr/lib/wine/wine64: error while loading shared libraries: libwine.so.1: cannot open "
         "shared object file: No such file or directory\n",
         "The system lacks the library libwine.so.1. Install the package that holds it."},
        {"bad exe", true, WindowsBitness::Unknown, 1, 0, "wine: Bad EXE format for Z:\\hra.exe.\n",
         "The file is not a valid Windows program."},
        {"a name that is no file name", true, WindowsBitness::Bits64, 53, 0,
         "err:module:import_dll Library <b>x</b>.dll (which is needed by L\"a\") not found\n",
         "The program ended right after its start (status 53)."},
        {"nothing said", true, WindowsBitness::Bits64, 3, 0, "",
         "The program ended right after its start (status 3)."},
        {"native status", false, WindowsBitness::Unknown, 1, 0, "wine32 is missing",
         "The program ended right after its start (status 1)."},
        {"native signal", false, WindowsBitness::Unknown, 0, 11, "",
         "The program was ended right after its start (signal 11)."},
    };
    for (const Case &c : cases) {
        EarlyEnd end;
        end.throughWine = c.throughWine;
        end.bitness = c.bitness;
        end.exitStatus = c.status;
        end.signal = c.signal;
        end.wineOutput = c.output;
        // Each case must count as a failure before its reason is asked for, including the two with
        // status 0: one fails by Wine's words, the other by its signal.
        EXPECT_TRUE(end.failed()) << c.label;
        EXPECT_EQ(earlyEndReason(end).english, QString::fromUtf8(c.english)) << c.label;
    }
}

TEST(EarlyEndReason, CzechToo) {
    EarlyEnd end;
    end.throughWine = true;
    end.bitness = WindowsBitness::Bits32;
    end.exitStatus = 1;
    end.wineOutput = "it looks like wine32 is missing, you should install it.\n";
    EXPECT_EQ(earlyEndReason(end).czech,
              "Je to 32bitový program pro Windows a zdejší Wine 32bitové programy spouštět "
              "neumí. V Debianu a Ubuntu jako root:\ndpkg --add-architecture i386\n"
              "apt-get update\napt-get install wine32:i386");
    // The same object goes on with Wine's output still in it. Once throughWine is false that
    // output no longer counts, and with status 0 the signal is what remains to report.
    end.throughWine = false;
    end.exitStatus = 0;
    end.signal = 6;
    EXPECT_EQ(earlyEndReason(end).czech, "Program byl hned po spuštění ukončen (signál 6).");
}

TEST(EarlyEndReason, StatusZeroIsAStart) {
    EarlyEnd end;
    // A fresh EarlyEnd has nothing that speaks of failure; the status set next is alone enough to
    // change that.
    EXPECT_FALSE(end.failed());
    end.exitStatus = 1;
    EXPECT_TRUE(end.failed());
}

// Some Wine builds end with status 0 after they gave up on the program: their words
// make it a failed start all the same, and only theirs.
TEST(EarlyEndReason, WineThatCouldNotLoadTheProgramFailedWhateverItsStatus) {
    struct Case {
        const char *label;
        bool throughWine;
        WindowsBitness bitness;
        const char *output;
        bool failed;
    };
    const Case cases[] = {
        {"wow64 start failed", true, WindowsBitness::Unknown,
         "0108:err:module:load_wow64_ntdll failed to load "
         "L\"\\\\??\\\\C:\\\\windows\\\\syswow64\\\\ntdll.dll\" error c0000135\n"
         "0108:err:virtual:virtual_setup_exception stack overflow 1616 bytes addr "
         "0x7bc4d4a7 stack 0x7ffe0a30\n",
         true},
        {"a dll not found", true, WindowsBitness::Bits32,
         "0024:err:module:import_dll Library MSVCR71.dll (which is needed by "
         "L\"C:\\\\Hry\\\\hl.exe\") not found\n",
         true},
        {"a system library", true, WindowsBitness::Bits64,
         "wine64: error while loading shared libraries: libgnutls.so.30: cannot open shared "
         "object file\n",
         true},
        {"could not load kernel32", true, WindowsBitness::Bits64,
         "wine: could not load kernel32.dll, status c0000135\n", true},
        {"no such file", true, WindowsBitness::Bits64,
         "wine: cannot find L\"C:\\\\windows\\\\system32\\\\hra.exe\"\n", true},
        {"bad exe", true, WindowsBitness::Unknown, "wine: Bad EXE format for Z:\\hra.exe.\n", true},
        {"debian's hint with a program that ran", true, WindowsBitness::Bits64,
         "it looks like wine32 is missing, you should install it.\n", false},
        {"fixme lines of a program that ran", true, WindowsBitness::Bits32,
         "0024:fixme:dbghelp:elf_search_auxv can't find symbol in module\n", false},
        {"a native program's words", false, WindowsBitness::Unknown,
         "wine: could not load kernel32.dll\n", false},
    };
    for (const Case &c : cases) {
        // A new object for each case, with status and signal left at their defaults, so only
        // Wine's output can make failed() true.
        EarlyEnd end;
        end.throughWine = c.throughWine;
        end.bitness = c.bitness;
        end.wineOutput = c.output;
        EXPECT_EQ(end.failed(), c.failed) << c.label;
    }
}

} // namespace
} // namespace vorbix
