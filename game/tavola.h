#pragma once

#include <QObject>
#include <QString>

class Platform;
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
    // Load, shows the window, then runs Resize and Activate.
    void Show();

    // Destroys the window; its old controls raise no event afterwards.
    void Unload();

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

    Platform &m_platform;
    TavolaWindow *m_window = nullptr;
    bool m_finishing = false;
};
