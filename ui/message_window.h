#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

class QLabel;
class QPushButton;

namespace vorbix {

// The small report windows of both programs: a fixed-size tool window whose bold
// lines (a Czech line above an English one) stand left of a picture, with one or
// two buttons below. Shown modally; left only through its buttons unless it has a
// close box.
class MessageWindow : public QDialog {
    Q_OBJECT
public:
    struct Button {
        QString name;    // objectName, e.g. "Button1"
        QString caption; // e.g. "EXIT"
    };
    struct Layout {
        QString className; // objectName of the window, e.g. "TForm6"
        QString caption;
        QSize clientSize;
        QStringList lines;
        QString picture; // resource path, empty for none
        QColor background = Qt::white;
        QColor textColor = Qt::black;
        bool closeBox = false;
        std::vector<Button> buttons;
        // Height of the lines' bold font; a line too wide for its room is set smaller.
        int linePixelSize = 12;
    };

    static constexpr int Margin = 8;
    static constexpr int PictureSide = 48;
    static constexpr QSize ButtonSize{89, 25};

    MessageWindow(const Layout &layout, QWidget *parent = nullptr);

    QPushButton *button(const QString &name) const;
    bool hasCloseBox() const { return closeBox_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void addPicture(const QString &resource);
    void addLines(const Layout &layout);
    void addButtons(const std::vector<Button> &buttons);
    int textWidth() const;

    bool closeBox_;
    bool hasPicture_ = false;
};

// A still picture from an image resource (SVG or bitmap), drawn at the label's size.
QLabel *addPictureLabel(QWidget *parent, const QString &name, const QRect &geometry,
                        const QString &resource);

// Bold at the wanted pixel height, set smaller only as far as needed for the text to
// fit its room: the layouts were drawn for a narrower system font than ours.
QFont fittingBoldFont(const QFont &base, int pixelSize, const QString &text, int room);

} // namespace vorbix
