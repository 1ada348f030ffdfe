#pragma once

#include <QString>

// The rules of the countdown, apart from the window that shows it.

// A game lasts 15 minutes: 900 seconds.
inline constexpr int kGameMinutes = 15;
inline constexpr int kGameSeconds = kGameMinutes * 60;

// One tick: borrow a minute (or an hour) when the seconds stand at 0, then
// take one second off the seconds and off the seconds left.
void countDown(qint16 &hours, qint16 &minutes, float &seconds, qint16 &secondsLeft);

// The clock text: hh:mm:ss, each part with at least two digits.
QString clockText(qint16 hours, qint16 minutes, float seconds);

// The window caption: the whole minutes left while minimized (state 1), the
// game's name in every other state.
QString windowCaption(int windowState, qint16 minutes);
