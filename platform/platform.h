#pragma once

#include <QString>

// Everything outside the game's own code that the game touches: the modal
// boxes, the random numbers, the record directory, today's date and the end of
// the program. The program runs on QtPlatform; the tests on a scripted one.
class Platform
{
public:
    // Message box styles and answers, as the game has always used them.
    enum : int {
        vbOKOnly = 0,
        vbYesNo = 4,
        vbCritical = 16,
        vbQuestion = 32,
        vbDefaultButton2 = 256,
    };
    enum : int { vbOK = 1, vbYes = 6, vbNo = 7 };

    // The title of every box that is given none.
    static QString programTitle();

    virtual ~Platform();

    // A modal message box; answers vbOK, vbYes or vbNo. Style 0 has an OK
    // button; style 292 has Yes and No, a question icon and No as default.
    int MsgBox(const QString &prompt, int style = vbOKOnly, const QString &title = {});

    // A modal input box with a one-line entry field, empty at first; OK gives
    // the text exactly as typed, up to its first line break should one have
    // been pasted in; Cancel or closing the box gives "".
    QString InputBox(const QString &prompt, const QString &title = {});

    // True while one of the game's boxes waits for the player.
    bool boxOpen() const { return m_openBoxes > 0; }

    // Stops the program: shows the error box with the failure's message and
    // ends with a non-zero status.
    void fail(const QString &message);

    // The pseudo-random generator: reseeded from the clock, then values
    // uniform in [0, 1).
    virtual void Randomize() = 0;
    virtual double Rnd() = 0;

    // The machine-wide directory that stands in for the Windows directory;
    // created when missing.
    virtual QString windowsDirectory() = 0;

    // Today's date in the system's short date format.
    virtual QString shortDate() = 0;

    // Ends the program at once with this exit status; from then on no event
    // reaches the game.
    void endProgram(int status);
    bool programEnded() const { return m_ended; }

protected:
    virtual int showMessageBox(const QString &prompt, int style, const QString &title) = 0;
    virtual QString showInputBox(const QString &prompt, const QString &title) = 0;
    virtual void quit(int status) = 0;

private:
    int m_openBoxes = 0;
    bool m_ended = false;
};

// What a one-line entry field keeps of a text pasted into it: all that comes
// before its first line break. CR and LF break a line, and so do the other
// characters that always end a line wherever text is shown (vertical tab, form
// feed, next line, line and paragraph separators).
QString firstLine(const QString &text);

// Makes sure that a directory exists, creating it and its parents when
// missing; a directory that cannot be created is a failure naming it.
void ensureDirectory(const QString &path);
