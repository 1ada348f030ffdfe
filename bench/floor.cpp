// The floor of the benchmark: the least a Qt Widgets program shows, one
// main window with a menu bar and a label, the size of the game's window.
// With --tick its label changes every second, as the game's clock does: the
// least a window showing a running clock costs while nobody touches it.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.menuBar()->addMenu(QStringLiteral("Menu"))->addAction(QStringLiteral("Action"));
    // The label stands where the game shows its clock, at its size.
    auto *client = new QWidget;
    window.setCentralWidget(client);
    auto *label = new QLabel(QStringLiteral("00:15:00"), client);
    label->setGeometry(8, 104, 129, 41);
    window.resize(766, 551 + window.menuBar()->sizeHint().height());
    window.show();

    QTimer clock;
    int left = 900;
    QObject::connect(&clock, &QTimer::timeout, label, [&] {
        --left;
        label->setText(QStringLiteral("00:%1:%2")
                           .arg(left / 60, 2, 10, QLatin1Char('0'))
                           .arg(left % 60, 2, 10, QLatin1Char('0')));
    });
    if (app.arguments().contains(QStringLiteral("--tick")))
        clock.start(1000);
    return app.exec();
}
