/*
 * Draws image resources as widgets and turns mouse releases into click signals. A Picture holds
 * just its resource path; each paint asks renderedPixmap for the bitmap, which comes from Qt's
 * application-wide pixmap cache or is rendered and stored there. Picture and ClickLabel share one
 * test for what counts as a click.
 */
#include "ui/picture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace vorbix {

namespace {

// Many pictures share one resource (fourteen join buttons, fourteen IP icons), so
// each resource is rendered once per size and device pixel ratio.
QPixmap renderedPixmap(const QString &resource, const QSize &size, qreal ratio) {
    const QSize pixels = size * ratio;
    const QString key = QStringLiteral("vorbix-picture:%1@%2x%3")
                            .arg(resource)
                            .arg(pixels.width())
                            .arg(pixels.height());
    QPixmap pixmap;
    // The cache is limited in size and may drop entries, so a miss can recur and simply renders
    // again.
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    if (resource.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        pixmap = QPixmap(pixels);
        pixmap.fill(Qt::transparent);
        QSvgRenderer renderer(resource);
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    } else {
        pixmap = QPixmap(resource).scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Set last, because the drawing above works in device pixels; set earlier, it would enlarge
    // the SVG by the ratio once more.
    pixmap.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

bool releasedOver(const QWidget &widget, const QMouseEvent &event) {
    // A widget keeps receiving the mouse while a button is held, so a release can arrive from
    // outside it; dragging off before letting go cancels the click.
    return event.button() == Qt::LeftButton && widget.rect().contains(event.position().toPoint());
}

} // namespace

Picture::Picture(QWidget *parent, const QString &name, const QRect &geometry,
                 const QString &resource)
    : QWidget(parent)
    , resource_(resource) {
    setObjectName(name);
    setGeometry(geometry);
    // Without tracking, moves arrive only while a button is down, and moved() would miss plain
    // hovering.
    setMouseTracking(true);
}

void Picture::setResource(const QString &resource) {
    resource_ = resource;
    update();
}

void Picture::paintEvent(QPaintEvent *) {
    // An empty resource is allowed and leaves the widget blank.
    if (resource_.isEmpty() || width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, renderedPixmap(resource_, size(), devicePixelRatioF()));
}

void Picture::mousePressEvent(QMouseEvent *event) {
    // The default handler ignores a press, which would pass it on to the parent.
    event->accept();
}

void Picture::mouseMoveEvent(QMouseEvent *event) {
    event->accept();
    emit moved();
}

void Picture::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    if (releasedOver(*this, *event))
        emit clicked();
}

ClickLabel::ClickLabel(QWidget *parent, const QString &name, const QString &text)
    : QLabel(text, parent) {
    setObjectName(name);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event) {
    if (releasedOver(*this, *event)) {
        event->accept();
        emit clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

} // namespace vorbix
