// Our reader on the registry that Debian's Wine writes: a fresh prefix, values added by
// Wine's own reg.exe (one with Czech letters, which Wine writes as \x escapes), then
// the games found in it.

#include "common/games/known_games.h"
#include "common/games/wine_prefixes.h"
#include "common/games/wine_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorbix::games {
namespace {

const QString Cod2Key = QStringLiteral("Software\\Wow6432Node\\Activision\\Call of Duty 2");
const QString Avp2Key =
    QStringLiteral("Software\\Wow6432Node\\Monolith Productions\\Aliens vs. Predator 2\\1.0");

class RealWine : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo(VORBIX_WINE).isExecutable())
            GTEST_SKIP() << "no wine";
        // Links are resolved so that the paths compared at the end match even where the temporary
        // folder is reached through a link.
        home_ = QFileInfo(dir_.path()).canonicalFilePath();
        prefix_ = home_ + QStringLiteral("/prefix");
    }

    // Wine in a home of its own, without a display and without menu entries.
    void wine(const QStringList &arguments, const QString &program = VORBIX_WINE) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("HOME"), home_);
        environment.insert(QStringLiteral("WINEPREFIX"), prefix_);
        environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        // The empty value disables mscoree and mshtml, which keeps a fresh prefix from asking to
        // install Mono and Gecko.
        environment.insert(QStringLiteral("WINEDLLOVERRIDES"),
                           QStringLiteral("mscoree,mshtml=;winemenubuilder.exe=d"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        // Three minutes, because the first call also creates the prefix. A failed ASSERT leaves
        // only this helper, which is why it returns void.
        ASSERT_TRUE(process.waitForFinished(180000)) << arguments.join(' ').toStdString();
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    // /f overwrites without a question that nobody would answer here; with no /t the value is a
    // string.
    void regAdd(const QString &key, const QString &name, const QString &data) const {
        wine({"reg", "add", "HKLM\\" + key, "/v", name, "/d", data, "/f"});
    }

    void place(const char *program, const QString &relative) const {
        // QFile::copy creates no folders, so they have to be there first.
        QDir().mkpath(QFileInfo(prefix_ + relative).path());
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(VORBIX_PROGRAMS_DIR "/") + program, prefix_ + relative));
    }

    QTemporaryDir dir_;
    QString home_;
    QString prefix_;
};

TEST_F(RealWine, OurReaderReadsWhatWineWrote) {
    regAdd(Cod2Key, "InstallPath", "C:\\Games\\Call of Duty 2");
    regAdd(Avp2Key, "InstallDir", QString::fromUtf8("C:\\Hry\\Příšerný"));
    // Wine's server keeps the registry in memory and writes the files later; -w waits until it has
    // ended, so system.reg is complete before it is read.
    wine({"-w"}, QStringLiteral("wineserver"));

    const QString systemReg = prefix_ + QStringLiteral("/system.reg");
    QFile file(systemReg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.startsWith("WINE REGISTRY Version 2\n"));
    // The number of hex digits depends on what follows: ř is \x159 because a backslash comes next,
    // but š is \x0161 because the e after it would otherwise be read as one more digit.
    EXPECT_TRUE(written.contains(R"("InstallDir"="C:\\Hry\\P\x159\xed\x0161ern\xfd")"));
    EXPECT_LT(written.size(), WineRegistry::MaxFileSize);

    const WineRegistry registry = WineRegistry::read(systemReg);
    EXPECT_EQ(registry.text(Cod2Key, "InstallPath"), "C:\\Games\\Call of Duty 2");
    EXPECT_EQ(registry.text(Avp2Key, "InstallDir"), QString::fromUtf8("C:\\Hry\\Příšerný"));
    // What wineboot itself wrote: a key every prefix has.
    EXPECT_EQ(registry.text("Software\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot"),
              "C:\\windows");

    // Drive C: is the folder drive_c of the prefix, so the programs go exactly where the two
    // registry values point.
    place("version13.exe", "/drive_c/Games/Call of Duty 2/CoD2MP_s.exe");
    place("unversioned.exe", QString::fromUtf8("/drive_c/Hry/Příšerný/AVP2.exe"));
    const Origin origin{"Prefix Wine ~/prefix", "Wine prefix ~/prefix"};
    const Start start{Start::Way::Wine, {}, {}, prefix_, {}};
    const QList<FoundGame> expected{
        {field::CallOfDuty2v13, prefix_ + "/drive_c/Games/Call of Duty 2/CoD2MP_s.exe", origin,
         start},
        {field::AliensVsPredator2, prefix_ + QString::fromUtf8("/drive_c/Hry/Příšerný/AVP2.exe"),
         origin, start},
    };
    // The home folder is passed along so that the origin can say ~/prefix in place of the
    // temporary path.
    EXPECT_EQ(findPrefixGames({home_, prefix_, {}}, {}).games, expected);
}

} // namespace
} // namespace vorbix::games
