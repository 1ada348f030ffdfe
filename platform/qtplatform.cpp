#include "platform/qtplatform.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTranslator>
#include <QWidget>
#include <QtMath>

#include <chrono>

namespace {

// The window manager writes a box's title in a font of its own, often bold
// and larger than the box's, beside the box's icon and its three buttons
// (minimize, maximize, close), and cuts what does not fit. So the title is
// measured in the box's font made bold and a good third larger, and the icon
// and the buttons get a quarter of an inch each; both grow with the dots per
// inch of the box's screen.
int roomForTitle(const QWidget *box, const QString &title)
{
    constexpr double titleFontScale = 1.4;
    QFont font = box->font();
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * titleFontScale);
    else
        font.setPixelSize(qCeil(font.pixelSize() * titleFontScale));
    const QFontMetrics titleFont(font, box);
    const int iconAndButtons = box->logicalDpiX(); // four quarters of an inch
    return titleFont.horizontalAdvance(title) + iconAndButtons;
}

} // namespace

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
    // With no locale (C or POSIX) a date would read "14 Dec 2026", with an
    // English month: the Italian short date stands in for it. No real locale
    // writes its short date as C does, and the system locale takes this
    // format from the locale that sets its dates (LC_ALL, LC_TIME, LANG),
    // which its name may not tell.
    if (locale.dateFormat(QLocale::ShortFormat) == QLocale::c().dateFormat(QLocale::ShortFormat))
        return QLocale(QLocale::Italian, QLocale::Italy).toString(date, QLocale::ShortFormat);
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
    // A message box takes the width of its layout when shown: a strut below
    // the buttons keeps it wide enough for its title.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(roomForTitle(box.get(), title), 0), grid->rowCount(), 0, 1,
                      grid->columnCount());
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
    // About five inches wide, and room for the title however long.
    const int width = qMax(5 * box->logicalDpiX(), roomForTitle(box.get(), title));
    box->resize(width, box->sizeHint().height());
    return box;
}

QString QtPlatform::showInputBox(const QString &prompt, const QString &title)
{
    const std::unique_ptr<QInputDialog> box = inputBox(prompt, title);
    if (box->exec() != QDialog::Accepted)
        return QString();
    return box->textValue();
}

QTranslator *installItalianTranslation(QCoreApplication &app)
{
    return installItalianTranslation(app, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

QTranslator *installItalianTranslation(QCoreApplication &app, const QString &directory)
{
    // The exact file, not a fallback of QTranslator's own search (which
    // would try "qtbase.qm" next).
    const QString file = QDir(directory).filePath(QStringLiteral("qtbase_it.qm"));
    auto translator = std::make_unique<QTranslator>(&app);
    if (!QFileInfo(file).isFile() || !translator->load(file)) {
        qWarning("%s cannot be read: the boxes' buttons stay in English "
                 "(Debian's package qt6-translations-l10n has it)",
                 qPrintable(QDir::toNativeSeparators(file)));
        return nullptr;
    }
    QCoreApplication::installTranslator(translator.get());
    return translator.release();
}
