// The countdown of Tavola and the window caption that follows it.

#include "game/tavola.h"

#include "board/label.h"
#include "board/tavolawindow.h"
#include "clock/countdown.h"
#include "platform/platform.h"

#include <QTimer>

void Tavola::StartClock()
{
    m_window->Timer1->start();
    clockHours = kGameMinutes / 60;
    clockMinutes = kGameMinutes % 60;
    clockSeconds = 0;
    secondsLeft = kGameSeconds;
    m_window->lblconto->setCaption(clockText(clockHours, clockMinutes, clockSeconds));
}

void Tavola::Timer1_Timer()
{
    // While one of the game's boxes is open the clock waits, and once the
    // game is over it never hands over a second time.
    if (m_ending || m_platform.boxOpen())
        return;
    if (m_window->lblconto->caption() == QLatin1String("00:00:00")) {
        FinishGame();
        return;
    }
    countDown(clockHours, clockMinutes, clockSeconds, secondsLeft);
    m_window->lblconto->setCaption(clockText(clockHours, clockMinutes, clockSeconds));
}

void Tavola::Form_Resize()
{
    if (m_window->windowStateCode() == 1)
        SetMinimizedCaption();
    else
        m_window->setWindowTitle(windowCaption(m_window->windowStateCode(), clockMinutes));
}

void Tavola::SetMinimizedCaption()
{
    m_window->setWindowTitle(windowCaption(1, clockMinutes));
}
