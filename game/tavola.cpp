// Tavola's life: showing and unloading its window, the start of a game, its
// three ends and the record.

#include "game/tavola.h"

#include "board/label.h"
#include "board/picturebutton.h"
#include "board/tavolawindow.h"
#include "game/recordstore.h"
#include "platform/numbers.h"
#include "platform/platform.h"

#include <QTimer>

Tavola::Tavola(Platform &platform, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
{
}

Tavola::~Tavola()
{
    delete m_window;
}

void Tavola::Show()
{
    run([this] { ShowWindow(); });
}

void Tavola::ShowWindow()
{
    m_ending = false;
    m_window = new TavolaWindow(this);
    Form_Load();
    m_window->show();
    m_window->activateWindow();
    m_window->cmdExit->setFocus();
    Form_Resize();
    Form_Activate();
}

void Tavola::Unload()
{
    if (!m_window)
        return;
    // The window may be in the middle of delivering the very event that
    // unloads it: cut it off now, free it once that event is over.
    TavolaWindow *old = m_window;
    m_window = nullptr;
    // The game under way is over with its window: nothing reaches it until
    // the next Show.
    m_ending = true;
    old->detach();
    old->deleteLater();
}

// The start of a game, before its window comes on the screen.
void Tavola::Form_Load()
{
    m_window->Timer1->stop();
    const QString name = m_platform.InputBox(QStringLiteral("Come ti chiami"));
    m_platform.MsgBox(u' ' + name + QStringLiteral(" vediamo se sei un vero campione  "));
    m_window->lblnome1->setCaption(name);
    StartClock();
    rightCount = 0;
    wrongCount = 0;
    windowsDir = GetSystemDir();
    // Other copies' saves wait until this start has read the record; a save
    // that one of them left half done is finished or undone first.
    const RecordStartLock recordLock(windowsDir);
    CreateRecordFiles();
    m_window->lblpunti->setCaption(Leggifiletxt(windowsDir + kScoreFile));
    m_window->lblnome->setCaption(Leggifiletxt(windowsDir + kHolderFile));
}

void Tavola::cmdExit_Click()
{
    if (!Confirm(QStringLiteral("Vuoi veramente lasciarmi  ?"), QStringLiteral("Uscire dal programma")))
        return;
    m_ending = true;
    RecordTestAndSave();
    End();
}

void Tavola::FinishGame()
{
    m_ending = true;
    m_window->Timer1->stop();
    const QString today = m_platform.shortDate();
    m_platform.MsgBox(QStringLiteral("Ciao a presto. Ore ") + decimalText(secondsLeft),
                      Platform::vbOKOnly, QStringLiteral("Data ") + today);
    RecordTestAndSave();
    End();
}

void Tavola::Next_Click()
{
    if (!Confirm(QStringLiteral("INIZIAMO UNA NUOVA GARA  ?"), QStringLiteral("INIZIARE NUOVA GARA")))
        return;
    m_ending = true;
    RecordTestAndSave();
    Unload();
    // The new game starts once the menu's click is over.
    QMetaObject::invokeMethod(this, &Tavola::Show, Qt::QueuedConnection);
}

void Tavola::Form_SystemClose()
{
    End();
}

// A question with Yes and No, No the default; any answer but No goes on.
bool Tavola::Confirm(const QString &prompt, const QString &title)
{
    return m_platform.MsgBox(prompt,
                             Platform::vbYesNo | Platform::vbQuestion | Platform::vbDefaultButton2,
                             title)
        != Platform::vbNo;
}

void Tavola::RecordTestAndSave()
{
    if (IsNewRecord())
        SaveRecord();
}

void Tavola::End()
{
    Unload();
    m_platform.endProgram(0);
}

QString Tavola::GetSystemDir()
{
    return directoryText(m_platform.windowsDirectory());
}

void Tavola::CreateRecordFiles()
{
    createRecordFile(windowsDir + kScoreFile);
    createRecordFile(windowsDir + kHolderFile);
}

QString Tavola::Leggifiletxt(const QString &nomefile)
{
    return readWholeFile(nomefile);
}

bool Tavola::IsNewRecord()
{
    return isNewRecord(m_window->lblpunti->caption(), m_window->lblScore->caption());
}

void Tavola::SaveRecord()
{
    // Another copy of the game may have saved a higher score meanwhile: then
    // nothing is written and nothing is said.
    if (saveRecord(windowsDir, m_window->lblScore->caption(), m_window->lblnome1->caption()))
        m_platform.MsgBox(QStringLiteral("Ok ho registrato il tuo record, C A M P I O N E\""));
}
