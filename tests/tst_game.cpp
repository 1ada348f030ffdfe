#include "testmain.h"

class Testgame : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};

MINIMO_TEST_MAIN(Testgame)
#include "tst_game.moc"
