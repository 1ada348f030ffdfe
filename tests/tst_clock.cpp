// The 15-minute countdown and the window caption that follows it: the pure
// rules by table, then the clock on a shown window, ticked by hand.

#include "testmain.h"

#include "board/label.h"
#include "board/picturebutton.h"
#include "clock/countdown.h"
#include "game/recordstore.h"

#include <QAction>
#include <QPointer>
#include <QTimer>

namespace {

// The caption a shown window carries; the window loads with kDesignCaption instead, and the first
// showing of each new window replaces it with this one.
const QString kGameCaption = QStringLiteral("Giocare con il minimo comune multiplo");
const QString kDesignCaption = QStringLiteral("Gioca con il minimo comune multiplo");
// The farewell's title is not fixed here: the tests expect "Data " followed by whatever date the
// scripted platform reports.
const QString kFarewell = QStringLiteral("Ciao a presto. Ore 0");
// Prompts are compared as whole strings, so the two spaces before the question mark in both
// questions must match exactly.
const QString kExitQuestion = QStringLiteral("Vuoi veramente lasciarmi  ?");
const QString kNewGameQuestion = QStringLiteral("INIZIAMO UNA NUOVA GARA  ?");
// Shown after the farewell or the exit question when the score is saved as a record; the trailing
// quote is part of the expected text.
const QString kRecordMessage = QStringLiteral("Ok ho registrato il tuo record, C A M P I O N E\"");
// The style every yes/no question box is expected to carry; tst_boxes checks that it gives the Sì
// and No buttons.
constexpr int kQuestionStyle = 292;

// Calls the game's tick handler directly. RealTicks holds back Timer1's real timeouts, so this is
// the only way the clock moves in these tests. With times at 0 nothing happens, which the "no tick
// yet" row relies on.
void tick(Game &game, int times = 1)
{
    for (int i = 0; i < times; ++i)
        game.tavola.Timer1_Timer();
}

// Reads the text the player sees on the clock label rather than Tavola's fields, so each test
// checks the display as well as the count.
QString clockOf(const Game &game)
{
    return game.w()->lblconto->caption();
}

// Adds only the minimized flag, so a maximized state survives it. The caption tests read the title
// right after this call, so the caption has to follow the state change without waiting for events.
void minimize(TavolaWindow *w)
{
    w->setWindowState(w->windowState() | Qt::WindowMinimized);
}

void restore(TavolaWindow *w)
{
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
}

} // namespace

// Each window test builds its own Game, so every test starts with a new platform script, an empty
// record directory and a new window.
class Testclock : public QObject
{
    Q_OBJECT

private slots:
    // The rules, without a window.
    void countDownTakesOneSecond_data();
    void countDownTakesOneSecond();
    void clockTextPadsEachPartToTwoDigits_data();
    void clockTextPadsEachPartToTwoDigits();
    void windowCaptionIsMinutesOnlyWhileMinimized_data();
    void windowCaptionIsMinutesOnlyWhileMinimized();

    // The clock on the window.
    void startClockSetsFifteenMinutesAndSwitchesTimerOn();
    void timerIsOffWhileTheStartAsksForTheName();
    void traceAfterTicks_data();
    void traceAfterTicks();
    void everyTickKeepsTextAndFieldsInStep();
    void tickAfterZeroHandsOverOnceAndChangesNothing();
    void secondFarewellNeverOpens();
    void farewellIsFollowedByTheRecordTest();
    void tickWhileBoxOpenNeitherCountsNorHandsOver_data();
    void tickWhileBoxOpenNeitherCountsNorHandsOver();
    void tickWhileRecordMessageOpenDoesNotHandOver();
    void newGameRestartsTheClock();
    void timerReallyTicks();

    // The caption.
    void firstShowingReplacesDesignCaption();
    void minimizedCaptionShowsWholeMinutes_data();
    void minimizedCaptionShowsWholeMinutes();
    void minimizedCaptionKeepsItsMinutesUntilRestored();
};

// Each row gives the clock fields before and after one countDown call. Seconds are float because
// Tavola keeps clockSeconds as float. The total left always falls by one, e.g. 0:15:00 with 900
// left becomes 0:14:59 with 899, because zero seconds borrow a minute.
void Testclock::countDownTakesOneSecond_data()
{
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<float>("seconds");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("hoursAfter");
    QTest::addColumn<int>("minutesAfter");
    QTest::addColumn<float>("secondsAfter");
    QTest::addColumn<int>("leftAfter");

    QTest::addRow("first tick borrows a minute") << 0 << 15 << 0.0f << 900 << 0 << 14 << 59.0f << 899;
    QTest::addRow("within a minute") << 0 << 14 << 1.0f << 841 << 0 << 14 << 0.0f << 840;
    QTest::addRow("a minute's last second borrows") << 0 << 14 << 0.0f << 840 << 0 << 13 << 59.0f << 839;
    QTest::addRow("last second reaches zero") << 0 << 0 << 1.0f << 1 << 0 << 0 << 0.0f << 0;
    QTest::addRow("no minutes left borrows an hour") << 1 << 0 << 0.0f << 3600 << 0 << 59 << 59.0f << 3599;
}

void Testclock::countDownTakesOneSecond()
{
    QFETCH(int, hours);
    QFETCH(int, minutes);
    QFETCH(float, seconds);
    QFETCH(int, left);
    // countDown changes its arguments in place, so the row's values are copied into variables of
    // the same types as Tavola's clock fields.
    qint16 h = qint16(hours);
    qint16 m = qint16(minutes);
    float s = seconds;
    qint16 l = qint16(left);

    countDown(h, m, s, l);

    // QTEST compares each value with the named column of the current row.
    QTEST(int(h), "hoursAfter");
    QTEST(int(m), "minutesAfter");
    QTEST(s, "secondsAfter");
    QTEST(int(l), "leftAfter");
}

void Testclock::clockTextPadsEachPartToTwoDigits_data()
{
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<float>("seconds");
    QTest::addColumn<QString>("text");

    // clockText pads hours, minutes and seconds to two digits each, so 0, 9, 5.0 becomes
    // "00:09:05".
    QTest::addRow("start") << 0 << 15 << 0.0f << "00:15:00";
    QTest::addRow("single digits") << 0 << 9 << 5.0f << "00:09:05";
    QTest::addRow("time up") << 0 << 0 << 0.0f << "00:00:00";
    QTest::addRow("hours shown") << 1 << 2 << 3.0f << "01:02:03";
}

void Testclock::clockTextPadsEachPartToTwoDigits()
{
    QFETCH(int, hours);
    QFETCH(int, minutes);
    QFETCH(float, seconds);
    QTEST(clockText(qint16(hours), qint16(minutes), seconds), "text");
}

void Testclock::windowCaptionIsMinutesOnlyWhileMinimized_data()
{
    // The state is the number windowCaption takes. The rows use 1 for minimized, 0 for normal and
    // 2 for maximized. Only the minimized state gives the minutes, with no leading zero.
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("caption");

    QTest::addRow("minimized at 15") << 1 << 15 << "15";
    QTest::addRow("minimized at 9, no leading zero") << 1 << 9 << "9";
    QTest::addRow("minimized in the last minute") << 1 << 0 << "0";
    QTest::addRow("normal") << 0 << 9 << kGameCaption;
    QTest::addRow("maximized") << 2 << 9 << kGameCaption;
}

void Testclock::windowCaptionIsMinutesOnlyWhileMinimized()
{
    QFETCH(int, state);
    QFETCH(int, minutes);
    QTEST(windowCaption(state, qint16(minutes)), "caption");
}

void Testclock::startClockSetsFifteenMinutesAndSwitchesTimerOn()
{
    Game game;
    game.show();

    QCOMPARE(clockOf(game), QStringLiteral("00:15:00"));
    QCOMPARE(game.tavola.secondsLeft, qint16(900));
    QCOMPARE(game.tavola.clockHours, qint16(0));
    QCOMPARE(game.tavola.clockMinutes, qint16(15));
    QCOMPARE(game.tavola.clockSeconds, 0.0f);
    // Looked up by the object name "Timer1", the same name RealTicks filters on, so this is the
    // timer whose timeouts the tests hold back.
    QTimer *timer = game.w()->findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    // 1000 ms makes each timeout one second of the countdown.
    QCOMPARE(timer->interval(), 1000);
    // Each tick stands for one second, so the timer must not drift coarsely.
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
}

void Testclock::timerIsOffWhileTheStartAsksForTheName()
{
    // The name prompt and the greeting may stay open as long as the player
    // likes: the game's fifteen minutes have not begun yet.
    Game game;
    bool onDuringPrompt = true;
    bool onDuringGreeting = true;
    // Each whileOpen callback runs while its box counts as open, so it records the timer's state
    // during the prompt and during the greeting.
    game.platform.type(QStringLiteral("Anna"),
                       [&] { onDuringPrompt = game.w()->Timer1->isActive(); });
    game.platform.answer(Platform::vbOK,
                         [&] { onDuringGreeting = game.w()->Timer1->isActive(); });
    game.tavola.Show();

    QVERIFY(!onDuringPrompt);
    QVERIFY(!onDuringGreeting);
    QVERIFY(game.w()->Timer1->isActive());
}

void Testclock::traceAfterTicks_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("left");

    QTest::addRow("no tick yet") << 0 << "00:15:00" << 900;
    QTest::addRow("tick 1") << 1 << "00:14:59" << 899;
    QTest::addRow("tick 60") << 60 << "00:14:00" << 840;
    // 61 ticks leave 900 - 61 = 839 seconds, that is 13 minutes and 59 seconds.
    QTest::addRow("tick 61 takes a minute") << 61 << "00:13:59" << 839;
    QTest::addRow("tick 899") << 899 << "00:00:01" << 1;
    QTest::addRow("tick 900 reaches zero") << 900 << "00:00:00" << 0;
}

void Testclock::traceAfterTicks()
{
    QFETCH(int, ticks);
    Game game;
    game.show();
    // The name prompt and the greeting are already recorded, so only boxes opened by the ticks
    // would change this count.
    const int boxesAtStart = game.platform.boxes.size();

    tick(game, ticks);

    QTEST(clockOf(game), "text");
    QTEST(int(game.tavola.secondsLeft), "left");
    // Reaching zero is not yet the end: that waits for the next tick.
    QCOMPARE(game.platform.boxes.size(), boxesAtStart);
    QVERIFY(game.platform.exitStatuses.isEmpty());
    QVERIFY(game.w()->Timer1->isActive());
}

void Testclock::everyTickKeepsTextAndFieldsInStep()
{
    Game game;
    game.show();

    for (int i = 1; i <= 900; ++i) {
        tick(game);
        const Tavola &t = game.tavola;
        QCOMPARE(t.clockHours, qint16(0));
        QVERIFY2(t.clockSeconds >= 0 && t.clockSeconds <= 59, qPrintable(clockOf(game)));
        // Keeps the total and the three fields in step. After 61 ticks, for example: 60 * (60 * 0
        // + 13) + 59 = 839. The comparison is in float because clockSeconds is a float.
        QCOMPARE(float(t.secondsLeft), 60 * (60 * t.clockHours + t.clockMinutes) + t.clockSeconds);
        QCOMPARE(int(t.secondsLeft), 900 - i);
        QCOMPARE(clockOf(game), clockText(t.clockHours, t.clockMinutes, t.clockSeconds));
    }
}

void Testclock::tickAfterZeroHandsOverOnceAndChangesNothing()
{
    Game game;
    game.show();
    tick(game, 900);
    const int boxesAtStart = game.platform.boxes.size();

    // Captured inside the farewell's callback, so the values describe the moment the farewell is
    // open, before the program is told to end.
    QString clockDuringFarewell;
    bool timerOnDuringFarewell = true;
    game.platform.answer(Platform::vbOK, [&] {
        clockDuringFarewell = clockOf(game);
        timerOnDuringFarewell = game.w()->Timer1->isActive();
    });
    tick(game); // tick 901

    QCOMPARE(game.platform.boxes.size(), boxesAtStart + 1);
    const ScriptedPlatform::Box farewell = game.platform.boxes.last();
    QCOMPARE(farewell.kind, QStringLiteral("msg"));
    QCOMPARE(farewell.prompt, kFarewell);
    QCOMPARE(farewell.style, 0);
    QCOMPARE(farewell.title, QStringLiteral("Data ") + game.platform.date);
    QCOMPARE(clockDuringFarewell, QStringLiteral("00:00:00"));
    QVERIFY(!timerOnDuringFarewell);
    QCOMPARE(game.tavola.secondsLeft, qint16(0));
    QCOMPARE(game.tavola.clockMinutes, qint16(0));
    QCOMPARE(game.tavola.clockSeconds, 0.0f);
    QCOMPARE(game.platform.exitStatuses, QList<int>{0});
    // Zero unscripted boxes means the farewell used the queued answer and no other box opened.
    QCOMPARE(game.platform.unscripted, 0);

    // A tick already on its way after the end finds nothing to do.
    tick(game); // tick 902
    QCOMPARE(game.platform.boxes.size(), boxesAtStart + 1);
    QCOMPARE(game.platform.exitStatuses, QList<int>{0});
}

void Testclock::secondFarewellNeverOpens()
{
    // However long the farewell stays open, the ticks that fall due behind it
    // open no second one.
    Game game;
    game.show();
    tick(game, 900);
    const int boxesAtStart = game.platform.boxes.size();

    // Five ticks delivered while the farewell is open stand for timeouts that pile up behind a
    // modal box.
    game.platform.answer(Platform::vbOK, [&] { tick(game, 5); });
    tick(game);

    QCOMPARE(game.platform.boxes.size(), boxesAtStart + 1);
    QCOMPARE(game.platform.boxes.last().prompt, kFarewell);
    QCOMPARE(game.platform.exitStatuses, QList<int>{0});
}

void Testclock::farewellIsFollowedByTheRecordTest()
{
    Game game;
    game.show();
    // A fresh record directory holds no record yet, so a score of 3 is enough to be saved.
    game.w()->lblScore->setCaption(QStringLiteral("3")); // three right answers, no record yet
    tick(game, 900);
    const int boxesAtStart = game.platform.boxes.size();

    bool savedWhileFarewellOpen = true;
    game.platform.answer(Platform::vbOK, [&] {
        // QFileInfo gives size 0 for a file that is missing as well as for an empty one. A nonzero
        // size here would mean the record was saved before the farewell was answered.
        savedWhileFarewellOpen = QFileInfo(game.recordPath(kScoreFile)).size() > 0;
    });
    // The second queued answer is for the record message that follows the farewell.
    game.platform.answer(Platform::vbOK);
    tick(game);

    QCOMPARE(game.platform.boxes.size(), boxesAtStart + 2);
    QCOMPARE(game.platform.boxes.at(boxesAtStart).prompt, kFarewell);
    QCOMPARE(game.platform.boxes.at(boxesAtStart + 1).prompt, kRecordMessage);
    QVERIFY(!savedWhileFarewellOpen);
    QCOMPARE(game.platform.exitStatuses, QList<int>{0});
}

void Testclock::tickWhileBoxOpenNeitherCountsNorHandsOver_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("ticksBefore");
    QTest::addColumn<QString>("clockBefore");
    QTest::addColumn<QString>("clockAfterNextTick");

    // Ten ticks bring the clock to 14:50, and the first tick after the answer No should bring it
    // to 14:49.
    QTest::addRow("exit question mid-game") << kExitQuestion << 10 << "00:14:50" << "00:14:49";
    QTest::addRow("exit question at time up") << kExitQuestion << 900 << "00:00:00" << "";
    QTest::addRow("new-game question mid-game") << kNewGameQuestion << 10 << "00:14:50" << "00:14:49";
    QTest::addRow("new-game question at time up") << kNewGameQuestion << 900 << "00:00:00" << "";
}

void Testclock::tickWhileBoxOpenNeitherCountsNorHandsOver()
{
    // The clock waits while the player makes up their mind, and goes on from
    // where it stood once they answer No. An empty clockAfterNextTick means the
    // next tick is the hand-over.
    QFETCH(QString, question);
    QFETCH(int, ticksBefore);
    QFETCH(QString, clockBefore);
    QFETCH(QString, clockAfterNextTick);
    Game game;
    game.show();
    tick(game, ticksBefore);
    QCOMPARE(clockOf(game), clockBefore);
    const qint16 leftBefore = game.tavola.secondsLeft;
    const int boxesAtStart = game.platform.boxes.size();

    QString clockWhileOpen;
    int boxesWhileOpen = 0;
    // The answer is No, and three ticks arrive while the question is open; none of them may count
    // or open the farewell.
    game.platform.answer(Platform::vbNo, [&] {
        tick(game, 3);
        clockWhileOpen = clockOf(game);
        boxesWhileOpen = game.platform.boxes.size();
    });
    // The exit question comes from clicking cmdExit, and the new-game question from triggering the
    // Next action.
    if (question == kExitQuestion)
        QTest::mouseClick(game.w()->cmdExit, Qt::LeftButton);
    else
        game.w()->Next->trigger();

    QCOMPARE(game.platform.boxes.size(), boxesAtStart + 1);
    QCOMPARE(game.platform.boxes.last().prompt, question);
    QCOMPARE(game.platform.boxes.last().style, kQuestionStyle);
    // Sampled while the question is open: an unchanged count shows that no farewell opened on top
    // of it, even with the clock already at zero.
    QCOMPARE(boxesWhileOpen, boxesAtStart + 1); // no farewell over the question
    QCOMPARE(clockWhileOpen, clockBefore);
    QCOMPARE(game.tavola.secondsLeft, leftBefore);
    QVERIFY(game.platform.exitStatuses.isEmpty());
    QVERIFY(game.w()->Timer1->isActive());

    if (clockAfterNextTick.isEmpty()) {
        // At time up the next tick opens the farewell, so an answer for it is queued first.
        game.platform.answer(Platform::vbOK);
        tick(game);
        QCOMPARE(game.platform.boxes.last().prompt, kFarewell);
        QCOMPARE(game.platform.exitStatuses, QList<int>{0});
    } else {
        tick(game);
        QCOMPARE(clockOf(game), clockAfterNextTick);
        QCOMPARE(game.tavola.secondsLeft, qint16(leftBefore - 1));
    }
}

void Testclock::tickWhileRecordMessageOpenDoesNotHandOver()
{
    // Leaving with a new record at time up: the record message is the other
    // end of the game under way, and no farewell may cut in.
    Game game;
    game.show();
    game.w()->lblScore->setCaption(QStringLiteral("2"));
    tick(game, 900);
    const int boxesAtStart = game.platform.boxes.size();

    // QPointer becomes null if the timer is deleted, so the later checks test whether the timer
    // still exists instead of using a dangling pointer.
    QPointer<QTimer> timer = game.w()->Timer1;
    // Yes answers the exit question. The OK answers the record message, and three ticks arrive
    // while it is open.
    game.platform.answer(Platform::vbYes);
    game.platform.answer(Platform::vbOK, [&] { tick(game, 3); });
    QTest::mouseClick(game.w()->cmdExit, Qt::LeftButton);

    QCOMPARE(game.platform.boxes.size(), boxesAtStart + 2);
    QCOMPARE(game.platform.boxes.at(boxesAtStart).prompt, kExitQuestion);
    QCOMPARE(game.platform.boxes.at(boxesAtStart + 1).prompt, kRecordMessage);
    QCOMPARE(game.platform.exitStatuses, QList<int>{0});

    // The program has ended; a last timeout of the old window's timer still
    // in the queue reaches the game no more.
    QVERIFY(timer);
    QVERIFY(!timer->isActive());
    // Emitting timeout through invokeMethod goes around RealTicks, which only holds back timer
    // events. This tests the game's own guard against a late timeout.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QCOMPARE(game.platform.boxes.size(), boxesAtStart + 2);
    QCOMPARE(game.platform.exitStatuses, QList<int>{0});
}

void Testclock::newGameRestartsTheClock()
{
    Game game;
    game.show();
    // 700 ticks leave 200 seconds, that is 3:20.
    tick(game, 700);
    QCOMPARE(clockOf(game), QStringLiteral("00:03:20"));
    TavolaWindow *oldWindow = game.w();

    // Yes confirms the new game, and startAs queues the name and greeting for the new window's
    // start.
    game.platform.answer(Platform::vbYes);
    game.platform.startAs(QStringLiteral("Bruno"));
    game.w()->Next->trigger();
    // QTRY_VERIFY lets events run until a different window is in place, because the new game does
    // not appear synchronously.
    QTRY_VERIFY(game.w() && game.w() != oldWindow);

    QCOMPARE(clockOf(game), QStringLiteral("00:15:00"));
    QCOMPARE(game.tavola.secondsLeft, qint16(900));
    QCOMPARE(game.tavola.clockMinutes, qint16(15));
    QCOMPARE(game.tavola.clockSeconds, 0.0f);
    QVERIFY(game.w()->Timer1->isActive());
    tick(game);
    QCOMPARE(clockOf(game), QStringLiteral("00:14:59"));
    QCOMPARE(game.tavola.secondsLeft, qint16(899));
}

void Testclock::timerReallyTicks()
{
    // The one test on real time: Timer1 is wired to the tick.
    Game game;
    // Set before show, so the first real timeout reaches the game. The 2500 ms limit leaves room
    // beyond the 1000 ms interval.
    game.realTicks.letThrough = true;
    game.show();
    QTRY_COMPARE_WITH_TIMEOUT(clockOf(game), QStringLiteral("00:14:59"), 2500);
}

void Testclock::firstShowingReplacesDesignCaption()
{
    Game game;
    QString captionAtLoad;
    // Sampled while the name prompt is open, before the showing replaces the design caption.
    game.platform.type(QStringLiteral("Anna"), [&] { captionAtLoad = game.w()->windowTitle(); });
    game.platform.answer(Platform::vbOK);
    game.tavola.Show();

    QCOMPARE(captionAtLoad, kDesignCaption);
    QCOMPARE(game.w()->windowTitle(), kGameCaption);

    // A new game builds the window afresh, design caption and all, and its
    // showing replaces the caption again.
    TavolaWindow *oldWindow = game.w();
    QString captionAtNewLoad;
    game.platform.answer(Platform::vbYes);
    game.platform.type(QStringLiteral("Bruno"),
                       [&] { captionAtNewLoad = game.w()->windowTitle(); });
    game.platform.answer(Platform::vbOK);
    game.w()->Next->trigger();
    QTRY_VERIFY(game.w() && game.w() != oldWindow);

    QCOMPARE(captionAtNewLoad, kDesignCaption);
    QCOMPARE(game.w()->windowTitle(), kGameCaption);
}

void Testclock::minimizedCaptionShowsWholeMinutes_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("caption");

    QTest::addRow("before the first tick") << 0 << "00:15:00" << "15";
    QTest::addRow("first second gone") << 1 << "00:14:59" << "14";
    // 355 ticks leave 545 seconds, that is 9:05, so the minimized caption is "9".
    QTest::addRow("single-digit minutes") << 355 << "00:09:05" << "9";
    // 841 ticks leave 59 seconds; only whole minutes are shown, so the caption is "0".
    QTest::addRow("last minute") << 841 << "00:00:59" << "0";
    QTest::addRow("time up") << 900 << "00:00:00" << "0";
}

void Testclock::minimizedCaptionShowsWholeMinutes()
{
    QFETCH(int, ticks);
    Game game;
    game.show();
    tick(game, ticks);
    QTEST(clockOf(game), "clock");
    QCOMPARE(game.w()->windowTitle(), kGameCaption); // the tick leaves the caption alone

    minimize(game.w());
    QVERIFY(game.w()->isMinimized());
    QTEST(game.w()->windowTitle(), "caption");

    restore(game.w());
    QVERIFY(!game.w()->isMinimized());
    QCOMPARE(game.w()->windowTitle(), kGameCaption);
}

void Testclock::minimizedCaptionKeepsItsMinutesUntilRestored()
{
    // The caption changes only when the window's state does; the tick never
    // refreshes it.
    Game game;
    game.show();
    // 295 ticks leave 605 seconds, that is 10:05.
    tick(game, 295);
    QCOMPARE(clockOf(game), QStringLiteral("00:10:05"));

    minimize(game.w());
    QCOMPARE(game.w()->windowTitle(), QStringLiteral("10"));
    // Six more ticks bring the clock to 9:59, yet the minimized caption still reads 10, because
    // only a change of window state refreshes it.
    tick(game, 6);
    QCOMPARE(clockOf(game), QStringLiteral("00:09:59"));
    QCOMPARE(game.w()->windowTitle(), QStringLiteral("10"));

    restore(game.w());
    QCOMPARE(game.w()->windowTitle(), kGameCaption);
    minimize(game.w());
    QCOMPARE(game.w()->windowTitle(), QStringLiteral("9"));
}

MINIMO_TEST_MAIN(Testclock)
#include "tst_clock.moc"
