#include "testmain.h"

class Testplatform : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};

MINIMO_TEST_MAIN(Testplatform)
#include "tst_platform.moc"
