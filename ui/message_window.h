#pragma once

#include <QColor>
#include <QDialog>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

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
    };

    MessageWindow(const Layout &layout, QWidget *parent = nullptr);

    QPushButton *button(const QString &name) const;
};

} // namespace vorbix
