#include "platform/application.h"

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
    if (m_platform && m_platform->programEnded() && event->type() != QEvent::DeferredDelete)
        return false;
    return QApplication::notify(receiver, event);
}
