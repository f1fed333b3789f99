// vorbix_make_icons <svg> <folder> <size>...: renders the program's icon into
// <folder>/<size>x<size>/apps/example.tarnhold.Vorbix.png for each size, the hicolor
// theme's layout, with the same SVG renderer that draws it in the windows.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

// Parses the SVG once, then paints it afresh for each size in argument order and saves that image
// before looking at the next argument, so a bad size stops the run with the earlier icons already
// on disk.
int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: vorbix_make_icons <svg> <folder> <size>...\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "vorbix_make_icons: cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        // Text such as 48px leaves ok false; zero and negative numbers parse, so the range check
        // has to refuse them.
        if (!ok || size <= 0 || size > 1024) {
            std::fprintf(stderr, "vorbix_make_icons: bad size %s\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, which would show wherever the drawing leaves
        // the background bare.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        // Both %1 take the same number: 48 gives 48x48/apps.
        const QString apps = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = folder.filePath(apps + "/example.tarnhold.Vorbix.png");
        if (!folder.mkpath(apps) || !image.save(path)) {
            std::fprintf(stderr, "vorbix_make_icons: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
