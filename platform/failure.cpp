/*
 * Carries a message through std::runtime_error as UTF-8, then back as text.
 */
#include "platform/failure.h"

Failure::Failure(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QString Failure::message() const
{
    return QString::fromStdString(what());
}
