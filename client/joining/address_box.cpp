#include "client/joining/address_box.h"

namespace vorbix {

AddressBox::AddressBox(const QString &address, QWidget *parent)
    : QLineEdit(address, parent) {
    setReadOnly(true);
    QPalette colours = palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    setPalette(colours);
}

// A line edit drops its selection when another control of its window takes the
// focus; this one selects the same text again, from the same end.
void AddressBox::focusOutEvent(QFocusEvent *event) {
    const int start = selectionStart();
    const int length = selectionLength();
    const bool cursorAtStart = cursorPosition() == start;
    QLineEdit::focusOutEvent(event);
    if (start < 0 || hasSelectedText())
        return;
    if (cursorAtStart)
        setSelection(start + length, -length);
    else
        setSelection(start, length);
}

} // namespace vorbix
