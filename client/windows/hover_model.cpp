/*
 * Decides what a pointer move over a control does to the highlights and the hover cue. Tables of
 * icons, neutral surfaces and server rows are merged on first use into one hash from control name
 * to a list of steps. pointerMovedOver looks up the control and runs its steps in order on a
 * Target, which holds the visible state and the cue flag; no state of the pointer is kept here
 * between moves.
 */
#include "client/windows/hover_model.h"

#include "client/catalogue/catalogue.h"

#include <QHash>

namespace vorbix::hover {

namespace {

Step show(const char *control) {
    return {Op::Show, QString::fromLatin1(control)};
}
Step hide(const char *control) {
    return {Op::Hide, QString::fromLatin1(control)};
}
Step hoverCue() {
    return {Op::HoverCue, {}};
}

// With these 26 names, a move over the background runs 27 steps: the flag reset, then one hide for
// each name.
const QStringList HighlightSet = {
    "Image130", "closeact", "Image19",  "Image21",  "Image23",  "Image22",  "Image24",
    "Image126", "Image128", "Image25",  "Image26",  "Image28",  "Image42",  "Image43",
    "Image50",  "Image51",  "Image40",  "Image41",  "Image119", "Image113", "Image131",
    "Image117", "Image135", "Image149", "Image148", "Image155",
};

// The icons of the chrome. A highlight named in alsoOn runs the icon's action too.
struct Icon {
    QStringList controls;
    std::vector<Step> steps;
};

// A move over Image6 shows closeact and may sound the cue; a move over closeact then resets the
// flag, so the next move over Image6 can sound it again.
std::vector<Icon> iconTable() {
    return {
        {{"Image4"}, {hide("closeact"), show("Image130"), hoverCue()}},
        {{"Image6"}, {show("closeact"), hoverCue(), hide("Image130")}},
        {{"closeact"}, {{Op::ResetFlag, {}}}},
        {{"Image133"}, {hoverCue(), show("Image117")}},
        {{"Image20"}, {hoverCue(), show("Image19")}},
        {{"Image27"}, {hoverCue(), show("Image28")}},
        {{"Image13", "Image21"}, {hide("closeact"), show("Image21")}},
        {{"Image156"}, {show("Image155")}},
        {{"Image134"}, {hide("closeact"), show("Image135")}},
        {{"Image132"}, {hide("Image113"), hide("closeact"), show("Image131")}},
        {{"Image112"}, {hide("Image131"), hide("closeact"), show("Image113")}},
        {{"Image125", "Image126"}, {hide("closeact"), show("Image126")}},
        {{"Image127", "Image128"}, {hide("closeact"), show("Image128")}},
    };
}

// Neutral surfaces: a move resets the flag (or not) and hides part of the set.
struct Surface {
    QStringList controls;
    bool resetsFlag;
    QStringList hides;
};

// Keeps the set's order. Keeping Image130 and Image155 leaves 24 of the 26 names to hide; a kept
// name outside the set would change nothing.
QStringList highlightsExcept(const QStringList &kept) {
    QStringList hides;
    for (const QString &name : HighlightSet)
        if (!kept.contains(name))
            hides << name;
    return hides;
}

std::vector<Surface> surfaceTable() {
    return {
        {{Background, "Image111", "Image157", "Image158", "Image160"}, true, HighlightSet},
        {{"Image110", "Image44", "Image52", "Image54", "Image116", "Image115", "Image137"},
         true,
         highlightsExcept({"Image130", "Image155"})},
        {{"Image29"}, true, highlightsExcept({"Image130", "Image148", "Image149"})},
        {{"Image1", "Image30", "Image153", "Image154", "Label41"},
         true,
         highlightsExcept({"Image130", "Image135", "Image148", "Image149", "Image155"})},
        {{"Image5", "Image9"}, false, {"Image130", "closeact"}},
        {{"Image8"}, false, {"Image149"}},
    };
}

// A move over a row's base join image shows its highlight and hides the links'
// and settings highlights and the other rows' highlights of rows 1 to 11.
std::vector<Step> rowHover(const catalogue::ServerRow &row, const QStringList &rowHighlightSet) {
    const QString own = QString::fromLatin1(row.joinHighlight);
    std::vector<Step> steps{show(row.joinHighlight), hide("Image19"), hide("Image21"),
                            hide("Image28")};
    // With distinct highlights, row 1 adds ten hides to the four steps above; row 12, whose own
    // highlight is not in the set, adds all eleven.
    for (const QString &other : rowHighlightSet)
        if (other != own)
            steps.push_back({Op::Hide, other});
    return steps;
}

QHash<QString, std::vector<Step>> buildMoveTable() {
    // insert() replaces an earlier entry, so a control named in two tables would keep only the
    // later steps: surfaces override icons, and rows override both.
    QHash<QString, std::vector<Step>> table;
    for (const Icon &icon : iconTable())
        for (const QString &control : icon.controls)
            table.insert(control, icon.steps);
    for (const Surface &surface : surfaceTable()) {
        std::vector<Step> steps;
        if (surface.resetsFlag)
            steps.push_back({Op::ResetFlag, {}});
        for (const QString &name : surface.hides)
            steps.push_back({Op::Hide, name});
        for (const QString &control : surface.controls)
            table.insert(control, steps);
    }
    // Rows 12 to 14 are no members of the row highlight set: only surfaces hide them.
    const auto rows = catalogue::rows();
    QStringList rowHighlightSet;
    // Needs at least eleven rows in the catalogue, whose order decides which highlights become
    // members.
    for (const auto &row : rows.first(11))
        rowHighlightSet << QString::fromLatin1(row.joinHighlight);
    for (const auto &row : rows)
        table.insert(QString::fromLatin1(row.joinButton), rowHover(row, rowHighlightSet));
    return table;
}

} // namespace

const QStringList &highlightSet() {
    return HighlightSet;
}

// The table is built on the first call and not changed afterwards, so the returned reference stays
// valid. A control without an entry gets the shared empty list.
const std::vector<Step> &movesOver(const QString &control) {
    static const QHash<QString, std::vector<Step>> table = buildMoveTable();
    static const std::vector<Step> nothing;
    const auto found = table.constFind(control);
    return found == table.constEnd() ? nothing : *found;
}

void pointerMovedOver(const QString &control, Target &target) {
    for (const Step &step : movesOver(control)) {
        switch (step.op) {
        case Op::Show:
        case Op::Hide:
            target.setHighlightVisible(step.control, step.op == Op::Show);
            break;
        case Op::HoverCue:
            // Flag "0" lets the cue sound and "1" holds it back, so repeated moves over an icon
            // sound it once until a ResetFlag step runs. With sounds off the flag stays "0", so
            // the cue is still due once they are turned on.
            if (target.cueFlag() == QLatin1String("0") && target.soundsOn()) {
                target.playHoverCue();
                target.setCueFlag(QStringLiteral("1"));
            }
            break;
        case Op::ResetFlag:
            target.setCueFlag(QStringLiteral("0"));
            break;
        }
    }
}

} // namespace vorbix::hover
