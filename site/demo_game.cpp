// The demo's stand-in for a game: instead of a game it opens a window that says which
// server it was asked to join, how it was started and with what arguments.
// "vorbix_demo_game <how it was started> <arguments...>".
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The server named on the command line, in each game's own way of naming it.
QString serverOf(const QStringList &arguments) {
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == QLatin1String("+connect") || arguments[i] == QLatin1String("+gsa_ip"))
            return arguments[i + 1];
    for (const QString &argument : arguments)
        if (!argument.startsWith(QLatin1Char('-')) && !argument.startsWith(QLatin1Char('+')) &&
            argument.contains(QLatin1Char(':')) && !argument.contains(QLatin1Char('/')))
            return argument;
    return QStringLiteral("(none)");
}

QLabel *line(const QString &text, QWidget *parent, int points = 10) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSize(points);
    label->setFont(font);
    return label;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QStringList all = app.arguments().mid(1);
    const QString startedAs = all.value(0);
    const QStringList arguments = all.mid(1);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Vorbix demo game"));
    window.resize(560, 260);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(
        line(QStringLiteral("A stand-in for the game: nothing was installed."), &window));
    layout->addWidget(line(QStringLiteral("Joining %1").arg(serverOf(arguments)), &window, 16));
    layout->addWidget(line(QStringLiteral("Started as: %1").arg(startedAs), &window));
    layout->addWidget(
        line(QStringLiteral("Arguments: %1").arg(arguments.join(QLatin1Char(' '))), &window));
    layout->addWidget(line(QStringLiteral("Working folder: %1").arg(QDir::currentPath()), &window));
    const QString prefix = qEnvironmentVariable("WINEPREFIX");
    if (!prefix.isEmpty())
        layout->addWidget(line(QStringLiteral("Wine prefix: %1").arg(prefix), &window));
    layout->addStretch();
    window.show();
    return app.exec();
}
