#include "testmain.h"

#include "platform/qtplatform.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTranslator>

#include <memory>

// The boxes of the real program, built as the player gets them but never
// shown modally, and the farewell's date. CTest runs this under several
// system locales (C, it_IT, and dates taken from another locale than the
// language): the buttons read the same Italian under all of them. It runs
// once more at twice the usual dots per inch, where the room each box leaves
// for its title grows with the screen.
class TestBoxes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void buttonsSpeakItalianWhateverTheSystemLocale_data();
    void buttonsSpeakItalianWhateverTheSystemLocale();
    void nameBoxIsAboutFiveInchesWide();
    void everyBoxLeavesRoomForItsTitle_data();
    void everyBoxLeavesRoomForItsTitle();

    void farewellDateStandsInItalianWhereTheLocaleHasNone_data();
    void farewellDateStandsInItalianWhereTheLocaleHasNone();
    void farewellDateFollowsTheSystemsTimeLocale();

    void buttonsStayEnglishWithoutTheTranslation();

private:
    QTranslator *m_italian = nullptr;
};

namespace {

// The buttons of a box as the player reads them, in their order on the box,
// with the access key of each ("" when it has none).
struct Buttons {
    QStringList texts;
    QStringList keys;
};

Buttons buttonsOf(const QList<QAbstractButton *> &buttons)
{
    Buttons seen;
    for (QAbstractButton *button : buttons) {
        seen.texts.append(button->text());
        seen.keys.append(button->shortcut().toString(QKeySequence::PortableText));
    }
    return seen;
}

// A box of the game as the platform would show it: a message box of this
// style, or the name prompt when the style is -1.
Buttons buttonsOfBox(int style)
{
    if (style < 0) {
        const std::unique_ptr<QInputDialog> box =
            QtPlatform::inputBox(QStringLiteral("Come ti chiami"), Platform::programTitle());
        box->show();
        auto *buttonBox = box->findChild<QDialogButtonBox *>();
        return buttonBox ? buttonsOf(buttonBox->buttons()) : Buttons{};
    }
    const std::unique_ptr<QMessageBox> box =
        QtPlatform::messageBox(QStringLiteral("Vuoi veramente lasciarmi  ?"), style,
                               Platform::programTitle());
    return buttonsOf(box->buttons());
}

const QDate kDay(2026, 12, 14);

} // namespace

void TestBoxes::initTestCase()
{
    m_italian = installItalianTranslation(*qApp);
}

void TestBoxes::buttonsSpeakItalianWhateverTheSystemLocale_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("keys");

    QTest::addRow("style 0: greeting, farewell, record message")
        << 0 << QStringList{"OK"} << QStringList{""};
    QTest::addRow("style 292: exit and new-game questions")
        << 292 << QStringList{QStringLiteral("&Sì"), "&No"} << QStringList{"Alt+S", "Alt+N"};
    QTest::addRow("style 16: error box") << 16 << QStringList{"OK"} << QStringList{""};
    QTest::addRow("input box: name prompt")
        << -1 << QStringList{"OK", "Annulla"} << QStringList{"", ""};
}

void TestBoxes::buttonsSpeakItalianWhateverTheSystemLocale()
{
    QFETCH(int, style);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, keys);

    // setup.sh installs the translation, so a machine without it fails here.
    QVERIFY2(m_italian,
             qPrintable(QStringLiteral("no qtbase_it.qm in %1: install qt6-translations-l10n "
                                       "(scripts/setup.sh does)")
                            .arg(QLibraryInfo::path(QLibraryInfo::TranslationsPath))));
    const Buttons seen = buttonsOfBox(style);
    QCOMPARE(seen.texts, texts);
    QCOMPARE(seen.keys, keys);
}

void TestBoxes::nameBoxIsAboutFiveInchesWide()
{
    const std::unique_ptr<QInputDialog> box =
        QtPlatform::inputBox(QStringLiteral("Come ti chiami"), Platform::programTitle());
    box->show();
    const int fiveInches = 5 * box->logicalDpiX();
    QVERIFY2(box->width() >= fiveInches,
             qPrintable(QStringLiteral("%1 px wide, under five inches (%2 px)")
                            .arg(box->width())
                            .arg(fiveInches)));
}

void TestBoxes::everyBoxLeavesRoomForItsTitle_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("title");

    const QString program = Platform::programTitle();
    QTest::addRow("name prompt") << -1 << "Come ti chiami" << program;
    QTest::addRow("greeting") << 0 << " Zoe vediamo se sei un vero campione  " << program;
    QTest::addRow("exit question") << 292 << "Vuoi veramente lasciarmi  ?" << "Uscire dal programma";
    QTest::addRow("new-game question")
        << 292 << "INIZIAMO UNA NUOVA GARA  ?" << "INIZIARE NUOVA GARA";
    QTest::addRow("farewell") << 0 << "Ciao a presto. Ore 0" << "Data 14/12/26";
    QTest::addRow("farewell, four-digit year") << 0 << "Ciao a presto. Ore 0" << "Data 14/12/2026";
    QTest::addRow("record message")
        << 0 << "Ok ho registrato il tuo record, C A M P I O N E\"" << program;
    QTest::addRow("error box") << 16 << "Overflow" << program;
}

void TestBoxes::everyBoxLeavesRoomForItsTitle()
{
    QFETCH(int, style);
    QFETCH(QString, prompt);
    QFETCH(QString, title);

    // The window manager writes the title beside the box's icon and its
    // three buttons, in a font often bold and larger than the box's own, and
    // cuts what does not fit. The box leaves room for the title in its own
    // font made bold and a third larger, and for a quarter of an inch for
    // the icon and for each button, at the dots per inch of its screen.
    // A message box takes its size when it is shown.
    std::unique_ptr<QDialog> box;
    if (style < 0)
        box = QtPlatform::inputBox(prompt, title);
    else
        box = QtPlatform::messageBox(prompt, style, title);
    box->show();
    QCOMPARE(box->windowTitle(), title);
    QFont titleFont = box->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 4 / 3);
    const int room = QFontMetrics(titleFont, box.get()).horizontalAdvance(title) + box->logicalDpiX();
    QVERIFY2(box->width() >= room,
             qPrintable(QStringLiteral("%1 px wide for a title that wants %2 px")
                            .arg(box->width())
                            .arg(room)));
}

void TestBoxes::farewellDateStandsInItalianWhereTheLocaleHasNone_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");

    QTest::addRow("C: Italian short date") << "C" << kDay << "14/12/26";
    QTest::addRow("POSIX: Italian short date") << "POSIX" << kDay << "14/12/26";
    QTest::addRow("C.UTF-8: Italian short date") << "C.UTF-8" << kDay << "14/12/26";
    QTest::addRow("C, early January: zeros kept") << "C" << QDate(2027, 1, 5) << "05/01/27";
    QTest::addRow("it_IT: its own") << "it_IT.UTF-8" << kDay << "14/12/26";
    QTest::addRow("en_US: month first") << "en_US.UTF-8" << kDay << "12/14/26";
    QTest::addRow("de_DE: dots") << "de_DE.UTF-8" << kDay << "14.12.26";
    QTest::addRow("en_GB: four-digit year") << "en_GB" << kDay << "14/12/2026";
    QTest::addRow("ja_JP: year first") << "ja_JP" << kDay << "2026/12/14";
}

void TestBoxes::farewellDateStandsInItalianWhereTheLocaleHasNone()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(farewellDate(date, QLocale(locale)), expected);
}

void TestBoxes::farewellDateFollowsTheSystemsTimeLocale()
{
    // The system locale takes its dates from LC_ALL, else LC_TIME, else
    // LANG, which may differ from its language (LANG=it_IT.UTF-8 with
    // LC_TIME=C): what counts is how the system writes a date.
    QtPlatform platform(QString{});
    QDate today;
    QString shown;
    do {
        today = QDate::currentDate();
        shown = platform.shortDate();
    } while (today != QDate::currentDate()); // not across midnight

    const QString systemWay = QLocale::system().toString(today, QLocale::ShortFormat);
    const bool noLocale = systemWay == QLocale::c().toString(today, QLocale::ShortFormat);
    const QString expected =
        noLocale ? QLocale(QLocale::Italian, QLocale::Italy).toString(today, QLocale::ShortFormat)
                 : systemWay;
    QCOMPARE(shown, expected);
}

void TestBoxes::buttonsStayEnglishWithoutTheTranslation()
{
    delete m_italian;
    m_italian = nullptr;
    auto restore = qScopeGuard([this] { m_italian = installItalianTranslation(*qApp); });

    QTemporaryDir empty;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("qtbase_it\\.qm")));
    QVERIFY(!installItalianTranslation(*qApp, empty.path()));

    // The boxes still come, with Qt's own English buttons.
    const Buttons question = buttonsOfBox(292);
    QCOMPARE(question.texts, QStringList({"&Yes", "&No"}));
    QCOMPARE(question.keys, QStringList({"Alt+Y", "Alt+N"}));
    QCOMPARE(buttonsOfBox(-1).texts, QStringList({"OK", "Cancel"}));
}

MINIMO_TEST_MAIN(TestBoxes)
#include "tst_boxes.moc"
