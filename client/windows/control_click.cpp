/*
 * Connects an action to the clicked signal of a Picture or ClickLabel until control or context is
 * destroyed; a control of another kind only logs a warning.
 */
#include "client/windows/control_click.h"

#include "ui/picture.h"

namespace vorbix {

void onClick(QObject *control, QObject *context, const std::function<void()> &action) {
    if (auto *picture = qobject_cast<Picture *>(control))
        QObject::connect(picture, &Picture::clicked, context, action);
    else if (auto *label = qobject_cast<ClickLabel *>(control))
        QObject::connect(label, &ClickLabel::clicked, context, action);
    else
        qWarning("%s takes no clicks", qPrintable(control->objectName()));
}

} // namespace vorbix
