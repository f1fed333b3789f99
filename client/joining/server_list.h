#pragma once

#include "client/joining/join_group.h"
#include "common/launcher.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>

namespace vorbix {

class Client;
class WebView;

namespace catalogue {
struct ServerRow;
struct VoiceTool;
} // namespace catalogue

// What the server rows need of the window they are built in (the main window).
class ServerListHost {
public:
    // The window that holds the rows' controls.
    virtual QWidget &rowsWindow() = 0;
    // A join: the lock-out and the minimise after it are on their way, or already are;
    // either way they are this join's too.
    virtual void joinStarted(JoinId join) = 0;
    // The game of this join ended at once. The lock-out (ended through endLockOut), the
    // minimise on its way and the minimise in force each end once every join they are
    // for ended so; until then they stand for the other joins' games.
    virtual void joinUndone(JoinId join) = 0;
    // The cue of a click on an icon.
    virtual void pressCue() = 0;
    // The status view, where row 11's caption shows its page.
    virtual WebView &statusView() = 0;

protected:
    ~ServerListHost() = default;
};

// The left column of the main window built from the catalogue: headings, rows,
// join buttons with their lock-out, password boxes, address panels, and the
// voice-tool buttons of the icon bar.
class ServerList : public QObject {
    Q_OBJECT
public:
    ServerList(Client &client, ServerListHost &host);

    // password stands in for the row's password box (a join handed over from the
    // command line); without it the box's text goes, as on a click. onEarlyEnd is told
    // too when the started game ends within its first seconds.
    LaunchOutcome JoinServer(const catalogue::ServerRow &row,
                             const std::optional<QString> &password = std::nullopt,
                             EarlyEndHandler onEarlyEnd = {});
    void launchVoiceTool(const catalogue::VoiceTool &tool);
    void openAddressPanel(const catalogue::ServerRow &row);
    void closeAddressPanel(const catalogue::ServerRow &row);
    void showRowStatusPage(); // the caption of row 11

    void endLockOut(); // the lock-out's end: buttons enabled, panels hidden
    // The join buttons take no click: a join's lock-out stands.
    bool lockedOut() const;
    // No join button green: the pointer left them for a message or left the window.
    void hideJoinHighlights();
    // Address panels lie over everything else of their row.
    void raiseAddressPanels();

private:
    void createHeadings();
    void createRow(const catalogue::ServerRow &row);
    void createAddressPanel(const catalogue::ServerRow &row, int index);
    void createVoiceTool(const catalogue::VoiceTool &tool);
    void setJoinButtonsEnabled(bool enabled);
    void joinEndedEarly(JoinId join, const catalogue::ServerRow &row, const QString &path,
                        const EarlyEnd &end);
    QString executablePath(int field) const;
    template <class T> T *control(const char *name) const {
        return window_.findChild<T *>(QString::fromLatin1(name));
    }

    Client &client_;
    ServerListHost &host_;
    QWidget &window_;
    JoinId lastJoin_ = 0;
    // The joins whose "JOINING..." panel of their row is shown.
    std::map<const catalogue::ServerRow *, JoinGroup> panelJoins_;
};

} // namespace vorbix
