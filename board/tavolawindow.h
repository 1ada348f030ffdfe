#pragma once

#include <QMainWindow>

class AnswerBox;
class Label;
class PictureButton;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;
class Tavola;

// The game window with its 32 controls and its menu bar, all built with their
// design values. It holds no game logic: it hands every event to the Tavola
// it was made for, until it is detached.
class TavolaWindow : public QMainWindow
{
public:
    explicit TavolaWindow(Tavola *game);
    ~TavolaWindow() override;

    // Cuts the window off from its game: no event reaches it afterwards, the
    // timer stops and the window leaves the screen.
    void detach();

    // The window's state: normal 0, minimized 1, maximized 2.
    int windowStateCode() const;

    // The background colour that each question sets; it lies under the
    // backdrop and never shows.
    QColor backColor() const;
    void setBackColor(const QColor &colour);

    // Text boxes.
    QLineEdit *Text1;
    QLineEdit *Text2;
    AnswerBox *txtAnswer;
    QLineEdit *Text4;

    // Buttons.
    PictureButton *cmdNext;
    PictureButton *cmdExit;
    QPushButton *Command1;

    // Labels.
    Label *Label11;
    Label *lblconto;
    Label *Label2;
    Label *Label5;
    Label *Label4;
    Label *Label7;
    Label *lblTime;
    Label *lblMessage;
    Label *Label6;
    Label *lblScore;
    Label *Label1;
    Label *lblScore1;
    Label *Label3;
    Label *lblScore2;
    Label *Label14;
    Label *lblnome1;
    Label *Label12;
    Label *lblnome;
    Label *Label13;
    Label *lblpunti;
    Label *lblNum1;
    Label *lblNum2;

    // Images.
    QLabel *Image1;
    QLabel *Image2;

    QTimer *Timer1;

    // Menu bar.
    QMenu *INFOMAZIONI;
    QAction *Ciao;
    QMenu *copyr;
    QAction *copy;
    QAction *grazie;
    QAction *Next;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    class ClientArea;

    void buildControls();
    void buildMenuBar();
    void bindEvents();
    template <typename Handler>
    void input(Handler &&handler);
    void putOnPictures();

    Tavola *m_game;
    ClientArea *m_client;
    bool m_minimized = false;
    bool m_dressed = false; // the pictures are on
};
