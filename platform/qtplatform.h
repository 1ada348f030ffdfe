#pragma once

#include "platform/platform.h"

#include <random>

// The platform of the real program: Qt's modal boxes, a clock-seeded
// generator and the record directory chosen when the game was built.
class QtPlatform : public Platform
{
public:
    explicit QtPlatform(const QString &recordDirectory);

    void Randomize() override;
    double Rnd() override;
    QString windowsDirectory() override;
    QString shortDate() override;

protected:
    int showMessageBox(const QString &prompt, int style, const QString &title) override;
    QString showInputBox(const QString &prompt, const QString &title) override;
    void quit(int status) override;

private:
    QString m_recordDirectory;
    std::mt19937_64 m_generator;
};
