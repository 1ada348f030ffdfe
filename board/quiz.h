#pragma once

#include <QColor>
#include <QString>

// The rules of a question, apart from the window that shows it.

// The numbers a question can ask about: the first from 2 to 19, the second
// from 2 to 11, both ends included.
struct NumberRange {
    int lowest;
    int highest;
    constexpr int count() const { return highest - lowest + 1; }
};
inline constexpr NumberRange kFirstNumbers{2, 19};
inline constexpr NumberRange kSecondNumbers{2, 11};

// A drawn number: lowest plus the whole part of count x r, r in [0, 1).
qint16 drawNumber(double r, int lowest, int count);

// The window's colour for a question: red 20 x first, green 20 x second,
// blue 50 x first, each at most 255.
QColor questionColour(qint16 first, qint16 second);

// What the answer box does with a typed character: digits, "-" and Backspace
// pass, Enter asks for the check, anything else is dropped.
enum class KeyAction { Pass, Drop, Check };
KeyAction filterKey(qint16 code);

// The verdict on the text in the answer box against the expected answer.
struct Verdict {
    bool right;
    QColor colour;
    QString message;
};
Verdict judgeAnswer(const QString &answerText, qint16 correctAnswer);
