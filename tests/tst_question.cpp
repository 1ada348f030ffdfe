// The question cycle: the deal, the key filter of the answer box and the
// answer check, driven through the real window on the scripted platform.

#include "testmain.h"

#include "board/answerbox.h"
#include "board/label.h"
#include "board/module1.h"
#include "board/picturebutton.h"
#include "board/quiz.h"
#include "platform/failure.h"

#include <QAbstractEventDispatcher>
#include <QLineEdit>
#include <QStyleHints>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

// The generator value that draws n: the first number is 2 + floor(18 r),
// the second 2 + floor(10 r); the middle of n's slice keeps clear of rounding.
double firstDraw(int n) { return (n - 2 + 0.5) / 18; }
// For example, secondDraw(4) is 2.5 / 10 = 0.25, and 2 + floor(10 × 0.25) = 4. firstDraw(12) is
// 10.5 / 18, and 18 times that is 10.5, whose floor is 10, giving 12.
double secondDraw(int n) { return (n - 2 + 0.5) / 10; }

// This is the largest double below 1, the top of a generator that stays below 1. Here 18 r is just
// under 18, whose floor is 17, so the first number is 19; the second is 2 + 9 = 11.
const double justBelowOne = std::nextafter(1.0, 0.0);

QColor messageColour(const TavolaWindow *w)
{
    // The colour is read from the label's palette, where the verdict puts it.
    return w->lblMessage->palette().color(QPalette::WindowText);
}

// Types an answer and presses Enter in the answer box, as the player does.
void answer(TavolaWindow *w, const QString &typed)
{
    // keyClicks sends each character as its own key event, so the answer box's key filter sees
    // every key, just as it does when a player types.
    QTest::keyClicks(w->txtAnswer, typed);
    QTest::keyClick(w->txtAnswer, Qt::Key_Return);
}

// Presses Enter on whatever control holds the focus.
void pressEnter(TavolaWindow *w)
{
    // QVERIFY returns only from this helper, so the caller keeps running even when no control
    // holds the focus.
    QVERIFY(w->focusWidget());
    QTest::keyClick(w->focusWidget(), Qt::Key_Return);
}

// The game on the screen with its window active, so that the answer box
// really holds the focus and its caret is drawn.
bool showActive(Game &game)
{
    game.show();
    if (!game.w())
        return false;
    game.w()->activateWindow();
    // The window manager may take a while to activate the window. Focus is checked too, since the
    // caret is drawn only in the box that holds it.
    return QTest::qWaitForWindowActive(game.w()) && game.w()->txtAnswer->hasFocus();
}

// A line edit's caret blinks on a timer of half the application's flash
// time, kept by the line edit's own inner parts.
bool caretBlinks(QLineEdit *box)
{
    const int half = QGuiApplication::styleHints()->cursorFlashTime() / 2;
    // findChildren searches all descendants of the box but not the box itself, so a timer
    // registered on the box is not counted.
    const QList<QObject *> parts = box->findChildren<QObject *>();
    for (QObject *part : parts)
        for (const auto &timer : QAbstractEventDispatcher::instance()->registeredTimers(part))
            if (timer.interval == half)
                return true;
    return false;
}

// Whether the caret is drawn in the empty answer box: anything inside the
// frame that is not the box's background.
bool caretDrawn(QLineEdit *box)
{
    // grab() paints the widget into a pixmap, which the loop then reads pixel by pixel.
    const QImage shot = box->grab().toImage();
    const QColor back = box->palette().color(QPalette::Base);
    // Six pixels are trimmed from each side to leave out the frame. Any other colour inside is
    // taken to be the caret, which holds only while the box is empty.
    const QRect inside = QRect(QPoint(0, 0), shot.size()).adjusted(6, 6, -6, -6);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (shot.pixelColor(x, y) != back)
                return true;
    return false;
}

// The caret's rest, after the blink time without a key or a click: the timer
// is driven by hand, nobody waits five seconds.
QTimer *caretRest(TavolaWindow *w)
{
    // The rest timer is found by its object name among the answer box's children; the result is
    // null if no such timer exists.
    return w->txtAnswer->findChild<QTimer *>(QStringLiteral("caretRest"));
}

bool letCaretRest(TavolaWindow *w)
{
    QTimer *rest = caretRest(w);
    // Invoking "timeout" emits the signal at once, as if five seconds had passed. The helper
    // returns false if the timer is missing or not running, so a caller can tell that no rest was
    // pending.
    return rest && rest->isActive() && QMetaObject::invokeMethod(rest, "timeout");
}

} // namespace

class TestQuestion : public QObject
{
    Q_OBJECT
private slots:
    // Pure rules.
    void drawNumberStaysInItsRange_data();
    void drawNumberStaysInItsRange();
    void filterKeyLetsOnlyWholeNumbersThrough_data();
    void filterKeyLetsOnlyWholeNumbersThrough();

    // GreatestCommonDivisor.
    void greatestCommonDivisorWorksOnTheCallersVariables_data();
    void greatestCommonDivisorWorksOnTheCallersVariables();
    void greatestCommonDivisorFailsOutsideItsLimits_data();
    void greatestCommonDivisorFailsOutsideItsLimits();

    // The deal.
    void dealPutsQuestionOnBoard_data();
    void dealPutsQuestionOnBoard();
    void dealAfterVerdictClearsBoardAndKeepsTallies();
    void editingNumberBoxesChangesNoQuestion();

    // The answer check.
    void enterJudgesTypedAnswer_data();
    void enterJudgesTypedAnswer();
    void answerBoxTakesOnlyWholeNumberKeys_data();
    void answerBoxTakesOnlyWholeNumberKeys();
    void backspaceDeletesAsUsual();
    void caretRestsSteadyAfterItsBlinkTime();
    void caretBlinksAgainOnKeyOrClick_data();
    void caretBlinksAgainOnKeyOrClick();
    void caretRestLeavesOtherBoxesBlinking();
    void enterAfterVerdictDealsNextQuestion();
    void enterAfterClickingBackIntoAnswerBoxDealsNextQuestion();
    void tallyOverflowStopsProgram_data();
    void tallyOverflowStopsProgram();
};

// Each row checks lowest + floor(count × r) at both ends of the generator's range, for the first
// draw (18 values from 2) and the second (10 values from 2).
void TestQuestion::drawNumberStaysInItsRange_data()
{
    QTest::addColumn<double>("r");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("drawn");

    QTest::addRow("first at 0") << 0.0 << 2 << 18 << 2;
    QTest::addRow("first just below 1") << justBelowOne << 2 << 18 << 19;
    QTest::addRow("second at 0") << 0.0 << 2 << 10 << 2;
    QTest::addRow("second just below 1") << justBelowOne << 2 << 10 << 11;
    // The whole part is taken, never rounded: 0.99 of a slice stays in it.
    QTest::addRow("first near the top of 12") << (10.99 / 18) << 2 << 18 << 12;
}

void TestQuestion::drawNumberStaysInItsRange()
{
    QFETCH(double, r);
    QFETCH(int, lowest);
    QFETCH(int, count);
    QFETCH(int, drawn);
    QCOMPARE(drawNumber(r, lowest, count), qint16(drawn));
}

// Keys are given as character codes. Minus, the digits and backspace pass, Enter (13) asks for the
// check, and every other code is dropped. 47 and 58 are the codes on either side of the digits.
void TestQuestion::filterKeyLetsOnlyWholeNumbersThrough_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<KeyAction>("action");

    QTest::addRow("minus") << 45 << KeyAction::Pass;
    QTest::addRow("digit 0") << 48 << KeyAction::Pass;
    QTest::addRow("digit 9") << 57 << KeyAction::Pass;
    QTest::addRow("backspace") << 8 << KeyAction::Pass;
    QTest::addRow("enter") << 13 << KeyAction::Check;
    QTest::addRow("slash, just below 0") << 47 << KeyAction::Drop;
    QTest::addRow("colon, just above 9") << 58 << KeyAction::Drop;
    QTest::addRow("plus") << 43 << KeyAction::Drop;
    QTest::addRow("dot") << 46 << KeyAction::Drop;
    QTest::addRow("comma") << 44 << KeyAction::Drop;
    QTest::addRow("blank") << 32 << KeyAction::Drop;
    QTest::addRow("letter") << int('a') << KeyAction::Drop;
    QTest::addRow("escape") << 27 << KeyAction::Drop;
    // A code above the ASCII range is dropped too.
    QTest::addRow("e acute") << 233 << KeyAction::Drop;
}

void TestQuestion::filterKeyLetsOnlyWholeNumbersThrough()
{
    QFETCH(int, code);
    QFETCH(KeyAction, action);
    // The code is narrowed to qint16 before the filter sees it; every code in the table fits.
    QCOMPARE(filterKey(qint16(code)), action);
}

// The function takes its arguments by reference and leaves in them the final state of its loop:
// the last dividend and the divisor, both made positive. For 18 and 12: 18 mod 12 = 6 gives (12,
// 6), then 12 mod 6 = 0 stops the loop, so it returns 6 with first 12 and second 6. For -4 and 6
// the signs are dropped first, then (6, 4), (4, 2), and it returns 2.
void TestQuestion::greatestCommonDivisorWorksOnTheCallersVariables_data()
{
    QTest::addColumn<qint32>("first");
    QTest::addColumn<qint32>("second");
    QTest::addColumn<qint32>("divisor");
    QTest::addColumn<qint32>("firstAfter");
    QTest::addColumn<qint32>("secondAfter");

    QTest::addRow("0 and 5") << 0 << 5 << 5 << 0 << 5;
    QTest::addRow("-4 and 6") << -4 << 6 << 2 << 4 << 2;
    QTest::addRow("18 and 12") << 18 << 12 << 6 << 12 << 6;
    QTest::addRow("12 and 18") << 12 << 18 << 6 << 12 << 6;
    // When the second divides the first the loop never runs.
    QTest::addRow("-8 and -4") << -8 << -4 << 4 << 8 << 4;
    // 19 and 11 pass through (11, 8), (8, 3), (3, 2) and (2, 1), leaving 2 and 1.
    QTest::addRow("coprime 19 and 11") << 19 << 11 << 1 << 2 << 1;
}

void TestQuestion::greatestCommonDivisorWorksOnTheCallersVariables()
{
    QFETCH(qint32, first);
    QFETCH(qint32, second);
    QFETCH(qint32, divisor);
    QFETCH(qint32, firstAfter);
    QFETCH(qint32, secondAfter);

    // first and second are the test's own variables, so the following checks see what the function
    // left in them.
    QCOMPARE(GreatestCommonDivisor(first, second), divisor);
    QCOMPARE(first, firstAfter);
    QCOMPARE(second, secondAfter);
}

// A second argument of 0 fails, and so does the most negative qint32 in either place, because its
// magnitude has no positive qint32.
void TestQuestion::greatestCommonDivisorFailsOutsideItsLimits_data()
{
    QTest::addColumn<qint32>("first");
    QTest::addColumn<qint32>("second");

    const qint32 mostNegative = std::numeric_limits<qint32>::min();
    QTest::addRow("0 as second") << 7 << 0;
    QTest::addRow("0 and 0") << 0 << 0;
    QTest::addRow("most negative first") << mostNegative << 3;
    QTest::addRow("most negative second") << 3 << mostNegative;
}

void TestQuestion::greatestCommonDivisorFailsOutsideItsLimits()
{
    QFETCH(qint32, first);
    QFETCH(qint32, second);
    // The row passes only if a Failure is thrown; returning normally or throwing another type
    // fails it.
    QVERIFY_THROWS_EXCEPTION(Failure, GreatestCommonDivisor(first, second));
}

// Each row gives two generator values and expects the two numbers, their least common multiple in
// Text4, what the divisor leaves in firstLong and secondLong, and the board colour. For 12 and 9
// the divisor is 3, leaving 9 and 3, and 12 × 9 / 3 = 36. In every row the colour equals (20 ×
// first, 20 × second, 50 × first), each capped at 255: 13 gives red 260, capped to 255.
void TestQuestion::dealPutsQuestionOnBoard_data()
{
    QTest::addColumn<double>("r1");
    QTest::addColumn<double>("r2");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("multiple");
    QTest::addColumn<qint32>("firstLong");
    QTest::addColumn<qint32>("secondLong");
    QTest::addColumn<QColor>("colour");

    // The divisor leaves the last dividend and itself in firstLong and secondLong.
    QTest::addRow("generator at 0 gives 2 and 2")
        << 0.0 << 0.0 << "2" << "2" << "2" << 2 << 2 << QColor(40, 40, 100);
    QTest::addRow("generator just below 1 gives 19 and 11")
        << justBelowOne << justBelowOne << "19" << "11" << "209" << 2 << 1 << QColor(255, 220, 255);
    QTest::addRow("equal numbers 7 and 7")
        << firstDraw(7) << secondDraw(7) << "7" << "7" << "7" << 7 << 7 << QColor(140, 140, 255);
    QTest::addRow("second divides first, 8 and 4")
        << firstDraw(8) << secondDraw(4) << "8" << "4" << "8" << 8 << 4 << QColor(160, 80, 255);
    QTest::addRow("first divides second, 4 and 8")
        << firstDraw(4) << secondDraw(8) << "4" << "8" << "8" << 8 << 4 << QColor(80, 160, 200);
    QTest::addRow("first 12 gives red 240")
        << firstDraw(12) << secondDraw(9) << "12" << "9" << "36" << 9 << 3 << QColor(240, 180, 255);
    QTest::addRow("first 13 gives red 255")
        << firstDraw(13) << secondDraw(2) << "13" << "2" << "26" << 2 << 1 << QColor(255, 40, 255);
    QTest::addRow("first 5 gives blue 250")
        << firstDraw(5) << secondDraw(3) << "5" << "3" << "15" << 2 << 1 << QColor(100, 60, 250);
    QTest::addRow("first 6 gives blue 255")
        << firstDraw(6) << secondDraw(4) << "6" << "4" << "12" << 4 << 2 << QColor(120, 80, 255);
}

void TestQuestion::dealPutsQuestionOnBoard()
{
    QFETCH(double, r1);
    QFETCH(double, r2);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, multiple);
    QFETCH(qint32, firstLong);
    QFETCH(qint32, secondLong);
    QFETCH(QColor, colour);

    Game game;
    // The name answers the name prompt, and the two values are queued for the generator, which the
    // deal takes in order.
    game.show(QStringLiteral("Anna"), {r1, r2});
    TavolaWindow *w = game.w();
    QVERIFY(w);

    QCOMPARE(w->Text1->text(), first);
    QCOMPARE(w->Text2->text(), second);
    QCOMPARE(w->Text4->text(), multiple);
    QCOMPARE(game.tavola.firstNumber, qint16(first.toInt()));
    QCOMPARE(game.tavola.secondNumber, qint16(second.toInt()));
    QCOMPARE(game.tavola.correctAnswer, qint16(multiple.toInt()));
    QCOMPARE(game.tavola.firstLong, firstLong);
    QCOMPARE(game.tavola.secondLong, secondLong);
    QCOMPARE(w->backColor(), colour);

    // The board waits for the answer.
    QVERIFY(!w->cmdNext->isEnabled());
    QCOMPARE(w->focusWidget(), w->txtAnswer);
    QCOMPARE(w->txtAnswer->text(), QString());
    QCOMPARE(w->lblMessage->caption(), QString());
    // Each deal reseeds once and uses up both queued values, so a deal draws exactly two numbers.
    QCOMPARE(game.platform.reseeds, 1);
    QVERIFY(game.platform.randomValues.isEmpty());
}

void TestQuestion::dealAfterVerdictClearsBoardAndKeepsTallies()
{
    Game game;
    game.show(QStringLiteral("Anna"), {firstDraw(12), secondDraw(9)});
    TavolaWindow *w = game.w();
    answer(w, QStringLiteral("36"));
    QCOMPARE(w->lblMessage->caption(), QStringLiteral("Esatto, sei proprio in gamba!!!"));

    // The next deal draws from the same queue, so its values must be queued before the click.
    game.platform.randomValues.enqueue(firstDraw(19));
    game.platform.randomValues.enqueue(secondDraw(10));
    QTest::mouseClick(w->cmdNext, Qt::LeftButton);

    QCOMPARE(w->Text1->text(), QStringLiteral("19"));
    QCOMPARE(w->Text2->text(), QStringLiteral("10"));
    QCOMPARE(w->Text4->text(), QStringLiteral("190"));
    QCOMPARE(game.tavola.correctAnswer, qint16(190));
    QCOMPARE(w->txtAnswer->text(), QString());
    QCOMPARE(w->lblMessage->caption(), QString());
    // The deal empties the message line but leaves its colour alone.
    QCOMPARE(messageColour(w), QColor(0x00, 0xFF, 0x00));
    // lblScore counts right answers, lblScore1 wrong ones and lblScore2 all answers; the earlier
    // verdict is kept across the deal.
    QCOMPARE(w->lblScore->caption(), QStringLiteral("1"));
    QCOMPARE(w->lblScore1->caption(), QStringLiteral("0"));
    QCOMPARE(w->lblScore2->caption(), QStringLiteral("1"));
    QCOMPARE(game.tavola.rightCount, qint16(1));
    QCOMPARE(game.tavola.wrongCount, qint16(0));
    QVERIFY(!w->cmdNext->isEnabled());
    QCOMPARE(w->focusWidget(), w->txtAnswer);
    // The second deal reseeds once more.
    QCOMPARE(game.platform.reseeds, 2);
}

void TestQuestion::editingNumberBoxesChangesNoQuestion()
{
    // The number boxes stay editable, but the question was read from them
    // once, during the deal.
    Game game;
    game.show(QStringLiteral("Anna"), {firstDraw(12), secondDraw(9)});
    TavolaWindow *w = game.w();
    // keyClicks adds the digits to the numbers already shown (12 and 9), yet the answer still
    // checked is 36.
    QTest::keyClicks(w->Text1, QStringLiteral("5"));
    QTest::keyClicks(w->Text2, QStringLiteral("7"));
    QCOMPARE(game.tavola.correctAnswer, qint16(36));
    QCOMPARE(w->Text4->text(), QStringLiteral("36"));

    answer(w, QStringLiteral("36"));
    QCOMPARE(w->lblMessage->caption(), QStringLiteral("Esatto, sei proprio in gamba!!!"));
}

// The typed text is read like the lenient reading, so "0036" and "36-" both read 36 and a lone
// minus reads 0. An empty box is wrong and is filled with 0.
void TestQuestion::enterJudgesTypedAnswer_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("boxAfter");

    QTest::addRow("36 is right") << "36" << true << "36";
    QTest::addRow("leading zeros do not count") << "0036" << true << "0036";
    QTest::addRow("a trailing minus ends the number") << "36-" << true << "36-";
    QTest::addRow("-36 is wrong") << "-36" << false << "-36";
    QTest::addRow("a lone minus reads 0") << "-" << false << "-";
    QTest::addRow("an empty box shows 0 and is wrong") << "" << false << "0";
    QTest::addRow("35 is wrong") << "35" << false << "35";
}

void TestQuestion::enterJudgesTypedAnswer()
{
    QFETCH(QString, typed);
    QFETCH(bool, right);
    QFETCH(QString, boxAfter);

    Game game;
    game.show(QStringLiteral("Anna"), {firstDraw(12), secondDraw(9)});
    TavolaWindow *w = game.w();
    QCOMPARE(game.tavola.correctAnswer, qint16(36));

    answer(w, typed);

    QCOMPARE(w->txtAnswer->text(), boxAfter);
    if (right) {
        QCOMPARE(w->lblMessage->caption(), QStringLiteral("Esatto, sei proprio in gamba!!!"));
        QCOMPARE(messageColour(w), QColor(0x00, 0xFF, 0x00));
        QCOMPARE(w->lblScore->caption(), QStringLiteral("1"));
        QCOMPARE(w->lblScore1->caption(), QStringLiteral("0"));
    } else {
        // The wrong-answer message shows the correct answer after its text.
        QCOMPARE(w->lblMessage->caption(), QStringLiteral("Sbagliato!! 36"));
        QCOMPARE(messageColour(w), QColor(0xFF, 0x00, 0x00));
        QCOMPARE(w->lblScore->caption(), QStringLiteral("0"));
        QCOMPARE(w->lblScore1->caption(), QStringLiteral("1"));
    }
    QCOMPARE(w->lblScore2->caption(), QStringLiteral("1"));
    QCOMPARE(game.tavola.rightCount, qint16(right ? 1 : 0));
    QCOMPARE(game.tavola.wrongCount, qint16(right ? 0 : 1));
    QVERIFY(w->cmdNext->isEnabled());
    // After the verdict the focus moves to the next button, so the next Enter deals a new
    // question.
    QCOMPARE(w->focusWidget(), w->cmdNext);
    // The check deals nothing by itself.
    QCOMPARE(game.platform.reseeds, 1);
}

// The filter drops every key but digits and minus, and minus may go anywhere in the box. The box
// takes at most four characters, and a fifth is refused whatever it is.
void TestQuestion::answerBoxTakesOnlyWholeNumberKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::addRow("letter dropped") << "1a2" << "12";
    QTest::addRow("blank dropped") << "1 2" << "12";
    QTest::addRow("dot dropped") << "1.2" << "12";
    QTest::addRow("comma dropped") << "1,2" << "12";
    QTest::addRow("minus passes anywhere") << "3-6" << "3-6";
    QTest::addRow("fifth character refused") << "12345" << "1234";
    QTest::addRow("fifth character refused, minus too") << "1234-" << "1234";
}

void TestQuestion::answerBoxTakesOnlyWholeNumberKeys()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    Game game;
    game.show();
    TavolaWindow *w = game.w();
    // Typing without Enter only fills the box; no check is asked for.
    QTest::keyClicks(w->txtAnswer, typed);

    QCOMPARE(w->txtAnswer->text(), shown);
    // Typing alone gives no verdict and changes no tally.
    QCOMPARE(w->lblMessage->caption(), QString());
    QCOMPARE(w->lblScore2->caption(), QStringLiteral("0"));
    QVERIFY(!w->cmdNext->isEnabled());
}

void TestQuestion::backspaceDeletesAsUsual()
{
    Game game;
    game.show();
    TavolaWindow *w = game.w();
    QTest::keyClicks(w->txtAnswer, QStringLiteral("1234"));
    // Backspace passes the filter and removes the last character, making room under the
    // four-character limit.
    QTest::keyClick(w->txtAnswer, Qt::Key_Backspace);
    QCOMPARE(w->txtAnswer->text(), QStringLiteral("123"));
    // Room again for a fourth character.
    QTest::keyClicks(w->txtAnswer, QStringLiteral("9"));
    QCOMPARE(w->txtAnswer->text(), QStringLiteral("1239"));
}

void TestQuestion::caretRestsSteadyAfterItsBlinkTime()
{
    // An idle game redraws nothing but its clock once the player has left
    // the answer box alone for five seconds, as Windows does.
    Game game;
    // The caret blinks only in a focused box of the active window, so the test needs the window on
    // screen and active.
    QVERIFY(showActive(game));
    TavolaWindow *w = game.w();
    QVERIFY(caretBlinks(w->txtAnswer));
    QVERIFY(caretRest(w));
    // The rest timer is single-shot, with 5000 ms, the five seconds without input.
    QCOMPARE(caretRest(w)->interval(), 5000);
    QVERIFY(caretRest(w)->isSingleShot());

    QVERIFY(letCaretRest(w));

    QVERIFY(!caretBlinks(w->txtAnswer));
    // After the rest the caret stays on screen, drawn without blinking.
    QVERIFY(caretDrawn(w->txtAnswer)); // steady, not hidden
    QVERIFY(w->txtAnswer->hasFocus());
    // Timer1 is the clock, which keeps running while the caret rests.
    QVERIFY(w->Timer1->isActive());
}

void TestQuestion::caretBlinksAgainOnKeyOrClick_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown");

    QTest::addRow("digit typed") << "7" << "7";
    QTest::addRow("letter dropped by the key filter") << "a" << "";
    QTest::addRow("backspace") << "backspace" << "";
    QTest::addRow("click in the box") << "click" << "";
}

// After a rest, any key, even one the filter drops, or a click in the box makes the caret blink
// again and starts a new rest period.
void TestQuestion::caretBlinksAgainOnKeyOrClick()
{
    QFETCH(QString, input);
    QFETCH(QString, shown);

    Game game;
    QVERIFY(showActive(game));
    TavolaWindow *w = game.w();
    QVERIFY(letCaretRest(w));
    QVERIFY(!caretBlinks(w->txtAnswer));

    // "click" and "backspace" name actions; any other input is typed as text.
    if (input == u"click")
        QTest::mouseClick(w->txtAnswer, Qt::LeftButton);
    else if (input == u"backspace")
        QTest::keyClick(w->txtAnswer, Qt::Key_Backspace);
    else
        QTest::keyClicks(w->txtAnswer, input);

    QCOMPARE(w->txtAnswer->text(), shown);
    QVERIFY(caretBlinks(w->txtAnswer));
    // And it rests again after the next five seconds without input.
    QVERIFY(caretRest(w)->isActive());
    QVERIFY(letCaretRest(w));
    QVERIFY(!caretBlinks(w->txtAnswer));
}

// The rest must leave the application's flash time as it was, since that setting drives the caret
// in every box; Text1 must still blink when it gets the focus.
void TestQuestion::caretRestLeavesOtherBoxesBlinking()
{
    Game game;
    QVERIFY(showActive(game));
    TavolaWindow *w = game.w();
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    QVERIFY(letCaretRest(w));

    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), flashTime);
    QTest::mouseClick(w->Text1, Qt::LeftButton);
    QVERIFY(w->Text1->hasFocus());
    QVERIFY(caretBlinks(w->Text1));
    // Back in the answer box, its caret blinks afresh.
    QTest::mouseClick(w->txtAnswer, Qt::LeftButton);
    QVERIFY(caretBlinks(w->txtAnswer));
    QVERIFY(caretRest(w)->isActive());
}

void TestQuestion::enterAfterVerdictDealsNextQuestion()
{
    Game game;
    game.show(QStringLiteral("Anna"), {firstDraw(12), secondDraw(9)});
    TavolaWindow *w = game.w();
    answer(w, QStringLiteral("36"));
    QCOMPARE(w->focusWidget(), w->cmdNext);

    game.platform.randomValues.enqueue(firstDraw(4));
    game.platform.randomValues.enqueue(secondDraw(8));
    // The focused control is the next button, so Enter deals; the two values were queued first so
    // the deal can draw them.
    pressEnter(w);

    QCOMPARE(w->Text1->text(), QStringLiteral("4"));
    QCOMPARE(w->Text2->text(), QStringLiteral("8"));
    // 4 and 8 share the divisor 4, so the least common multiple is 8.
    QCOMPARE(game.tavola.correctAnswer, qint16(8));
    QCOMPARE(w->lblMessage->caption(), QString());
    QCOMPARE(w->txtAnswer->text(), QString());
    QCOMPARE(w->focusWidget(), w->txtAnswer);
    // The first question is counted once.
    QCOMPARE(w->lblScore->caption(), QStringLiteral("1"));
    QCOMPARE(w->lblScore1->caption(), QStringLiteral("0"));
    QCOMPARE(w->lblScore2->caption(), QStringLiteral("1"));
    QCOMPARE(game.platform.reseeds, 2);
}

void TestQuestion::enterAfterClickingBackIntoAnswerBoxDealsNextQuestion()
{
    // cmdNext is the default button: once enabled it takes Enter from the
    // answer box too, so no question gets a second verdict.
    Game game;
    game.show(QStringLiteral("Anna"), {firstDraw(12), secondDraw(9)});
    TavolaWindow *w = game.w();
    answer(w, QStringLiteral("35"));
    QCOMPARE(w->lblMessage->caption(), QStringLiteral("Sbagliato!! 36"));

    QTest::mouseClick(w->txtAnswer, Qt::LeftButton);
    QCOMPARE(w->focusWidget(), w->txtAnswer);
    // Backspace and 6 turn the wrong 35 into the right 36 before Enter.
    QTest::keyClick(w->txtAnswer, Qt::Key_Backspace);
    QTest::keyClicks(w->txtAnswer, QStringLiteral("6"));
    QCOMPARE(w->txtAnswer->text(), QStringLiteral("36"));

    game.platform.randomValues.enqueue(firstDraw(7));
    game.platform.randomValues.enqueue(secondDraw(7));
    // Enter reaches the default button and deals, so 36 is never judged: the tallies still show
    // only the one wrong verdict.
    QTest::keyClick(w->txtAnswer, Qt::Key_Return);

    QCOMPARE(w->Text1->text(), QStringLiteral("7"));
    QCOMPARE(w->Text2->text(), QStringLiteral("7"));
    QCOMPARE(game.tavola.correctAnswer, qint16(7));
    QCOMPARE(w->txtAnswer->text(), QString());
    QCOMPARE(w->lblMessage->caption(), QString());
    QCOMPARE(w->lblScore->caption(), QStringLiteral("0"));
    QCOMPARE(w->lblScore1->caption(), QStringLiteral("1"));
    QCOMPARE(w->lblScore2->caption(), QStringLiteral("1"));
    QCOMPARE(game.tavola.rightCount, qint16(0));
    QCOMPARE(game.tavola.wrongCount, qint16(1));
    QVERIFY(!w->cmdNext->isEnabled());
    QCOMPARE(game.platform.reseeds, 2);
}

// Tallies are preset so that the next verdict goes past 32767. In the third row right reaches
// 32767, which fits, while right plus wrong comes to 32768, which does not.
void TestQuestion::tallyOverflowStopsProgram_data()
{
    QTest::addColumn<qint16>("right");
    QTest::addColumn<qint16>("wrong");
    QTest::addColumn<QString>("typed");

    QTest::addRow("right tally past 32767") << qint16(32767) << qint16(0) << "36";
    QTest::addRow("wrong tally past 32767") << qint16(0) << qint16(32767) << "35";
    QTest::addRow("total past 32767") << qint16(32766) << qint16(1) << "36";
}

void TestQuestion::tallyOverflowStopsProgram()
{
    QFETCH(qint16, right);
    QFETCH(qint16, wrong);
    QFETCH(QString, typed);

    Game game;
    game.show(QStringLiteral("Anna"), {firstDraw(12), secondDraw(9)});
    TavolaWindow *w = game.w();
    // The boxes shown so far are counted first, so that only the error box this answer raises is
    // checked.
    const int boxesBefore = game.platform.boxes.size();
    // The tallies are written straight into the game state, to start near the top without
    // answering thousands of questions.
    game.tavola.rightCount = right;
    game.tavola.wrongCount = wrong;

    // Once the program has ended no event reaches the window, so the test
    // driver sees the key unanswered.
    QTest::ignoreMessage(QtWarningMsg, "Keyboard event not accepted by receiving widget");
    answer(w, typed);

    // The failure leaves the key handler and ends the program with its error box.
    QCOMPARE(game.platform.boxes.size(), boxesBefore + 1);
    const ScriptedPlatform::Box box = game.platform.boxes.last();
    QCOMPARE(box.kind, QStringLiteral("msg"));
    QCOMPARE(box.prompt, QStringLiteral("Overflow"));
    // The box's style is stored as int, so the flag is converted before comparing.
    QCOMPARE(box.style, int(Platform::vbCritical));
    // The program ends exactly once, with status 1.
    QCOMPARE(game.platform.exitStatuses, QList<int>{1});
    // The verdict never finished, so the next button was never enabled.
    QVERIFY(!w->cmdNext->isEnabled());
}

MINIMO_TEST_MAIN(TestQuestion)
#include "tst_question.moc"
