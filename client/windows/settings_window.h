#pragma once

#include "common/games/game_finder.h"

#include <QDialog>
#include <QFutureWatcher>

#include <array>
#include <functional>

class QCheckBox;
class QFileDialog;
class QLabel;
class QPushButton;

namespace vorbix {

class Client;
class Picture;

// The settings window: its controls are the client's live settings, filled once
// by the start-up load and saved to data.dat by the save picture.
class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(Client &client, QWidget *parent = nullptr);

    // The live settings: every reader takes the value from these at the moment of use.
    QLabel *StaticText1 = nullptr;
    QLabel *StaticText2 = nullptr;
    QLabel *StaticText3 = nullptr;
    QLabel *StaticText4 = nullptr;
    QLabel *StaticText5 = nullptr;
    QLabel *StaticText6 = nullptr;
    QLabel *StaticText7 = nullptr;
    QLabel *StaticText8 = nullptr;
    QLabel *StaticText9 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // sounds
    QCheckBox *CheckBox2 = nullptr; // transparency

    // The path field StaticTextn.
    QLabel *pathField(int n) const;
    // Beside the caption of path field n: where its found game comes from, or nothing.
    QLabel *originLabel(int n) const;

    // The start-up load: data.dat into the controls, the options applied;
    // afterFirstFourPaths runs between the first four paths and the rest.
    void loadFromFile(const std::function<void()> &afterFirstFourPaths);

    // Browse of row n (Buttonn): the row's dialog, preset to the field's path.
    void browse(int n);
    // The save picture (Image1 or Image3): options applied, data.dat written,
    // the cue, then the window closes. A failed write leaves it open.
    void Image1Click();

signals:
    // The search for the games on this computer that the last show started has ended,
    // and the empty fields show what it found.
    void foundGamesShown();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addHoverAreas();
    void addHeadings();
    void addPathRows();
    void addOptions();
    void addSaveButton();
    QCheckBox *addOption(int top, const QString &caption, const QString &name);
    QFileDialog *openDialog(int n);
    void findGames();
    void showFoundGames(const games::FoundGames &found);
    void showOrigin(int n);
    static void showEndOfPath(QLabel *field);
    void presetDialog(QFileDialog *dialog, int n);

    Client &client_;
    std::array<QFileDialog *, 10> dialogs_{}; // by row number n; built on first use
    std::array<QLabel *, 10> origins_{};      // by row number n
    games::FoundGames found_;                 // as the last search found them
    QFutureWatcher<games::FoundGames> *search_ = nullptr;
    Picture *Image3 = nullptr;
};

// Switches translucency of the main window (220 of 255) and the speed test
// window (230 of 255) on or off.
void applyTransparency(Client &client, bool on);

} // namespace vorbix
