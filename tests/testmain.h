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

// One game on the scripted platform, with its record files in a temporary
// directory of its own.
struct Game {
    ScriptedPlatform platform;
    QTemporaryDir records;
    Tavola tavola{platform};

    Game()
    {
        platform.directory = records.path();
        static_cast<MinimoApplication *>(qApp)->setPlatform(&platform);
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
