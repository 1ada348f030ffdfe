#include "board/answerbox.h"

#include "platform/ansi.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyleHints>
#include <QTimer>

namespace {

// A line edit blinks its caret on a timer of half the application's cursor
// flash time, and sets that timer again whenever it hears that the time has
// changed; only the line edit that has the focus listens. These let the
// answer box's caret alone hear of a change, while every other box and the
// application keep the flash time they had.

// The caret with the focus stops blinking and stays drawn (a flash time of 0).
void stopFocusedCaret()
{
    QStyleHints *hints = QGuiApplication::styleHints();
    const int flashTime = hints->cursorFlashTime();
    hints->setCursorFlashTime(0);
    const QSignalBlocker quiet(hints);
    hints->setCursorFlashTime(flashTime);
}

// The caret with the focus blinks again at the application's flash time.
void restartFocusedCaret()
{
    QStyleHints *hints = QGuiApplication::styleHints();
    const int flashTime = hints->cursorFlashTime();
    {
        const QSignalBlocker quiet(hints);
        hints->setCursorFlashTime(0);
    }
    hints->setCursorFlashTime(flashTime);
}

} // namespace

AnswerBox::AnswerBox(QWidget *parent)
    : QLineEdit(parent)
    , m_caretRest(new QTimer(this))
{
    m_caretRest->setObjectName(QStringLiteral("caretRest"));
    m_caretRest->setSingleShot(true);
    m_caretRest->setInterval(kCaretBlinkTime);
    connect(m_caretRest, &QTimer::timeout, this, &AnswerBox::restCaret);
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

bool AnswerBox::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: // every key, even one the window takes
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        wakeCaret(); // before the box moves or draws its caret
        break;
    default:
        break;
    }
    const bool handled = QLineEdit::event(event);
    if (event->type() == QEvent::FocusIn) {
        // Taking the focus starts the caret blinking afresh.
        m_caretResting = false;
        m_caretRest->start();
    } else if (event->type() == QEvent::FocusOut) {
        m_caretResting = false;
        m_caretRest->stop();
    }
    return handled;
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

void AnswerBox::restCaret()
{
    if (!hasFocus() || m_caretResting)
        return;
    m_caretResting = true;
    stopFocusedCaret();
}

void AnswerBox::wakeCaret()
{
    if (!hasFocus())
        return;
    m_caretRest->start();
    if (m_caretResting) {
        m_caretResting = false;
        restartFocusedCaret();
    }
}
