#pragma once

#include "common/launch_outcome.h"
#include "common/program_file.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace vorbix {

// How a start runs: the program, its arguments, its working folder and the variables it
// gets beside ours. What the join runs and what --find-games prints are one such plan.
struct LaunchPlan {
    LaunchOutcome outcome = LaunchOutcome::Started;
    QString program;
    QStringList arguments;
    QString workingFolder;                      // empty: our own current folder
    QString winePrefix;                         // WINEPREFIX, empty: left as it is
    QList<QPair<QString, QString>> environment; // further variables, set after WINEPREFIX
    bool throughWine = false;                   // its standard error is Wine's
    bool throughSteam = false;
    WindowsBitness bitness = WindowsBitness::Unknown; // of a Windows program
    QString missing; // OwnersWineMissing: what its owner would start it with

    bool operator==(const LaunchPlan &) const = default;

    // A start that does not happen, and why.
    static LaunchPlan refused(LaunchOutcome why, const QString &missing = {});

    // Every variable the plan sets, WINEPREFIX first.
    QList<QPair<QString, QString>> variables() const;
};

// A word as the system's shell needs it (a POSIX shell; cmd.exe on Windows): as it is when
// nothing in it is special, else quoted.
QString shellQuoted(const QString &word);
// The plan as one line to paste into the system's shell: "(cd FOLDER && NAME=value program
// args)"; on Windows "cd /d "FOLDER" && set "NAME=value" && program args".
QString shellCommand(const LaunchPlan &plan);

} // namespace vorbix
