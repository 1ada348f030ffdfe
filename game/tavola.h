#pragma once

#include "platform/failure.h"
#include "platform/platform.h"

#include <QObject>
#include <QString>

class TavolaWindow;

// The game's form object. It outlives its window: a new game unloads the
// window and shows a fresh one, while the object and its fields stay. Its
// handlers live beside the subsystem they belong to: the deal and the answer
// check in board/, the countdown and the caption in clock/, the start, the
// ends and the record in game/.
class Tavola : public QObject
{
    Q_OBJECT

public:
    explicit Tavola(Platform &platform, QObject *parent = nullptr);
    ~Tavola() override;

    // The window of the game under way, or null while none is shown.
    TavolaWindow *window() const { return m_window; }

    // Creates the window and its controls with their design values, runs
    // Load, shows the window, then runs Resize and Activate. A failure on the
    // way stops the program.
    void Show();

    // Destroys the window; its old controls raise no event afterwards.
    void Unload();

    // Whether a key press, click or menu choice of the player may reach the
    // game now: not while one of the game's boxes waits for an answer, and
    // not once an end of the game has begun.
    bool takesInput() const { return m_window && !m_ending && !m_platform.boxOpen(); }

    // Runs a handler of the game for an event of its window. This is where a
    // failure stops the program, with the error box and status 1: it never
    // unwinds through the toolkit's code.
    template <typename Handler>
    void run(Handler &&handler) noexcept
    {
        try {
            handler();
        } catch (const Failure &failure) {
            m_platform.fail(failure.message());
        }
    }

    // Event handlers.
    void Form_Load();
    void Form_Resize();
    void Form_Activate();
    void cmdNext_Click();
    void txtAnswer_KeyPress(qint16 &KeyAscii);
    void cmdExit_Click();
    void Timer1_Timer();
    void Next_Click();
    void Form_SystemClose();

    // The record directory and whole-file reading, as the start uses them.
    QString GetSystemDir();
    QString Leggifiletxt(const QString &nomefile);

    // Tallies.
    qint16 rightCount = 0;
    qint16 wrongCount = 0;

    // The question on the board.
    qint16 firstNumber = 0;
    qint16 secondNumber = 0;
    qint32 firstLong = 0;
    qint32 secondLong = 0;
    qint16 correctAnswer = 0;

    // The countdown.
    qint16 clockHours = 0;
    qint16 clockMinutes = 0;
    float clockSeconds = 0;
    qint16 secondsLeft = 0;

    // The record directory, ending with its separator.
    QString windowsDir;

private:
    void StartClock();
    void SetMinimizedCaption();
    void FinishGame();
    void CreateRecordFiles();
    bool IsNewRecord();
    void SaveRecord();
    bool Confirm(const QString &prompt, const QString &title);
    void RecordTestAndSave();
    void End();
    void ShowWindow();

    Platform &m_platform;
    TavolaWindow *m_window = nullptr;
    // Set once an end of the game under way has begun (the time is up, or
    // the player confirmed leaving or a new game): no tick hands over and no
    // input comes in from then on. A new showing clears it.
    bool m_ending = false;
};
