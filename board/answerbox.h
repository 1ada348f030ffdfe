#pragma once

#include <QLineEdit>

#include <functional>

class QTimer;

// The answer box: every key press that produces a character goes first to
// the game's KeyPress handler as a character code, which the handler can set
// to 0 to drop the key.
//
// Its caret blinks while the player is at it, and rests, drawn steady, once
// the player has left the keyboard and the mouse alone for a while, as on
// the desktops the game comes from: a blinking caret redraws the box twice a
// second for as long as the game stays open.
class AnswerBox : public QLineEdit
{
public:
    explicit AnswerBox(QWidget *parent = nullptr);

    std::function<void(qint16 &)> onKeyPress;

    // The character code of a key press: Backspace 8, Enter 13, otherwise the
    // character in the Western code page; 0 when the key produces none.
    static qint16 characterCode(const QKeyEvent *event);

    // How long the caret blinks after the box takes the focus, or after the
    // player's last key or click in it, before it rests.
    static constexpr int kCaretBlinkTime = 5000;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void restCaret();
    void wakeCaret();

    QTimer *m_caretRest;
    bool m_caretResting = false;
};
