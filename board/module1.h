#pragma once

#include <QtGlobal>

// The greatest common divisor of the absolute values of first and second, by
// Euclid's remainders. It works on the caller's variables: on return second
// holds the divisor and first the last dividend (12 and 18 leave 12 and 6).
// A second of 0, or the most negative 32-bit value, is a failure.
qint32 GreatestCommonDivisor(qint32 &first, qint32 &second);
