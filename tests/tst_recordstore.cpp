#include "testmain.h"

class Testrecordstore : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};

MINIMO_TEST_MAIN(Testrecordstore)
#include "tst_recordstore.moc"
