// The line --find-games prints for a Windows start, as cmd.exe's prompt takes it: written
// out here, and (in the Windows build) typed into the real cmd.exe, whose program must get
// every word unchanged.

#include "common/windows_command_line.h"

#include <gtest/gtest.h>

namespace vorbix::windows_command_line {
namespace {

LaunchPlan plan(QString program, QStringList arguments, QString folder,
                QList<QPair<QString, QString>> environment = {}) {
    LaunchPlan made;
    made.program = std::move(program);
    made.arguments = std::move(arguments);
    made.workingFolder = std::move(folder);
    made.environment = std::move(environment);
    return made;
}

TEST(CmdLine, APlanAsALineForCmd) {
    struct Case {
        LaunchPlan plan;
        const char *line;
    };
    const Case cases[] = {
        {plan("C:/Program Files (x86)/Steam/steam.exe",
              {"-applaunch", "2620", "+connect", "10.0.0.1:28960"},
              "C:/Program Files (x86)/Steam/"),
         R"(cd /d "C:\Program Files (x86)\Steam\" && "C:\Program Files (x86)\Steam\steam.exe" )"
         R"(-applaunch 2620 +connect 10.0.0.1:28960)"},
        {plan("D:/Games/UT/System/UnrealTournament.exe", {"10.0.0.1:7777"}, ""),
         R"(D:\Games\UT\System\UnrealTournament.exe 10.0.0.1:7777)"},
        // A password as the row gives it: cmd's own characters, quotes, percent signs,
        // a trailing backslash, nothing at all.
        {plan("C:/g/game.exe", {"+password", "a&b|c", "say \"hi\"", "100%", "a b\\", ""}, ""),
         R"(C:\g\game.exe +password "a&b|c" ^"say \^"hi\^"^" 100^% "a b\\" "")"},
        {plan("C:/g/100%/game.exe", {}, "C:/g/100%/", {{"DXVK_HUD", "fps"}, {"A", "x y"}}),
         R"(cd /d ^"C:\g\100^%\^" && set "DXVK_HUD=fps" && set "A=x y" && C:\g\100^%\game.exe)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(cmdLine(c.plan), QString::fromUtf8(c.line));
}

TEST(CmdWord, APathPrintedForCmd) {
    EXPECT_EQ(cmdWord(QStringLiteral(R"(C:\Games\Call of Duty\CoDMP.exe)")),
              QStringLiteral(R"("C:\Games\Call of Duty\CoDMP.exe")"));
    EXPECT_EQ(cmdWord(QStringLiteral(R"(C:\Games\CoD\CoDMP.exe)")),
              QStringLiteral(R"(C:\Games\CoD\CoDMP.exe)"));
    EXPECT_EQ(cmdWord(QStringLiteral(R"(C:\R&D\game.exe)")),
              QStringLiteral(R"("C:\R&D\game.exe")"));
}

} // namespace
} // namespace vorbix::windows_command_line
