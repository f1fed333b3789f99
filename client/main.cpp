#include <QApplication>
#include <QWidget>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tarnhold Game Client - 1.8.3"));
    window.setFixedSize(693, 615);
    window.show();
    return app.exec();
}
