// vorbix_make_icons <svg> <folder> <size>...: renders the program's icon into
// <folder>/<size>x<size>/apps/example.tarnhold.Vorbix.png for each size, the hicolor
// theme's layout, with the same SVG renderer that draws it in the windows.
// vorbix_make_icons <svg> --ico <file.ico> <size>...: the same sizes in one Windows icon,
// each image stored as PNG, as Windows reads icons since Vista.

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>
#include <optional>

namespace {

// One bad argument fails the whole list, so main stops before it writes an icon. The sizes keep
// their order and any duplicates.
std::optional<QList<int>> sizesOf(int argc, char **argv, int first) {
    QList<int> sizes;
    for (int i = first; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size <= 0 || size > 1024) {
            std::fprintf(stderr, "vorbix_make_icons: bad size %s\n", argv[i]);
            return std::nullopt;
        }
        sizes << size;
    }
    return sizes;
}

// A new QImage holds undefined pixels, so it is cleared to transparent before the SVG is drawn
// over it.
QImage rendered(QSvgRenderer &renderer, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // Ends painting before the image is handed out, so that no painter is still active on it.
    painter.end();
    return image;
}

// Stops at the first size that fails; the icons already written stay in the folder.
bool writeThemeIcons(QSvgRenderer &renderer, const QDir &folder, const QList<int> &sizes) {
    for (const int size : sizes) {
        // arg() fills both places of %1, so 48 gives "48x48/apps".
        const QString apps = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = folder.filePath(apps + "/example.tarnhold.Vorbix.png");
        if (!folder.mkpath(apps) || !rendered(renderer, size).save(path)) {
            std::fprintf(stderr, "vorbix_make_icons: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

// ICONDIR, one ICONDIRENTRY an image (a width or height of 256 is written as 0), then
// the images.
bool writeWindowsIcon(QSvgRenderer &renderer, const QString &path, const QList<int> &sizes) {
    // All images are encoded first, because the directory in front of them states the length and
    // offset of each.
    QList<QByteArray> images;
    for (const int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        rendered(renderer, size).save(&buffer, "PNG");
        images << png;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "vorbix_make_icons: cannot write %s\n", qPrintable(path));
        return false;
    }
    QDataStream out(&file);
    // QDataStream writes big-endian unless told otherwise, while the icon format is little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size());
    // The first image follows the 6-byte header and 16 bytes for each entry: with three images it
    // starts at 6 + 48 = 54.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const quint8 side = sizes[i] >= 256 ? 0 : quint8(sizes[i]);
        out << side << side << quint8(0) << quint8(0) << quint16(1) << quint16(32)
            << quint32(images[i].size()) << offset;
        // Images lie back to back: if the first starts at 54 and has 1000 bytes, the second starts
        // at 1054.
        offset += quint32(images[i].size());
    }
    // Written raw, since streaming a QByteArray with << would put its length in front and shift
    // the images away from their offsets.
    for (const QByteArray &image : images)
        out.writeRawData(image.constData(), int(image.size()));
    // The flush brings out write errors that QFile's buffer would otherwise hold back until the
    // file closes.
    return out.status() == QDataStream::Ok && file.flush();
}

} // namespace

int main(int argc, char **argv) {
    const bool ico = argc >= 3 && qstrcmp(argv[2], "--ico") == 0;
    // The least count includes the program's name and one size.
    if (argc < (ico ? 5 : 4)) {
        std::fprintf(stderr, "usage: vorbix_make_icons <svg> <folder> <size>...\n"
                             "       vorbix_make_icons <svg> --ico <file.ico> <size>...\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "vorbix_make_icons: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::optional<QList<int>> sizes = sizesOf(argc, argv, ico ? 4 : 3);
    if (!sizes)
        return 2;
    const bool written =
        ico ? writeWindowsIcon(renderer, QString::fromLocal8Bit(argv[3]), *sizes)
            : writeThemeIcons(renderer, QDir(QString::fromLocal8Bit(argv[2])), *sizes);
    return written ? 0 : 1;
}
