// The bare program of the start-up measure: a Qt Widgets program that shows
// only an input box asking a name, as the game's first window does. What the
// game takes beyond this before its name prompt is on the screen is its own.

#include <QApplication>
#include <QInputDialog>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QInputDialog box;
    box.setWindowTitle(QStringLiteral("inputbox"));
    box.setLabelText(QStringLiteral("Come ti chiami"));
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return 0;
}
