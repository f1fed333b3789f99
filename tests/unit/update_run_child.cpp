// A real process that runs the updater's code and is killed for real at a named moment,
// as a player's updater is when the machine goes down:
//
//     update_run_child run <app folder> <update folder URL> <public key> <phase> <count>
//         an update run that SIGKILLs itself when the phase is reached the count-th time
//     update_run_child check <app folder> <update folder URL>
//         the start-up check, which the test kills from outside while list.inf comes

#include "common/update_install.h"
#include "updater/startup_check.h"
#include "updater/update_run.h"

#include <QCoreApplication>

#include <csignal>
#include <map>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("check")) {
        vorbix::checkPendingUpdate(args[1], args[2]);
        return 0;
    }
    if (args.size() != 6 || args[0] != QLatin1String("run"))
        return 2;
    using vorbix::update_install::Phase;
    const std::map<QString, Phase> phases{{"FileStaged", Phase::FileStaged},
                                          {"AllStaged", Phase::AllStaged},
                                          {"Journaled", Phase::Journaled},
                                          {"FilePlaced", Phase::FilePlaced}};
    const Phase stopAt = phases.at(args[4]);
    int left = args[5].toInt();
    vorbix::UpdateRun run({args[1],
                           args[2],
                           args[3],
                           {},
                           [stopAt, &left](Phase phase) {
                               if (phase == stopAt && --left == 0)
                                   std::raise(SIGKILL);
                           }},
                          [](const QString &) {}, {});
    const auto list = vorbix::update_files::readFileList(args[1] + "list.inf");
    return run.run(list.names) ? 0 : 1;
}
