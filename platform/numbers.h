#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

// Number services of the game: picture formats, reading numbers out of texts
// and the checked conversions to the game's 16-bit and 32-bit integers.

// Formats a number with one of the pictures the game uses: "00" (at least two
// digits), "#0", "###0", "####0" (plain whole number) or "" (general number).
QString formatNumber(double value, QStringView picture);

// A whole number as its decimal digits: no blank, no leading zero, a minus
// sign when negative.
QString decimalText(qint64 value);

// Lenient reading: the leading number of the text. Leading blanks do not
// count; a text with no leading number reads 0; the number ends at the first
// character that cannot continue it (so "36-" reads 36).
double leadingNumber(QStringView text);

// Strict reading: the whole text, blanks around it allowed, must be a number;
// anything else is a failure ("Tipo non corrispondente").
double strictNumber(QStringView text);

// Rounding to the nearest whole number, halves to the even neighbour; a result
// outside the type is a failure ("Overflow").
qint16 toInt16(double value);
qint32 toInt32(double value);

// 16-bit addition; a sum outside the type is a failure ("Overflow").
qint16 add16(qint16 a, qint16 b);
