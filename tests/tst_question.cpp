#include "testmain.h"

class Testquestion : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};

MINIMO_TEST_MAIN(Testquestion)
#include "tst_question.moc"
