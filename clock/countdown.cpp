/*
 * Advances and shows the game clock. countDown borrows a minute or an hour when the seconds are at
 * zero, then takes one second off. clockText formats the three parts, and windowCaption picks the
 * title by window state.
 */
#include "clock/countdown.h"

#include "platform/numbers.h"

void countDown(qint16 &hours, qint16 &minutes, float &seconds, qint16 &secondsLeft)
{
    // At 0:15:00 the minutes drop to 14 and seconds become 60, so the shared decrement leaves
    // 0:14:59; 1:00:00 becomes 0:59:59 the same way.
    if (seconds == 0.0f) {
        if (minutes > 0) {
            seconds = 60;
            minutes = toInt16(minutes - 1.0);
        } else if (hours > 0) {
            hours = toInt16(hours - 1.0);
            minutes = 59;
            seconds = 60;
        }
    }
    seconds = seconds - 1.0f;
    secondsLeft = toInt16(secondsLeft - 1.0);
}

QString clockText(qint16 hours, qint16 minutes, float seconds)
{
    return formatNumber(hours, u"00") + u':' + formatNumber(minutes, u"00") + u':'
        + formatNumber(seconds, u"00");
}

QString windowCaption(int windowState, qint16 minutes)
{
    if (windowState == 1)
        return formatNumber(minutes, u"");
    return QStringLiteral("Giocare con il minimo comune multiplo");
}
