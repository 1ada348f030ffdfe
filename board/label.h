#pragma once

#include <QLabel>

// A label of the game window. Its caption is read back exactly as it was set,
// line ends included; an "&" in it marks the next character as an access key
// (the "&" is not shown, the character is underlined) as on a button. An
// auto-size label takes the size of its text whenever its caption changes,
// keeping its left and top edges.
class Label : public QLabel
{
public:
    explicit Label(QWidget *parent = nullptr);

    QString caption() const { return text(); }
    void setCaption(const QString &caption);

    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on) { m_autoSize = on; }

    // The caption as it is drawn: line ends as line breaks.
    QString displayText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int drawFlags() const;

    bool m_autoSize = false;
};
