#pragma once

#include "common/update_files.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLockFile;

// Installing a release all or nothing (format: docs/release-manifest.md). Each file of a
// release waits in the staging area (".vorbix-staging" in the app folder) under the
// name of its slot until every file has come and been checked. Then the signed manifest
// is kept beside a journal that names the files and the release's serial, the serial is
// recorded, and the files are put in place one rename at a time, each replaced file kept
// aside until the end. A run killed while files are put in place is completed by the
// next start of either program, or undone when completing fails, but only for files that
// the signed manifest beside its journal covers; whatever a killed run had staged is
// removed. A file is replaced by moving it aside, so a running program or a loaded
// library is replaced as any other file; one that another program holds open without
// letting it be moved fails its run, which then puts every file back.
namespace vorbix::update_install {

inline const QString LockFile = update_files::StagingArea + QStringLiteral(".lock");
// Replaced files that could not be removed when their run ended: on Windows a program
// that still runs, or a library it loaded, can be moved but not removed. Either
// program's next start removes what has been let go by then.
inline const QString RetiredFolder = update_files::StagingArea + QStringLiteral(".old");

// The moments of a run at which a test may stop it, in their order.
enum class Phase {
    FileStaged, // one more file waits, checked, in the staging area
    AllStaged,  // every file waits; nothing of the app folder has changed
    Journaled,  // the journal and the serial are written; no file is in place yet
    FilePlaced, // one more file is in place
};
using PhaseHook = std::function<void(Phase)>;

// Why a run cannot go on, beyond the file at fault.
enum class Problem {
    Locked,           // another living program holds the update lock
    StagingUnusable,  // the staging area cannot be made, or a killed run's cannot be cleared
    JournalUnwritten, // the journal or the manifest beside it cannot be written
    SerialUnwritten,  // the serial file cannot be written
};

// A release manifest as it came, with its signature (hex, as published).
struct SignedManifest {
    QByteArray text;
    QByteArray signature;
};

struct StagedFile {
    int slot = 0;
    QString name; // as listed, relative to the app folder
};

// The staging area of one update run. It holds the app folder's update lock from
// open() to its end, so no other program completes, undoes or clears it meanwhile.
class Staging {
public:
    explicit Staging(QString appFolder, PhaseHook reached = {});
    ~Staging(); // removes whatever is still staged and gives up the lock
    Staging(const Staging &) = delete;
    Staging &operator=(const Staging &) = delete;

    // Takes the lock (a stale one goes first), removes the retired files that have been
    // let go, completes an interrupted update and starts an empty staging area; what
    // stopped it when it cannot.
    std::optional<Problem> open();

    // Where the file of a slot waits.
    QString fileOf(int slot) const;

    // Whether a file of this name can be put in place: each of its folders exists inside
    // the app folder (never through a link that leads out) or can be made there, and no
    // folder stands where the file goes.
    bool canPlace(const QString &name) const;

    // Keeps the manifest beside the journal, records the serial (when higher than the
    // recorded one), makes the folders and puts every staged file in place, in the given
    // order. When one cannot be put in place, every file placed so far goes back and the
    // slot of the failed one is returned; problem() then tells a cause beyond that file.
    std::optional<int> install(const SignedManifest &manifest, quint64 serial,
                               const std::vector<StagedFile> &files);
    std::optional<Problem> problem() const { return problem_; }

private:
    QString appFolder_;
    PhaseHook reached_;
    std::unique_ptr<QLockFile> lock_;
    std::optional<Problem> problem_;
};

// Called by both programs at their start: completes (or undoes) an update that was
// killed while its files were put in place, and removes whatever a killed run had
// staged, a partial download of the file list included, and the retired files whose
// programs have ended. Does nothing while another program holds the update lock, and
// never waits for a program that still holds a retired file.
void completeInterruptedUpdate(const QString &appFolder);

} // namespace vorbix::update_install
