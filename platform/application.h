#pragma once

#include <QApplication>

class Platform;

// The application object of the game. A failure that escapes one of the
// game's event handlers ends up here: it is shown in the error box and the
// program stops with a non-zero status. Once the program has ended, no
// further event is delivered.
class MinimoApplication : public QApplication
{
public:
    MinimoApplication(int &argc, char **argv, Platform *platform);

    // The platform that shows the error box and ends the program.
    void setPlatform(Platform *platform) { m_platform = platform; }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    Platform *m_platform;
};
