/*
 * Computes Euclid's greatest common divisor on 32-bit signed integers, and throws Failure for the
 * inputs it cannot handle.
 */
#include "board/module1.h"

#include "platform/failure.h"

#include <limits>

namespace {
qint32 absolute(qint32 value)
{
    // The most negative value has no positive counterpart in 32 bits, so negating it would
    // overflow.
    if (value == std::numeric_limits<qint32>::min())
        throw Failure(QStringLiteral("Overflow"));
    return value < 0 ? -value : value;
}
} // namespace

qint32 GreatestCommonDivisor(qint32 &first, qint32 &second)
{
    first = absolute(first);
    second = absolute(second);
    if (second == 0)
        throw Failure(QStringLiteral("Divisione per zero"));
    qint32 r = first % second;
    while (r > 0) {
        first = second;
        second = r;
        r = first % second;
    }
    return second;
}
