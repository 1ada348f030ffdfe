#include "testmain.h"

class Testwindow : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};

MINIMO_TEST_MAIN(Testwindow)
#include "tst_window.moc"
