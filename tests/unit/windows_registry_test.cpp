// Windows' own registry through WindowsSoftwareKeys, in the test prefix's registry under
// Wine: keys written with reg.exe (Wine's, as `wine reg add` runs it), in HKLM and HKCU and in
// both views, read back as the games' sources read them.

#include "common/games/windows_registry.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace vorbix::games {
namespace {

using Hive = WindowsSoftwareKeys::Hive;
using View = WindowsSoftwareKeys::View;

// reg.exe with these words; the test fails unless it succeeds.
void reg(const QStringList &words) {
    QProcess process;
    process.start(QStringLiteral("reg"), words);
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << words.join(' ').toStdString();
}

// A key of this run's own below Software in both hives, removed afterwards from both views.
class WindowsRegistry : public ::testing::Test {
protected:
    const QString own = QStringLiteral("Vorbix tests %1").arg(QCoreApplication::applicationPid());

    void TearDown() override {
        for (const char *hive : {"HKLM", "HKCU"})
            for (const char *view : {"/reg:32", "/reg:64"}) {
                QProcess process;
                process.start("reg", {"delete", QStringLiteral("%1\\Software\\%2").arg(hive, own),
                                      "/f", view});
                process.waitForFinished(60000);
            }
    }

    void add(const char *hive, const QString &below, const QStringList &value, const char *view) {
        reg(QStringList{"add", QStringLiteral("%1\\Software\\%2\\%3").arg(hive, own, below)} +
            value + QStringList{"/f", view});
    }
};

TEST_F(WindowsRegistry, ReadsTextValuesOnly) {
    add("HKLM", "Game", {"/v", "InstallPath", "/d", "C:\\Hry\\Call of Duty 2"}, "/reg:64");
    add("HKLM", "Game", {"/ve", "/d", "C:\\Program Files\\TeamSpeak 3 Client"}, "/reg:64");
    add("HKLM", "Game", {"/v", "Folder", "/t", "REG_EXPAND_SZ", "/d", "%SystemRoot%\\UT2004"},
        "/reg:64");
    add("HKLM", "Game", {"/v", "Size", "/t", "REG_DWORD", "/d", "41713"}, "/reg:64");
    add("HKLM", "Game", {"/v", "Empty", "/d", ""}, "/reg:64");
    const WindowsSoftwareKeys keys(Hive::LocalMachine, View::Bits64);
    const QString game = own + "\\Game";
    struct Case {
        const char *name;
        std::optional<QString> text;
    } cases[] = {
        {"InstallPath", "C:\\Hry\\Call of Duty 2"},
        {"", "C:\\Program Files\\TeamSpeak 3 Client"}, // the default value
        {"folder", "C:\\windows\\UT2004"},             // any case; expanded
        {"Size", std::nullopt},                        // a number is no folder
        {"Empty", ""},
        {"Missing", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keys.text(game, c.name), c.text) << c.name;
    EXPECT_EQ(keys.text(own + "\\No such key", "InstallPath"), std::nullopt);
}

// A 32-bit installer's HKLM keys lie only in the 32-bit view (WOW6432Node), a 64-bit one's
// only in the 64-bit view; HKCU\Software is one key for both.
TEST_F(WindowsRegistry, ReadsEachViewAsItsInstallersWriteIt) {
    add("HKLM", "Bits32", {"/v", "Folder", "/d", "C:\\x86"}, "/reg:32");
    add("HKLM", "Bits64", {"/v", "Folder", "/d", "C:\\x64"}, "/reg:64");
    add("HKCU", "Mine", {"/v", "Folder", "/d", "C:\\Users\\hrac"}, "/reg:32");
    struct Case {
        Hive hive;
        View view;
        const char *key;
        std::optional<QString> folder;
    } cases[] = {
        {Hive::LocalMachine, View::Bits32, "Bits32", "C:\\x86"},
        {Hive::LocalMachine, View::Bits64, "Bits32", std::nullopt},
        {Hive::LocalMachine, View::Bits64, "Bits64", "C:\\x64"},
        {Hive::LocalMachine, View::Bits32, "Bits64", std::nullopt},
        {Hive::CurrentUser, View::Bits32, "Mine", "C:\\Users\\hrac"},
        {Hive::CurrentUser, View::Bits64, "Mine", "C:\\Users\\hrac"},
        {Hive::LocalMachine, View::Bits32, "Mine", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowsSoftwareKeys(c.hive, c.view).text(own + "\\" + c.key, "Folder"), c.folder)
            << c.key << (c.view == View::Bits32 ? " in the 32-bit view" : " in the 64-bit view");
}

TEST_F(WindowsRegistry, ListsTheKeysRightBelowAKey) {
    for (const char *id : {"1207658691", "1207659047", "1207658691\\Extras"})
        add("HKLM", QStringLiteral("GOG.com\\Games\\%1").arg(id), {"/v", "path", "/d", "C:\\GOG"},
            "/reg:32");
    QStringList ids =
        WindowsSoftwareKeys(Hive::LocalMachine, View::Bits32).subkeys(own + "\\GOG.com\\Games");
    ids.sort();
    EXPECT_EQ(ids, QStringList({"1207658691", "1207659047"}));
    EXPECT_EQ(WindowsSoftwareKeys(Hive::LocalMachine, View::Bits64).subkeys(own + "\\GOG.com"),
              QStringList());
}

} // namespace
} // namespace vorbix::games
