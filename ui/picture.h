#pragma once

#include <QLabel>
#include <QWidget>

namespace vorbix {

// A picture control of a window layout: draws an image resource (SVG or bitmap)
// scaled to its own size, carries its layout name as objectName, reports a click
// (button released over it) and every pointer move over it.
class Picture : public QWidget {
    Q_OBJECT
public:
    Picture(QWidget *parent, const QString &name, const QRect &geometry, const QString &resource);

    void setResource(const QString &resource);

signals:
    void clicked();
    void moved();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString resource_;
};

// A label that reports clicks: the author credit, the flag frames, a row caption.
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    ClickLabel(QWidget *parent, const QString &name, const QString &text);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace vorbix
