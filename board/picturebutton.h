#pragma once

#include <QPixmap>
#include <QPushButton>

// A button that shows a picture above its caption: one picture while it is
// enabled, one while disabled and one while held down.
class PictureButton : public QPushButton
{
public:
    PictureButton(const QString &caption, QWidget *parent = nullptr);

    void setPictures(const QPixmap &normal, const QPixmap &disabled, const QPixmap &pressed);

    // The picture shown in the button's present state.
    QPixmap currentPicture() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_normal;
    QPixmap m_disabled;
    QPixmap m_pressed;
};
