#pragma once

#include "board/tavolawindow.h"
#include "game/tavola.h"
#include "platform/application.h"
#include "scriptedplatform.h"

#include <QTemporaryDir>
#include <QtTest>

// Every test binary runs on the game's own application object, so that a
// failure escaping a handler is caught as in the program: the game's
// scripted platform then records the error box and the end of the program.
#define MINIMO_TEST_MAIN(TestObject)                                                   \
    int main(int argc, char *argv[])                                                   \
    {                                                                                  \
        MinimoApplication app(argc, argv, nullptr);                                    \
        TestObject test;                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                     \
        return QTest::qExec(&test, argc, argv);                                        \
    }

// Holds back the real timeouts of every game's Timer1, so that a test moves
// the clock only by calling the tick itself: nothing a test compares may
// depend on how fast the machine runs. The timer still starts and stops as
// the game says; a test of its wiring lets its timeouts through.
class RealTicks : public QObject
{
public:
    bool letThrough = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return event->type() == QEvent::Timer && !letThrough
            && watched->objectName() == QLatin1String("Timer1");
    }
};

// One game on the scripted platform, with its record files in a temporary
// directory of its own.
struct Game {
    ScriptedPlatform platform;
    QTemporaryDir records;
    RealTicks realTicks;
    Tavola tavola{platform};

    Game()
    {
        platform.directory = records.path();
        static_cast<MinimoApplication *>(qApp)->setPlatform(&platform);
        qApp->installEventFilter(&realTicks);
    }
    ~Game() { static_cast<MinimoApplication *>(qApp)->setPlatform(nullptr); }

    // Shows the window as the program does: the start with this name, then
    // the first question drawn from these generator values.
    void show(const QString &name = QStringLiteral("Anna"), QList<double> firstDraws = {0.5, 0.5})
    {
        platform.startAs(name);
        for (double r : firstDraws)
            platform.randomValues.enqueue(r);
        tavola.Show();
    }

    TavolaWindow *w() const { return tavola.window(); }
    QString recordPath(const QString &name) const { return records.filePath(name); }
};
