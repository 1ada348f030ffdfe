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
    // which would be indistinguishable from a real one, and once it has met
    // one it does not reliably flag the next. Encode one character at a time
    // and keep its byte only when it reads back as the same character;
    // otherwise put "?".
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype length = (text[i].isHighSurrogate() && i + 1 < text.size()
                            && text[i + 1].isLowSurrogate()) ? 2 : 1;
        QStringView character = QStringView(text).mid(i, length);
        i += length - 1;
        QStringEncoder encoder(kCodePage);
        QByteArray encoded = encoder(character);
        if (!encoder.hasError() && encoded.size() == 1 && fromAnsi(encoded) == character)
            bytes += encoded;
        else
            bytes += '?';
    }
    return bytes;
}
