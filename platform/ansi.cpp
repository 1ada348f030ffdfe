#include "platform/ansi.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
const char kCodePage[] = "windows-1252";
}

QString fromAnsi(const QByteArray &bytes)
{
    QStringDecoder decoder(kCodePage);
    return decoder(bytes);
}

QByteArray toAnsi(const QString &text)
{
    // The encoder marks an unmappable character with its own substitute byte,
    // which would be indistinguishable from a real one: encode one character
    // at a time and put "?" where the code page has nothing.
    QByteArray bytes;
    bytes.reserve(text.size());
    QStringEncoder encoder(kCodePage);
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype length = (text[i].isHighSurrogate() && i + 1 < text.size()
                            && text[i + 1].isLowSurrogate()) ? 2 : 1;
        QStringView character = QStringView(text).mid(i, length);
        i += length - 1;
        QByteArray encoded = encoder(character);
        if (encoder.hasError() || encoded.size() != 1) {
            bytes += '?';
            encoder.resetState();
            encoder = QStringEncoder(kCodePage);
        } else {
            bytes += encoded;
        }
    }
    return bytes;
}
