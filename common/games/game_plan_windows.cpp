#include "common/games/case_on_disk.h"
#include "common/games/platform_start.h"
#include "common/games/ways.h"
#include "common/launcher.h"

namespace vorbix::games {

// A drive path is a path like any other here; its names match in any letter case, and are
// taken as they are on disk, as the found games' folders are.
std::optional<LocatedFile> locateFile(const QString &path) {
    return LocatedFile{pathInCaseOnDisk(resolvedFile(path)), QString()};
}

// Every program starts as itself, in the folder of its path as written (up to its last
// separator or drive colon), as the shell's "Open" starts it.
LaunchPlan planUnownedStart(const QString &path, const LocatedFile &located,
                            const QStringList &parameters, const QString &) {
    return planNativeStart(located.file, parameters, workingFolderOf(path));
}

// No source of this system records a start through Wine.
LaunchPlan planWineWay(const Start &start, const QString &, const QStringList &, const QString &) {
    return LaunchPlan::refused(LaunchOutcome::OwnersWineMissing, start.program);
}

} // namespace vorbix::games
