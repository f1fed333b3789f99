#pragma once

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
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString resource_;
};

} // namespace vorbix
