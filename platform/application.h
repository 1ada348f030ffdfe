#pragma once

#include <QApplication>

class Platform;

// The application object of the game. Once the program has ended, it
// delivers no further event to anything but the deferred deletes of the
// objects the end let go of: no tick, click or key press runs after the end.
class MinimoApplication : public QApplication
{
public:
    MinimoApplication(int &argc, char **argv, Platform *platform);

    // The platform that tells whether the program has ended.
    void setPlatform(Platform *platform) { m_platform = platform; }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    Platform *m_platform;
};
