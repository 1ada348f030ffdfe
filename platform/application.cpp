#include "platform/application.h"

#include "platform/failure.h"
#include "platform/platform.h"

MinimoApplication::MinimoApplication(int &argc, char **argv, Platform *platform)
    : QApplication(argc, argv)
    , m_platform(platform)
{
    // The game window goes away between two games while the name prompt is
    // open: only the game decides when the program ends.
    setQuitOnLastWindowClosed(false);
}

bool MinimoApplication::notify(QObject *receiver, QEvent *event)
{
    if (!m_platform)
        return QApplication::notify(receiver, event);
    if (m_platform->programEnded())
        return false;
    try {
        return QApplication::notify(receiver, event);
    } catch (const Failure &failure) {
        m_platform->fail(failure.message());
        return true;
    }
}
