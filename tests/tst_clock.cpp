#include "testmain.h"

class Testclock : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};

MINIMO_TEST_MAIN(Testclock)
#include "tst_clock.moc"
