#pragma once

#include "platform/platform.h"

#include <memory>
#include <random>

class QCoreApplication;
class QDate;
class QInputDialog;
class QLocale;
class QMessageBox;
class QTranslator;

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

    // The boxes as the player gets them, built but not yet shown.
    static std::unique_ptr<QMessageBox> messageBox(const QString &prompt, int style,
                                                   const QString &title);
    static std::unique_ptr<QInputDialog> inputBox(const QString &prompt, const QString &title);

protected:
    int showMessageBox(const QString &prompt, int style, const QString &title) override;
    QString showInputBox(const QString &prompt, const QString &title) override;
    void quit(int status) override;

private:
    QString m_recordDirectory;
    std::mt19937_64 m_generator;
};

// The date as the farewell's title shows it: the locale's own short date, or
// the Italian one (14/12/26) where the locale has none (C, POSIX).
QString farewellDate(const QDate &date, const QLocale &locale);

// Qt's own Italian texts for the buttons of the boxes ("Sì", "No", "OK",
// "Annulla"), installed in the application whatever the system's language:
// the game speaks only Italian. They come from qtbase_it.qm in Qt's
// translations, or in the directory given. Without that file the buttons stay
// in English, a warning says why, and the result is null.
QTranslator *installItalianTranslation(QCoreApplication &app);
QTranslator *installItalianTranslation(QCoreApplication &app, const QString &directory);
