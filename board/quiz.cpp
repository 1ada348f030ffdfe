/*
 * Holds the rules of a question: drawing its numbers, colouring the window, filtering typed keys
 * and judging an answer, all without touching a widget.
 */
#include "board/quiz.h"

#include "platform/numbers.h"

#include <cmath>
#include <limits>

qint16 drawNumber(double r, int lowest, int count)
{
    // With lowest 2, count 18 and r 0.999, the floor of 17.98 is 17 and the number is 19; since r
    // stays below 1, the result never passes highest.
    return toInt16(lowest + std::floor(count * r));
}

QColor questionColour(qint16 first, qint16 second)
{
    auto component = [](qint16 number, int factor) {
        qint16 value = toInt16(double(factor) * number);
        // The cap only matters for the larger factors: a first number of 19 gives a blue of 950,
        // drawn as 255.
        return value > 255 ? 255 : int(value);
    };
    return QColor(component(first, 20), component(second, 20), component(first, 50));
}

KeyAction filterKey(qint16 code)
{
    if (code == '-' || (code >= '0' && code <= '9') || code == 8)
        return KeyAction::Pass;
    if (code == 13)
        return KeyAction::Check;
    return KeyAction::Drop;
}

Verdict judgeAnswer(const QString &answerText, qint16 correctAnswer)
{
    // Typed text always fits 16 bits; a pasted one that does not can never be
    // the expected answer, so it is simply wrong.
    double answer = leadingNumber(answerText);
    bool fits = answer > std::numeric_limits<qint16>::min() - 0.5
        && answer < std::numeric_limits<qint16>::max() + 0.5;
    if (fits && toInt16(answer) == correctAnswer)
        return {true, QColor(0x00, 0xFF, 0x00), QStringLiteral("Esatto, sei proprio in gamba!!!")};
    return {false, QColor(0xFF, 0x00, 0x00),
            QStringLiteral("Sbagliato!! ") + formatNumber(correctAnswer, u"####0")};
}
