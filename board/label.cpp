/*
 * Draws a label's caption with its line ends turned into breaks and "&" shown as an access-key
 * underline, and resizes an auto-size label to fit its text on each caption change. setCaption and
 * paintEvent share displayText and drawFlags, so the text that is measured and the text that is
 * drawn follow the same rules.
 */
#include "board/label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace {
// Room that an auto-size label leaves beside its text.
const int kAutoSizeMargin = 4;
}

Label::Label(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
}

void Label::setCaption(const QString &caption)
{
    setText(caption);
    if (m_autoSize) {
        QFontMetrics metrics(font());
        // Word wrap is dropped so the text is measured at its natural width, and top alignment
        // starts its rectangle at the origin.
        const int flags = (drawFlags() & ~(Qt::TextWordWrap | Qt::AlignVertical_Mask)) | Qt::AlignTop;
        QRect text = metrics.boundingRect(QRect(0, 0, 100000, 100000), flags, displayText());
        int frame = 2 * frameWidth();
        int lines = qMax<qsizetype>(1, displayText().count(u'\n') + 1);
        resize(text.width() + frame + 2 * kAutoSizeMargin,
               qMax(text.height(), lines * metrics.height()) + frame);
    }
    update();
}

QString Label::displayText() const
{
    QString shown = text();
    // "\r\n" goes first so that it becomes one break, not two.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

int Label::drawFlags() const
{
    int flags = int(alignment()) | Qt::TextShowMnemonic;
    if (!m_autoSize)
        flags |= Qt::TextWordWrap;
    return flags;
}

void Label::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), drawFlags(), palette(), isEnabled(),
                          displayText(), foregroundRole());
}
