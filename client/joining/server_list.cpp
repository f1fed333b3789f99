/*
 * Builds the server rows, address panels and voice tool buttons on the host's window from the
 * catalogue, and starts the programs behind them. The constructor makes the controls under the
 * catalogue's names, by which later methods find them. A join runs through JoinServer() to the
 * launcher; once started, it shows the row's panel and locks the join buttons. A failed early end
 * comes back through joinEndedEarly(), while endLockOut() resets the whole list. Handlers and
 * panelJoins_ hold the addresses of catalogue rows, so those must stay in place.
 */
#include "client/joining/server_list.h"

#include "client/catalogue/catalogue.h"
#include "client/client_app.h"
#include "client/joining/address_box.h"
#include "client/joining/launch_failure.h"
#include "client/web/web_view.h"
#include "client/windows/captions.h"
#include "client/windows/settings_window.h"
#include "common/launcher.h"
#include "ui/picture.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QValidator>

namespace vorbix {

namespace {

using catalogue::ServerRow;
using catalogue::VoiceTool;

const QString JoinPicture = QStringLiteral(":/pictures/main/join.svg");
const QString JoinHighlightPicture = QStringLiteral(":/pictures/main/join_hl.svg");
const QString InfoPicture = QStringLiteral(":/pictures/main/ip.svg");
const QString InfoHighlightPicture = QStringLiteral(":/pictures/main/ip_hl.svg");
const QString CrossPicture = QStringLiteral(":/pictures/main/cross.svg");
const QString PanelStripPicture = QStringLiteral(":/pictures/main/panel_strip.svg");

QString name(const char *control) {
    return QString::fromLatin1(control);
}

// Every letter typed or pasted goes in as a lower-case letter.
class LowerCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override {
        input = input.toLower();
        return Acceptable;
    }
};

// A highlight starts hidden; made after the plain picture on the same rectangle, it lies on top
// once shown and takes the clicks.
Picture *clickablePicture(QWidget *parent, const char *control, const QRect &rect,
                          const QString &resource, bool hidden) {
    auto *picture = new Picture(parent, name(control), rect, resource);
    picture->setCursor(Qt::PointingHandCursor);
    picture->setVisible(!hidden);
    return picture;
}

} // namespace

ServerList::ServerList(Client &client, ServerListHost &host)
    : client_(client)
    , host_(host)
    , window_(host.rowsWindow()) {
    createHeadings();
    for (const ServerRow &row : catalogue::rows())
        createRow(row);
    // The panels wait for a second pass because Qt stacks later siblings higher: made row by row,
    // a panel would lie under the controls of the rows after it.
    int index = 0;
    for (const ServerRow &row : catalogue::rows())
        createAddressPanel(row, index++);
    for (const VoiceTool &tool : catalogue::voiceTools())
        createVoiceTool(tool);
}

void ServerList::createHeadings() {
    for (const auto &group : catalogue::groups())
        captionLabel(&window_, name(group.label), QString::fromUtf8(group.text), group.position,
                     CaptionSize::Heading);
}

void ServerList::createRow(const ServerRow &row) {
    const QString caption = QString::fromUtf8(row.caption);
    if (qstrcmp(row.captionLabel, "Label31") == 0) {
        auto *label = new ClickLabel(&window_, name(row.captionLabel), caption);
        styleCaption(label, row.captionPosition, CaptionSize::Row);
        connect(label, &ClickLabel::clicked, this, &ServerList::showRowStatusPage);
    } else {
        captionLabel(&window_, name(row.captionLabel), caption, row.captionPosition,
                     CaptionSize::Row);
    }

    if (catalogue::hasPassword(row)) {
        auto *box = new QLineEdit(QStringLiteral("pw??"), &window_);
        box->setObjectName(name(row.passwordBox));
        box->setGeometry(row.passwordRect);
        box->setValidator(new LowerCaseValidator(box));
        box->setStyleSheet(QStringLiteral(
            "QLineEdit { background: black; color: white; border: 1px solid #3a3a3a; "
            "padding: 0px; font-size: 10px; }"));
    }

    const QRect joinRect(row.joinPosition, catalogue::JoinButtonSize);
    for (auto *button :
         {clickablePicture(&window_, row.joinButton, joinRect, JoinPicture, false),
          clickablePicture(&window_, row.joinHighlight, joinRect, JoinHighlightPicture, true)})
        connect(button, &Picture::clicked, this, [this, &row] { JoinServer(row); });

    auto *joining = new QLabel(QStringLiteral("JOINING..."), &window_);
    joining->setObjectName(name(row.joiningPanel));
    joining->setGeometry(row.joiningRect);
    joining->setAlignment(Qt::AlignCenter);
    joining->setStyleSheet(QStringLiteral(
        "QLabel { background: black; color: #3ad13a; font-weight: bold; font-size: 10px; }"));
    joining->hide();

    const QRect infoRect(row.infoPosition, catalogue::InfoIconSize);
    auto *info = clickablePicture(&window_, row.infoIcon, infoRect, InfoPicture, false);
    auto *infoHighlight =
        clickablePicture(&window_, row.infoHighlight, infoRect, InfoHighlightPicture, true);
    // The two pictures act as one switch: the plain one opens the panel, and the highlight that
    // then covers it closes it.
    connect(info, &Picture::clicked, this, [this, &row] { openAddressPanel(row); });
    connect(infoHighlight, &Picture::clicked, this, [this, &row] { closeAddressPanel(row); });
}

void ServerList::createAddressPanel(const ServerRow &row, int index) {
    auto *panel = new QFrame(&window_);
    panel->setObjectName(name(row.addressPanel));
    panel->setGeometry(row.addressRect);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setAutoFillBackground(true);
    panel->hide();

    // Row 5 lays its lower strip one pixel further down; rows 6 to 14 lift the box.
    const int lowerStripTop = index == 4 ? 10 : 9;
    // The strips are 10 pixels high: tops 1 and 9 overlap by two pixels, row 5's 1 and 10 by one.
    // Made first, they lie behind the label, box and cross.
    for (int top : {1, lowerStripTop})
        new Picture(panel, QString(), QRect(1, top, 264, 10), PanelStripPicture);

    auto *label = new QLabel(QStringLiteral("IP:"), panel);
    label->move(5, 2);
    label->setStyleSheet(QStringLiteral("QLabel { color: white; font-weight: bold; }"));

    auto *box = new AddressBox(catalogue::address(row, client_.site()), panel);
    box->setObjectName(name(row.addressBox));
    // index counts from 0: the lift by one pixel starts at index 5 (row 6), the shift to the right
    // at index 11 (row 12).
    box->setGeometry(index >= 11 ? 33 : 32, index >= 5 ? 1 : 2, 153, 18);
    box->setStyleSheet(QStringLiteral(
        "QLineEdit { background: #161616; color: white; border: 1px solid #3a3a3a; }"));

    auto *close =
        clickablePicture(panel, row.closeIcon, QRect(185, 3, 22, 16), CrossPicture, false);
    connect(close, &Picture::clicked, this, [this, &row] { closeAddressPanel(row); });
}

void ServerList::createVoiceTool(const VoiceTool &tool) {
    for (auto *button :
         {clickablePicture(&window_, tool.button, tool.rect, name(tool.picture), false),
          clickablePicture(&window_, tool.highlight, tool.rect, name(tool.highlightPicture), true)})
        connect(button, &Picture::clicked, this, [this, &tool] { launchVoiceTool(tool); });
}

// The voice tools' pictures are made after the panels and so start above them; this puts the
// panels on top.
void ServerList::raiseAddressPanels() {
    for (const ServerRow &row : catalogue::rows())
        control<QFrame>(row.addressPanel)->raise();
}

// Read from the settings window at each start, so a path changed there counts at the next click.
QString ServerList::executablePath(int field) const {
    return client_.windows().settings->pathField(field)->text();
}

// A password that is given, even an empty one, wins over the box's text. The lock-out is not
// tested here, so several joins may run at once, each under its own number.
LaunchOutcome ServerList::JoinServer(const ServerRow &row, const std::optional<QString> &password,
                                     EarlyEndHandler onEarlyEnd) {
    traceEvent("join-click");
    client_.PlaySoundCue(name(catalogue::cue(row)));
    const QString path = executablePath(row.field);
    const QString boxText =
        catalogue::hasPassword(row) ? control<QLineEdit>(row.passwordBox)->text() : QString();
    const JoinId join = ++lastJoin_;
    // The callback can run long after this call, so it holds its own copy of the path. A failed
    // end is undone first; onEarlyEnd then hears of the end, failed or not.
    const LaunchOutcome outcome = client_.services().launcher.LaunchExecutable(
        path, catalogue::parameterString(row, client_.site(), password.value_or(boxText)),
        [this, join, &row, path, onEarlyEnd = std::move(onEarlyEnd)](const EarlyEnd &end) {
            if (end.failed())
                joinEndedEarly(join, row, path, end);
            if (onEarlyEnd)
                onEarlyEnd(end);
        });
    // A start that failed is told, and the list stays ready for another try.
    if (outcome != LaunchOutcome::Started) {
        hideJoinHighlights(); // the pointer goes to the message, not back over the button
        reportLaunchFailure(client_, path, outcome);
        return outcome;
    }
    control<QLabel>(row.joiningPanel)->show();
    // Panel and host get the same number, so that an early end can be matched in both. With joins
    // 7 and 8 on one row, the end of 7 leaves the panel up and the end of 8 hides it.
    panelJoins_[&row].add(join);
    host_.joinStarted(join);
    setJoinButtonsEnabled(false);
    return outcome;
}

// The game is not running after all: its row's panel, the lock-out and the minimise
// go where no other join's game is left to stand for them.
void ServerList::joinEndedEarly(JoinId join, const ServerRow &row, const QString &path,
                                const EarlyEnd &end) {
    // find() and not [], since endLockOut() may have emptied the map and a lookup must not add an
    // empty group.
    const auto panel = panelJoins_.find(&row);
    if (panel != panelJoins_.end() && panel->second.endsEarlyWith(join)) {
        control<QLabel>(row.joiningPanel)->hide();
        panelJoins_.erase(panel);
    }
    host_.joinUndone(join);
    hideJoinHighlights();
    reportEarlyEnd(client_, path, end);
}

// Takes no join number and leaves the join buttons alone. A failed start is told at once, a failed
// early end through the callback.
void ServerList::launchVoiceTool(const VoiceTool &tool) {
    host_.pressCue();
    const QString path = executablePath(tool.field);
    const LaunchOutcome outcome = client_.services().launcher.LaunchExecutable(
        path, QString(), [this, path](const EarlyEnd &end) {
            if (end.failed())
                reportEarlyEnd(client_, path, end);
        });
    if (outcome != LaunchOutcome::Started)
        reportLaunchFailure(client_, path, outcome);
}

void ServerList::endLockOut() {
    setJoinButtonsEnabled(true);
    for (const ServerRow &row : catalogue::rows())
        control<QLabel>(row.joiningPanel)->hide();
    // Forgets the old joins, so that they cannot touch a newer one's panel: if join 7 is dropped
    // here and join 8 shows the same panel, a late end of 7 finds only 8 and changes nothing.
    panelJoins_.clear();
}

bool ServerList::lockedOut() const {
    // The first row stands for them all, because setJoinButtonsEnabled() switches every row alike;
    // the catalogue must not be empty.
    return !control<Picture>(catalogue::rows().front().joinButton)->isEnabled();
}

void ServerList::hideJoinHighlights() {
    for (const ServerRow &row : catalogue::rows())
        control<Picture>(row.joinHighlight)->hide();
}

void ServerList::setJoinButtonsEnabled(bool enabled) {
    for (const ServerRow &row : catalogue::rows())
        control<Picture>(row.joinButton)->setEnabled(enabled);
}

void ServerList::openAddressPanel(const ServerRow &row) {
    client_.PlaySoundCue(QStringLiteral("press.wav"));
    control<QFrame>(row.addressPanel)->show();
    control<Picture>(row.infoHighlight)->show();
}

// Both the panel's cross and the info highlight lead here. The highlight must go with the panel,
// or it would keep covering the icon that opens it again.
void ServerList::closeAddressPanel(const ServerRow &row) {
    client_.PlaySoundCue(QStringLiteral("press.wav"));
    control<QFrame>(row.addressPanel)->hide();
    control<Picture>(row.infoHighlight)->hide();
}

void ServerList::showRowStatusPage() {
    client_.playCueUngated(QStringLiteral("click.wav"));
    host_.statusView().Navigate(QUrl(client_.site().siteBase + "/serverstatus/ip11.php"));
}

} // namespace vorbix
