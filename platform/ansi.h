#pragma once

#include <QByteArray>
#include <QString>

// The record files are kept in the Western Windows code page (Windows-1252),
// as the game has always written them.
QString fromAnsi(const QByteArray &bytes);

// A character that the code page cannot hold is written as "?".
QByteArray toAnsi(const QString &text);
