/*
 * Plans a direct start of a file: one that may not be executed is refused, any other gets its
 * parameters and folder unchanged.
 */
#include "common/games/ways.h"

#include <QFileInfo>

namespace vorbix::games {

LaunchPlan planNativeStart(const QString &file, const QStringList &parameters,
                           const QString &folder) {
    if (!QFileInfo(file).isExecutable())
        return LaunchPlan::refused(LaunchOutcome::NotExecutable);
    LaunchPlan plan;
    plan.program = file;
    plan.arguments = parameters;
    plan.workingFolder = folder;
    return plan;
}

} // namespace vorbix::games
