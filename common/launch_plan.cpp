/*
 * Builds the plan of a start that will not happen, and joins a plan's variables into one ordered
 * list.
 */
#include "common/launch_plan.h"

namespace vorbix {

// The program stays empty, so the outcome has to be checked before a plan is run.
LaunchPlan LaunchPlan::refused(LaunchOutcome why, const QString &missing) {
    LaunchPlan plan;
    plan.outcome = why;
    plan.missing = missing;
    return plan;
}

QList<QPair<QString, QString>> LaunchPlan::variables() const {
    QList<QPair<QString, QString>> all;
    if (!winePrefix.isEmpty())
        all << qMakePair(QStringLiteral("WINEPREFIX"), winePrefix);
    return all + environment;
}

} // namespace vorbix
