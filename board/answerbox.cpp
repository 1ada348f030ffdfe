#include "board/answerbox.h"

#include "platform/ansi.h"

#include <QKeyEvent>

AnswerBox::AnswerBox(QWidget *parent)
    : QLineEdit(parent)
{
}

qint16 AnswerBox::characterCode(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Delete:
        return 0;
    default:
        break;
    }
    if (event->text().isEmpty())
        return 0;
    QByteArray ansi = toAnsi(event->text().left(event->text()[0].isHighSurrogate() ? 2 : 1));
    return qint16(quint8(ansi.at(0)));
}

void AnswerBox::keyPressEvent(QKeyEvent *event)
{
    qint16 code = characterCode(event);
    if (code == 0 || !onKeyPress) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const qint16 typed = code;
    onKeyPress(code);
    if (code == 0 || typed == 13) {
        // A dropped key changes nothing; Enter adds nothing to a one-line box.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
