/*
 * Tests the platform layer: whole-number pictures, lenient and strict number reading, rounding to
 * 16- and 32-bit integers, 16-bit addition, the code-page conversion, first-line extraction, the
 * scripted platform's boxes, directory creation and ending the program. Most tests come in pairs:
 * a _data slot builds a table of named rows, and QtTest runs the slot of the same name once per
 * row, fetching the columns with QFETCH. Calls that may fail go through failureOf, which turns a
 * thrown Failure into its message, so one QCOMPARE can check both "no failure" and "failed with
 * Overflow". The scripted-platform tests queue answers and typed text before calling a box,
 * because each box call takes the next queued item. The last test lends the scripted platform to
 * the application and takes it back with a scope guard.
 */
#include "testmain.h"

#include "platform/ansi.h"
#include "platform/failure.h"
#include "platform/numbers.h"

#include <QFile>
#include <QPointer>
#include <QScopeGuard>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace {

// The message of the failure that the call raises, or nothing when it passes.
std::optional<QString> failureOf(const std::function<void()> &call)
{
    // Only a Failure is caught; any other exception leaves this helper and reaches QtTest, which
    // fails the running test.
    try {
        call();
    } catch (const Failure &failure) {
        return failure.message();
    }
    // The call returned normally, so there is no message to report.
    return std::nullopt;
}

// Every overflow row expects exactly this text as the failure message; a failure with any other
// text makes those rows fail.
const QString kOverflow = QStringLiteral("Overflow");

} // namespace

class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    void picturesFormatWholeNumbers_data();
    void picturesFormatWholeNumbers();
    void lenientReadingTakesTheLeadingNumber_data();
    void lenientReadingTakesTheLeadingNumber();
    void strictReadingWantsTheWholeText_data();
    void strictReadingWantsTheWholeText();
    void roundingGoesToEvenAndFailsOutsideTheType_data();
    void roundingGoesToEvenAndFailsOutsideTheType();
    void add16FailsPastEitherEnd_data();
    void add16FailsPastEitherEnd();
    void codePageIsWestern_data();
    void codePageIsWestern();
    void unmappableCharacterIsWrittenAsQuestionMark_data();
    void unmappableCharacterIsWrittenAsQuestionMark();

    void firstLineEndsAtTheFirstLineBreak_data();
    void firstLineEndsAtTheFirstLineBreak();
    void inputBoxKeepsOnlyTheFirstLineOfWhatIsPasted();

    void boxWithoutTitleBearsProgramTitle();
    void boxOpenOnlyWhileTheBoxWaits();
    void ensureDirectoryCreatesMissingParents();
    void ensureDirectoryFailureNamesThePath();

    void endedProgramDeliversOnlyDeferredDeletes();
};

// Builds the cross product of 8 values and 5 pictures, 40 rows in all; expectedFor[v][p] is the
// text for values[v] under pictures[p]. For example, 5 with "00" gives "05" and 5 with "#0" gives
// "5", while -5 with "00" gives "-05": the sign is written before the padded digits and is not one
// of them.
void TestPlatform::picturesFormatWholeNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("expected");

    const double values[] = {0, 5, 7, 12, 123, 209, 32767, -5};
    const char *const expectedFor[][5] = {
        // "00"     "#0"     "###0"   "####0"  ""
        {"00", "0", "0", "0", "0"},
        {"05", "5", "5", "5", "5"},
        {"07", "7", "7", "7", "7"},
        {"12", "12", "12", "12", "12"},
        {"123", "123", "123", "123", "123"},
        {"209", "209", "209", "209", "209"},
        {"32767", "32767", "32767", "32767", "32767"},
        {"-05", "-5", "-5", "-5", "-5"},
    };
    // The order must match the columns of expectedFor; the empty picture is expected to write the
    // digits with no padding, just as "#0" does.
    const char *const pictures[] = {"00", "#0", "###0", "####0", ""};
    // The row names come from the %g and %s formats, for example: 5 with "00".
    for (int v = 0; v < int(std::size(values)); ++v)
        for (int p = 0; p < int(std::size(pictures)); ++p)
            QTest::addRow("%g with \"%s\"", values[v], pictures[p])
                << values[v] << QString::fromLatin1(pictures[p])
                << QString::fromLatin1(expectedFor[v][p]);
}

void TestPlatform::picturesFormatWholeNumbers()
{
    QFETCH(double, value);
    QFETCH(QString, picture);
    QFETCH(QString, expected);
    QCOMPARE(formatNumber(value, picture), expected);
}

// Lenient reading skips leading blanks and takes the longest number at the front, stopping at the
// first character that cannot continue it. Text with no number in front reads 0 instead of
// failing.
void TestPlatform::lenientReadingTakesTheLeadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::addRow("empty reads 0") << "" << 0.0;
    QTest::addRow("lone minus reads 0") << "-" << 0.0;
    QTest::addRow("leading zeros do not count") << "0036" << 36.0;
    QTest::addRow("minus after digit ends the number") << "36-" << 36.0;
    QTest::addRow("leading blank skipped") << " 12" << 12.0;
    QTest::addRow("line end after the number") << "12\r\n" << 12.0;
    QTest::addRow("letters read 0") << "abc" << 0.0;
    QTest::addRow("negative") << "-36" << -36.0;
    QTest::addRow("letters after digits") << "12abc" << 12.0;
    // A number too close to zero for a double is zero, not past every range.
    QTest::addRow("too small reads 0") << "1e-400" << 0.0;
    QTest::addRow("too small below zero reads 0") << "-1e-400" << 0.0;
    // Builds "0." followed by 400 zeros and a 1, a value of about 1e-401 written without an
    // exponent, so the underflow rule must also hold for plain digits.
    QTest::addRow("too small without exponent reads 0") << "0." + QString(400, u'0') + "1\r\n" << 0.0;
    // 5e-324 is the smallest positive double; it must be read as itself and not collapse to zero.
    QTest::addRow("smallest double still read") << "5e-324" << 5e-324;
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addRow("too large reads infinity") << "1e400" << inf;
    QTest::addRow("too large below zero reads minus infinity") << "-1e400" << -inf;
    // Four hundred nines make a value of about 1e400, far above the largest double of about
    // 1.8e308, so overflow to infinity must also happen without an exponent.
    QTest::addRow("too many digits reads infinity") << QString(400, u'9') << inf;
}

void TestPlatform::lenientReadingTakesTheLeadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(leadingNumber(text), expected);
}

// Strict reading accepts only text that is one number, with blanks and a line end allowed around
// it; anything else, including empty or blank text, fails. Values out of range do not fail: they
// become 0 or infinity, as in lenient reading.
void TestPlatform::strictReadingWantsTheWholeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<double>("expected");

    QTest::addRow("zero") << "0" << false << 0.0;
    QTest::addRow("score") << "36" << false << 36.0;
    QTest::addRow("negative") << "-36" << false << -36.0;
    QTest::addRow("blanks around") << "  36 " << false << 36.0;
    QTest::addRow("line end after") << "36\r\n" << false << 36.0;
    QTest::addRow("empty fails") << "" << true << 0.0;
    QTest::addRow("blanks only fail") << "   " << true << 0.0;
    QTest::addRow("letters fail") << "abc" << true << 0.0;
    QTest::addRow("trailing minus fails") << "36-" << true << 0.0;
    QTest::addRow("letters after digits fail") << "12abc" << true << 0.0;
    QTest::addRow("lone minus fails") << "-" << true << 0.0;
    QTest::addRow("too small is 0") << "1e-400" << false << 0.0;
    QTest::addRow("too small below zero is 0") << "-1e-400" << false << 0.0;
    QTest::addRow("too large is infinity")
        << "1e400" << false << std::numeric_limits<double>::infinity();
}

void TestPlatform::strictReadingWantsTheWholeText()
{
    QFETCH(QString, text);
    QFETCH(bool, fails);
    QFETCH(double, expected);

    // The value starts at 0 so that a failing row leaves a known value, although only passing rows
    // compare it.
    double value = 0;
    // Only whether a failure was raised is compared here; its message is not checked.
    std::optional<QString> failure = failureOf([&] { value = strictNumber(text); });
    QCOMPARE(failure.has_value(), fails);
    if (!fails)
        QCOMPARE(value, expected);
}

// The loop adds the shared rows once for each width, with the width at the front of the row name;
// the rows after it test each width's own limits.
void TestPlatform::roundingGoesToEvenAndFailsOutsideTheType_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("overflows");
    QTest::addColumn<qint64>("expected");

    const double inf = std::numeric_limits<double>::infinity();
    // Ties go to the even neighbour (2.5 to 2, 3.5 to 4, -2.5 to -2), other values go to the
    // nearest integer, and both infinities overflow at either width.
    for (int bits : {16, 32}) {
        QTest::addRow("%d: 2.5 goes down to 2", bits) << 2.5 << bits << false << qint64(2);
        QTest::addRow("%d: 3.5 goes up to 4", bits) << 3.5 << bits << false << qint64(4);
        QTest::addRow("%d: 0.5 goes to 0", bits) << 0.5 << bits << false << qint64(0);
        QTest::addRow("%d: -2.5 goes to -2", bits) << -2.5 << bits << false << qint64(-2);
        QTest::addRow("%d: -3.5 goes to -4", bits) << -3.5 << bits << false << qint64(-4);
        QTest::addRow("%d: 2.6 goes to 3", bits) << 2.6 << bits << false << qint64(3);
        QTest::addRow("%d: -2.4 goes to -2", bits) << -2.4 << bits << false << qint64(-2);
        QTest::addRow("%d: infinity overflows", bits) << inf << bits << true << qint64(0);
        QTest::addRow("%d: minus infinity overflows", bits) << -inf << bits << true << qint64(0);
    }

    QTest::addRow("16: 32767 fits") << 32767.0 << 16 << false << qint64(32767);
    QTest::addRow("16: 32766.5 goes to 32766") << 32766.5 << 16 << false << qint64(32766);
    // 32767.5 lies halfway between 32767 and 32768; the even neighbour is 32768, one past the top,
    // so it must fail even though 32767 would fit.
    QTest::addRow("16: 32767.5 rounds to 32768 and overflows") << 32767.5 << 16 << true << qint64(0);
    QTest::addRow("16: 32768 overflows") << 32768.0 << 16 << true << qint64(0);
    // The half below the bottom rounds up to the even -32768, which still fits.
    QTest::addRow("16: -32768.5 goes to -32768") << -32768.5 << 16 << false << qint64(-32768);
    // The nearest integer is -32769, one below the 16-bit bottom.
    QTest::addRow("16: -32768.6 overflows") << -32768.6 << 16 << true << qint64(0);
    QTest::addRow("16: -32769 overflows") << -32769.0 << 16 << true << qint64(0);

    QTest::addRow("32: 2147483647 fits") << 2147483647.0 << 32 << false << qint64(2147483647);
    QTest::addRow("32: 2147483646.5 goes to 2147483646")
        << 2147483646.5 << 32 << false << qint64(2147483646);
    // Halfway between 2147483647 and 2147483648; the even one is 2147483648, past the 32-bit top.
    // Doubles hold integers of this size exactly, so the literals are the values the rows intend.
    QTest::addRow("32: 2147483647.5 overflows") << 2147483647.5 << 32 << true << qint64(0);
    QTest::addRow("32: -2147483648.5 goes to -2147483648")
        << -2147483648.5 << 32 << false << qint64(-2147483647 - 1);
    QTest::addRow("32: -2147483649 overflows") << -2147483649.0 << 32 << true << qint64(0);
    // 32768 overflows at 16 bits but fits at 32, which shows that the width is honoured.
    QTest::addRow("32: 32768 fits") << 32768.0 << 32 << false << qint64(32768);
}

void TestPlatform::roundingGoesToEvenAndFailsOutsideTheType()
{
    QFETCH(double, value);
    QFETCH(int, bits);
    QFETCH(bool, overflows);
    QFETCH(qint64, expected);

    qint64 result = 0;
    std::optional<QString> failure = failureOf([&] {
        // Both results are widened to qint64 so that one column can hold the expected value for
        // either width.
        result = bits == 16 ? qint64(toInt16(value)) : qint64(toInt32(value));
    });
    // The whole optional is compared: no failure for a value in range, otherwise a failure whose
    // message is exactly Overflow.
    QCOMPARE(failure, overflows ? std::optional<QString>(kOverflow) : std::nullopt);
    if (!overflows)
        QCOMPARE(result, expected);
}

// Each end of the 16-bit range is reached exactly and then passed by one. -32768 is reachable by a
// sum, while 32767 + 1 is not.
void TestPlatform::add16FailsPastEitherEnd_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<bool>("overflows");
    QTest::addColumn<int>("expected");

    QTest::addRow("small sum") << 3 << 4 << false << 7;
    QTest::addRow("negative sum") << 100 << -200 << false << -100;
    QTest::addRow("reaches the top") << 32766 << 1 << false << 32767;
    QTest::addRow("past the top") << 32767 << 1 << true << 0;
    QTest::addRow("reaches the bottom") << -32767 << -1 << false << -32768;
    QTest::addRow("past the bottom") << -32768 << -1 << true << 0;
}

void TestPlatform::add16FailsPastEitherEnd()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(bool, overflows);
    QFETCH(int, expected);

    qint16 sum = 0;
    // The table's ints are narrowed to qint16; every value in the table fits, so narrowing does
    // not change them.
    std::optional<QString> failure = failureOf([&] { sum = add16(qint16(a), qint16(b)); });
    QCOMPARE(failure, overflows ? std::optional<QString>(kOverflow) : std::nullopt);
    if (!overflows)
        QCOMPARE(int(sum), expected);
}

// Each row is checked in both directions, so for these characters the mapping must go back and
// forth without loss.
void TestPlatform::codePageIsWestern_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::addRow("plain name") << "Anna" << QByteArray("Anna");
    QTest::addRow("e grave is 232") << QStringLiteral("è") << QByteArray("\xE8");
    QTest::addRow("euro is 128") << QStringLiteral("€") << QByteArray("\x80");
    QTest::addRow("name with accent and line end")
        << QStringLiteral("Niccolò\r\n") << QByteArray("Niccol\xF2\r\n");
    // The code page's own control byte 26 is a real character, not a stand-in.
    QTest::addRow("control byte 26") << QString(QChar(0x1A)) << QByteArray("\x1A");
    // A null string maps to an empty byte array, and decoding that array must give back the same
    // (null) string.
    QTest::addRow("empty") << QString() << QByteArray();
}

void TestPlatform::codePageIsWestern()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toAnsi(text), bytes);
    QCOMPARE(fromAnsi(bytes), text);
}

// Only the encoding direction is checked, because decoding "?" gives "?" and not the original
// character.
void TestPlatform::unmappableCharacterIsWrittenAsQuestionMark_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::addRow("greek letter") << QStringLiteral("Ω") << QByteArray("?");
    QTest::addRow("inside a name") << QStringLiteral("Zoë Ωmega") << QByteArray("Zo\xEB ?mega");
    // A character outside the basic plane is one character, so one "?".
    QTest::addRow("emoji") << QStringLiteral("a\U0001F600b") << QByteArray("a?b");
    // Each unmappable character becomes its own "?", and the mapping resumes with the next
    // character.
    QTest::addRow("two in a row") << QStringLiteral("ΩΩè") << QByteArray("??\xE8");
}

void TestPlatform::unmappableCharacterIsWrittenAsQuestionMark()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toAnsi(text), bytes);
}

// The line ends at the first CR, LF, vertical tab, form feed, U+0085, U+2028 or U+2029; a tab is
// not a break, and nothing is trimmed. With CR LF the line ends at the CR.
void TestPlatform::firstLineEndsAtTheFirstLineBreak_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");

    QTest::addRow("one line kept whole") << " Anna Maria " << " Anna Maria ";
    QTest::addRow("empty") << "" << "";
    QTest::addRow("cr lf") << "Ann\r\nBob" << "Ann";
    QTest::addRow("lf") << "Ann\nBob" << "Ann";
    QTest::addRow("cr") << "Ann\rBob" << "Ann";
    QTest::addRow("line end last") << "Ann\r\n" << "Ann";
    // A break at the very start gives an empty line and not the text after it.
    QTest::addRow("line end first") << "\r\nBob" << "";
    QTest::addRow("blanks before the break kept") << "Ann  \nBob" << "Ann  ";
    QTest::addRow("vertical tab") << "Ann\vBob" << "Ann";
    QTest::addRow("form feed") << "Ann\fBob" << "Ann";
    QTest::addRow("next line") << QStringLiteral("Ann\u0085Bob") << "Ann";
    QTest::addRow("line separator") << QStringLiteral("Ann\u2028Bob") << "Ann";
    QTest::addRow("paragraph separator") << QStringLiteral("Ann\u2029Bob") << "Ann";
    QTest::addRow("tab is no break") << "Ann\tBob" << "Ann\tBob";
}

void TestPlatform::firstLineEndsAtTheFirstLineBreak()
{
    QFETCH(QString, text);
    QFETCH(QString, line);
    QCOMPARE(firstLine(text), line);
}

// The entry field holds one line, whatever the player pastes into it.
void TestPlatform::inputBoxKeepsOnlyTheFirstLineOfWhatIsPasted()
{
    ScriptedPlatform platform;
    // type() queues texts for the InputBox calls, which take them in order; this first text holds
    // two lines.
    platform.type(QStringLiteral("Ann\r\nBob"));
    platform.type(QStringLiteral(" Bea "));
    // The first box returns only "Ann". "Bob" is dropped and not kept for the next box, which
    // returns " Bea " with its blanks intact.
    QCOMPARE(platform.InputBox(QStringLiteral("Come ti chiami")), QStringLiteral("Ann"));
    QCOMPARE(platform.InputBox(QStringLiteral("Come ti chiami")), QStringLiteral(" Bea "));
}

// boxes records every MsgBox and InputBox in call order. When no title is passed, both kinds of
// box must use the program's title; a title that is passed replaces it.
void TestPlatform::boxWithoutTitleBearsProgramTitle()
{
    ScriptedPlatform platform;
    platform.MsgBox(QStringLiteral("Ciao"));
    platform.InputBox(QStringLiteral("Come ti chiami"));
    platform.MsgBox(QStringLiteral("Ciao"), Platform::vbOKOnly, QStringLiteral("Saluto"));

    QCOMPARE(platform.boxes.size(), 3);
    QCOMPARE(platform.boxes[0].title, QStringLiteral("Minimo comune multiplo"));
    QCOMPARE(platform.boxes[1].title, QStringLiteral("Minimo comune multiplo"));
    QCOMPARE(platform.boxes[2].title, QStringLiteral("Saluto"));
}

void TestPlatform::boxOpenOnlyWhileTheBoxWaits()
{
    ScriptedPlatform platform;
    QList<bool> seen;
    // answer() and type() take a callback that runs while the box waits; each callback records
    // boxOpen() at that moment.
    platform.answer(Platform::vbOK, [&] { seen.append(platform.boxOpen()); });
    platform.type(QStringLiteral("Anna"), [&] { seen.append(platform.boxOpen()); });

    QVERIFY(!platform.boxOpen());
    platform.MsgBox(QStringLiteral("Ciao"));
    QVERIFY(!platform.boxOpen());
    QCOMPARE(platform.InputBox(QStringLiteral("Come ti chiami")), QStringLiteral("Anna"));
    QVERIFY(!platform.boxOpen());
    // Both callbacks ran, and each saw its box open.
    QCOMPARE(seen, QList<bool>({true, true}));

    // A failure raised while the box is open still closes it.
    platform.answer(Platform::vbOK, [] { throw Failure(QStringLiteral("Overflow")); });
    // The callback's Failure goes through MsgBox to failureOf; QVERIFY on the optional only checks
    // that a failure arrived.
    QVERIFY(failureOf([&] { platform.MsgBox(QStringLiteral("Ciao")); }));
    QVERIFY(!platform.boxOpen());
}

void TestPlatform::ensureDirectoryCreatesMissingParents()
{
    // QTemporaryDir removes its whole tree when root goes out of scope. The target lies three
    // levels below it and none of those levels exist yet.
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("games/minimo/record"));
    ensureDirectory(path);
    QVERIFY(QFileInfo(path).isDir());
    ensureDirectory(path); // already there: nothing to do
    QVERIFY(QFileInfo(path).isDir());
}

void TestPlatform::ensureDirectoryFailureNamesThePath()
{
    // Root may write anywhere, so the directory is made impossible instead:
    // it would have to live below a plain file.
    QTemporaryDir root;
    QFile file(root.filePath(QStringLiteral("minimo.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // Two cases: the path of the file itself, which exists but is not a directory, and a path
    // below the file. In each, the failure's message must contain the path. The QVERIFY2 texts
    // print the path or the message if the check fails.
    for (const QString &path : {file.fileName(), file.fileName() + QStringLiteral("/record")}) {
        std::optional<QString> failure = failureOf([&] { ensureDirectory(path); });
        QVERIFY2(failure, qPrintable(path));
        QVERIFY2(failure->contains(path), qPrintable(*failure));
    }
}

void TestPlatform::endedProgramDeliversOnlyDeferredDeletes()
{
    ScriptedPlatform platform;
    // The cast relies on the test's application object being a MinimoApplication.
    auto *app = static_cast<MinimoApplication *>(qApp);
    app->setPlatform(&platform);
    // The guard gives the platform back even when a failed QCOMPARE leaves the test early, so
    // later tests do not use a platform that has already been destroyed.
    auto reset = qScopeGuard([app] { app->setPlatform(nullptr); });

    QObject handlerOwner;
    bool laterHandlerRan = false;
    // The queued call waits in the event queue, ready to be delivered by a later flush.
    QMetaObject::invokeMethod(
        &handlerOwner, [&] { laterHandlerRan = true; }, Qt::QueuedConnection);
    // QPointer becomes null when its object is deleted; that is how the last check sees that the
    // deferred delete was carried out.
    QPointer<QObject> letGo = new QObject;
    letGo->deleteLater();

    platform.endProgram(1);
    // The first call flushes the posted events. The second asks for deferred deletes explicitly,
    // so both kinds of event have had their chance to be delivered.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // exitStatuses records the status of each endProgram call.
    QCOMPARE(platform.exitStatuses, QList<int>({1}));
    // Nothing of the game runs after its end, but what it let go of is freed.
    QVERIFY(!laterHandlerRan);
    QVERIFY(letGo.isNull());
}

MINIMO_TEST_MAIN(TestPlatform)
#include "tst_platform.moc"
