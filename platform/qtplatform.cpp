#include "platform/qtplatform.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QInputDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <chrono>

QtPlatform::QtPlatform(const QString &recordDirectory)
    : m_recordDirectory(recordDirectory)
{
    Randomize();
}

void QtPlatform::Randomize()
{
    // The clock's reading is mixed into the state, so two deals within the
    // same clock tick still differ.
    auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::seed_seq seed{std::uint64_t(now), std::uint64_t(now) >> 32, m_generator(), m_generator() >> 32};
    m_generator.seed(seed);
}

double QtPlatform::Rnd()
{
    // 53 random bits: a value uniform in [0, 1), never 1.
    return double(m_generator() >> 11) * 0x1.0p-53;
}

QString QtPlatform::windowsDirectory()
{
    ensureDirectory(m_recordDirectory);
    return m_recordDirectory;
}

QString QtPlatform::shortDate()
{
    return farewellDate(QDate::currentDate(), QLocale::system());
}

QString farewellDate(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, QLocale::ShortFormat);
}

void QtPlatform::quit(int status)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        window->hide();
    QCoreApplication::exit(status);
}

std::unique_ptr<QMessageBox> QtPlatform::messageBox(const QString &prompt, int style,
                                                    const QString &title)
{
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(title);
    box->setText(prompt);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::ApplicationModal);
    if (style & vbQuestion)
        box->setIcon(QMessageBox::Question);
    else if (style & vbCritical)
        box->setIcon(QMessageBox::Critical);
    if ((style & 7) == vbYesNo) {
        QPushButton *yes = box->addButton(QMessageBox::Yes);
        QPushButton *no = box->addButton(QMessageBox::No);
        box->setDefaultButton((style & vbDefaultButton2) ? no : yes);
        box->setEscapeButton(no);
    } else {
        box->setDefaultButton(box->addButton(QMessageBox::Ok));
    }
    return box;
}

int QtPlatform::showMessageBox(const QString &prompt, int style, const QString &title)
{
    const std::unique_ptr<QMessageBox> box = messageBox(prompt, style, title);
    box->exec();
    if ((style & 7) != vbYesNo)
        return vbOK;
    return box->clickedButton() == box->button(QMessageBox::Yes) ? vbYes : vbNo;
}

std::unique_ptr<QInputDialog> QtPlatform::inputBox(const QString &prompt, const QString &title)
{
    auto box = std::make_unique<QInputDialog>();
    box->setWindowTitle(title);
    box->setLabelText(prompt);
    box->setInputMode(QInputDialog::TextInput);
    box->setTextValue(QString());
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

QString QtPlatform::showInputBox(const QString &prompt, const QString &title)
{
    const std::unique_ptr<QInputDialog> box = inputBox(prompt, title);
    if (box->exec() != QDialog::Accepted)
        return QString();
    return box->textValue();
}
