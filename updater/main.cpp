#include <QApplication>
#include <QWidget>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Vorbix Updater - 1.1.1112"));
    window.setFixedSize(316, 141);
    window.show();
    return app.exec();
}
