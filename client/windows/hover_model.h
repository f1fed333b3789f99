#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace vorbix::hover {

// What a pointer move over one control of the main window does, as data: the
// icon table, the row hovers of the join buttons and the surface table. The
// window applies the steps to its pictures and to HoverCueFlag (Label7).
enum class Op {
    Show,      // show a highlight image
    Hide,      // hide a highlight image
    HoverCue,  // flag "0" and sounds on: "click.wav", flag "1"
    ResetFlag, // flag "0"
};

struct Step {
    Op op;
    QString control;
    bool operator==(const Step &) const = default;
};

// The objectName of the main window: a move over its own background.
inline const QString Background = QStringLiteral("TForm1");

// The 26 highlight images of the main window, all hidden at creation.
const QStringList &highlightSet();

// The steps of a move over control, in order; empty for controls without a move
// action (other labels and strips, the flags, the web views, most highlights).
const std::vector<Step> &movesOver(const QString &control);

// What a hover needs of the window.
class Target {
public:
    virtual ~Target() = default;
    virtual void setHighlightVisible(const QString &control, bool visible) = 0;
    virtual QString cueFlag() const = 0;
    virtual void setCueFlag(const QString &value) = 0;
    virtual bool soundsOn() const = 0;
    virtual void playHoverCue() = 0;
};

void pointerMovedOver(const QString &control, Target &target);

} // namespace vorbix::hover
