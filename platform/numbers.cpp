#include "platform/numbers.h"

#include "platform/failure.h"

#include <cfenv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

const char *const kOverflow = "Overflow";
const char *const kTypeMismatch = "Tipo non corrispondente";

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Scans a number at the start of text: sign, digits, decimal point, fraction
// and exponent. Returns the value and how many characters it took, or nothing
// when no digit stands there.
struct Scan {
    double value;
    qsizetype length;
};

std::optional<Scan> scanNumber(QStringView text)
{
    qsizetype i = 0;
    QString digits;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        digits += text[i++];
    bool anyDigit = false;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
        digits += text[i++];
        anyDigit = true;
    }
    if (i < text.size() && text[i] == u'.') {
        qsizetype j = i + 1;
        QString fraction;
        while (j < text.size() && text[j].isDigit() && text[j].unicode() < 128)
            fraction += text[j++];
        if (anyDigit || !fraction.isEmpty()) {
            digits += u'.' + fraction;
            anyDigit = true;
            i = j;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        QString exponent = QStringLiteral("e");
        if (j < text.size() && (text[j] == u'-' || text[j] == u'+'))
            exponent += text[j++];
        bool expDigit = false;
        while (j < text.size() && text[j].isDigit() && text[j].unicode() < 128) {
            exponent += text[j++];
            expDigit = true;
        }
        if (expDigit) {
            digits += exponent;
            i = j;
        }
    }
    // A number past the range of a double reads as an infinity of its sign,
    // one too close to zero to be told from it reads as 0: the conversion
    // gives both, though it calls them failures.
    const double value = digits.toDouble();
    return Scan{value, i};
}

double roundHalfEven(double value)
{
    double whole = std::floor(value);
    double rest = value - whole;
    if (rest > 0.5)
        return whole + 1;
    if (rest < 0.5)
        return whole;
    return std::fmod(whole, 2.0) == 0 ? whole : whole + 1;
}

template <typename Int>
Int roundTo(double value)
{
    if (std::isnan(value))
        throw Failure(QString::fromLatin1(kOverflow));
    double rounded = roundHalfEven(value);
    if (rounded < double(std::numeric_limits<Int>::min())
        || rounded > double(std::numeric_limits<Int>::max()))
        throw Failure(QString::fromLatin1(kOverflow));
    return Int(rounded);
}

} // namespace

QString formatNumber(double value, QStringView picture)
{
    if (picture.isEmpty()) {
        if (value == std::floor(value) && std::fabs(value) < 1e15)
            return decimalText(qint64(value));
        return QString::number(value, 'g', 15);
    }
    // The digit pictures show whole numbers, rounded half away from zero.
    double rounded = std::round(value);
    QString digits = QString::number(std::fabs(rounded), 'f', 0);
    qsizetype minimum = picture.count(u'0');
    if (digits.size() < minimum)
        digits = QString(minimum - digits.size(), u'0') + digits;
    return rounded < 0 ? u'-' + digits : digits;
}

QString decimalText(qint64 value)
{
    return QString::number(value);
}

double leadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    std::optional<Scan> scan = scanNumber(text.mid(i));
    return scan ? scan->value : 0.0;
}

double strictNumber(QStringView text)
{
    QStringView trimmed = text.trimmed();
    std::optional<Scan> scan = scanNumber(trimmed);
    if (!scan || scan->length != trimmed.size())
        throw Failure(QString::fromLatin1(kTypeMismatch));
    return scan->value;
}

qint16 toInt16(double value)
{
    return roundTo<qint16>(value);
}

qint32 toInt32(double value)
{
    return roundTo<qint32>(value);
}

qint16 add16(qint16 a, qint16 b)
{
    return toInt16(double(a) + double(b));
}
