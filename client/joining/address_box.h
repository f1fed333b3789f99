#pragma once

#include <QLineEdit>

namespace vorbix {

// The read-only box of an address panel. The player may select and copy the
// address; the selection stays, and stays visible, when the focus moves on to
// another control or the window loses the focus.
class AddressBox : public QLineEdit {
    Q_OBJECT
public:
    AddressBox(const QString &address, QWidget *parent);

protected:
    void focusOutEvent(QFocusEvent *event) override;
};

} // namespace vorbix
