#pragma once

#include <QLineEdit>

#include <functional>

// The answer box: every key press that produces a character goes first to
// the game's KeyPress handler as a character code, which the handler can set
// to 0 to drop the key.
class AnswerBox : public QLineEdit
{
public:
    explicit AnswerBox(QWidget *parent = nullptr);

    std::function<void(qint16 &)> onKeyPress;

    // The character code of a key press: Backspace 8, Enter 13, otherwise the
    // character in the Western code page; 0 when the key produces none.
    static qint16 characterCode(const QKeyEvent *event);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
