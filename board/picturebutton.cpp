#include "board/picturebutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <vector>

namespace {

// The style keeps its drawings of a button's face under the key of the
// palette the face is drawn with, and each new window gives its buttons new
// palettes of the same colours. Drawn with one palette per set of colours,
// kept for the whole run, the faces of every window find the drawings of the
// first one instead of adding their own, game after game.
QPalette lastingPalette(const QPalette &palette)
{
    static std::vector<QPalette> kept; // one for each button face of the game
    for (const QPalette &known : kept) {
        if (known == palette) {
            QPalette same = known;
            same.setCurrentColorGroup(palette.currentColorGroup());
            return same;
        }
    }
    kept.push_back(palette);
    return palette;
}

} // namespace

PictureButton::PictureButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
}

void PictureButton::setPictures(const QPixmap &normal, const QPixmap &disabled,
                                const QPixmap &pressed)
{
    m_normal = normal;
    m_disabled = disabled;
    m_pressed = pressed;
    update();
}

QPixmap PictureButton::currentPicture() const
{
    if (!isEnabled())
        return m_disabled;
    if (isDown())
        return m_pressed;
    return m_normal;
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.palette = lastingPalette(option.palette);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const int margin = 3;
    QPixmap picture = currentPicture();
    QRect pictureRect(0, 0, 32, 32);
    pictureRect.moveCenter(QPoint(width() / 2, margin + 16));
    if (isDown())
        pictureRect.translate(1, 1);
    if (!picture.isNull())
        painter.drawPixmap(pictureRect, picture);

    QRect textRect(0, pictureRect.bottom() + 1, width(), height() - pictureRect.bottom() - 1 - margin);
    if (isDown())
        textRect.translate(1, 1);
    painter.drawItemText(textRect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic,
                         palette(), isEnabled(), text(), QPalette::ButtonText);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(4, 4, -4, -4);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
