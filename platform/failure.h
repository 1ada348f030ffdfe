#pragma once

#include <QString>
#include <stdexcept>

// A failing operation: an overflow, a division by zero, a record file that
// cannot be read or written. The game never handles one; it goes up to where
// the window handed the event to the game (Tavola::run), which shows it in
// the error box and stops the program.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString &message);

    QString message() const;
};
