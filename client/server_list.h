#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace vorbix {

class Client;
class TForm1;
struct EarlyEnd;
enum class LaunchOutcome;

namespace catalogue {
struct ServerRow;
struct VoiceTool;
} // namespace catalogue

// The left column of the main window built from the catalogue: headings, rows,
// join buttons with their lock-out, password boxes, address panels, and the
// voice-tool buttons of the icon bar.
class ServerList : public QObject {
    Q_OBJECT
public:
    ServerList(Client &client, TForm1 &window);

    // password stands in for the row's password box (a join handed over from the
    // command line); without it the box's text goes, as on a click.
    LaunchOutcome JoinServer(const catalogue::ServerRow &row,
                             const std::optional<QString> &password = std::nullopt);
    void launchVoiceTool(const catalogue::VoiceTool &tool);
    void openAddressPanel(const catalogue::ServerRow &row);
    void closeAddressPanel(const catalogue::ServerRow &row);
    void showRowStatusPage(); // the caption of row 11

    void endLockOut(); // Timer2
    // Address panels lie over everything else of their row.
    void raiseAddressPanels();

private:
    void createHeadings();
    void createRow(const catalogue::ServerRow &row);
    void createAddressPanel(const catalogue::ServerRow &row, int index);
    void createVoiceTool(const catalogue::VoiceTool &tool);
    void setJoinButtonsEnabled(bool enabled);
    void joinEndedEarly(const QString &path, const EarlyEnd &end);
    QString executablePath(const char *field) const;

    Client &client_;
    TForm1 &window_;
};

} // namespace vorbix
