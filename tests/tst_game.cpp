// The start of a game, its three ends and the record they keep, played on the
// scripted platform.

#include "testmain.h"

#include "board/answerbox.h"
#include "board/label.h"
#include "board/picturebutton.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace {

using Box = ScriptedPlatform::Box;

// Every box of the game, written as kind|prompt|style|title so that a list of
// them compares and prints in one piece.
QString boxText(const QString &kind, const QString &prompt, int style, const QString &title)
{
    // Style goes in as its number, so the 0 and 292 seen below appear as written. No field is
    // escaped, so the text is only for comparing and printing, never for splitting back.
    return kind + u'|' + prompt + u'|' + QString::number(style) + u'|' + title;
}

// The from index lets a test look only at the boxes shown after a point it noted, usually
// boxesBefore. A from equal to the number of boxes gives an empty list.
QStringList shownBoxes(const ScriptedPlatform &platform, qsizetype from = 0)
{
    QStringList shown;
    for (qsizetype i = from; i < platform.boxes.size(); ++i) {
        const Box &b = platform.boxes.at(i);
        shown << boxText(b.kind, b.prompt, b.style, b.title);
    }
    return shown;
}

// This title is shared by the name prompt, the greeting and the record message. The two questions
// and the farewell carry titles of their own.
const QString kProgramTitle = QStringLiteral("Minimo comune multiplo");

QString namePrompt()
{
    // The name prompt is the one box of kind input, and so the one box answered by typed text
    // rather than a button.
    return boxText(QStringLiteral("input"), QStringLiteral("Come ti chiami"), 0, kProgramTitle);
}
QString greeting(const QString &name)
{
    return boxText(QStringLiteral("msg"),
                   u' ' + name + QStringLiteral(" vediamo se sei un vero campione  "), 0,
                   kProgramTitle);
}
QString exitQuestion()
{
    // The exit and new-game questions share style 292, and the tests answer them with vbYes or
    // vbNo. Plain messages use style 0 and are answered with vbOK.
    return boxText(QStringLiteral("msg"), QStringLiteral("Vuoi veramente lasciarmi  ?"), 292,
                   QStringLiteral("Uscire dal programma"));
}
QString farewell()
{
    // The scripted platform's date is 14/12/2026; at time up no second is left.
    return boxText(QStringLiteral("msg"), QStringLiteral("Ciao a presto. Ore 0"), 0,
                   QStringLiteral("Data 14/12/2026"));
}
QString newGameQuestion()
{
    // This has the same style as the exit question, but its prompt and title are its own, so a
    // list of boxes still tells which question was asked.
    return boxText(QStringLiteral("msg"), QStringLiteral("INIZIAMO UNA NUOVA GARA  ?"), 292,
                   QStringLiteral("INIZIARE NUOVA GARA"));
}
QString recordMessage()
{
    // The closing double quote belongs to the prompt text itself.
    return boxText(QStringLiteral("msg"),
                   QStringLiteral("Ok ho registrato il tuo record, C A M P I O N E\""), 0,
                   kProgramTitle);
}

// A record file's bytes; a missing file reads as null.
QByteArray fileBytes(const Game &game, const QString &name)
{
    // The path comes from the game's own recordPath, so the test reads the same file the game
    // uses. If the file cannot be opened, the result is a null QByteArray.
    QFile file(game.recordPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A record left on the machine by an earlier game; a null text leaves the
// file missing.
void seedRecord(const Game &game, const QByteArray &score, const QByteArray &holder)
{
    // Each pair maps a file to the bytes it is given: minimo.txt holds the score and nminimo.txt
    // holds the holder's name. QByteArray() is null and is skipped, so that file stays missing.
    // QByteArray("") is not null, so it writes an empty file.
    for (const auto &[name, bytes] :
         {std::pair{QStringLiteral("minimo.txt"), score}, std::pair{QStringLiteral("nminimo.txt"), holder}}) {
        if (bytes.isNull())
            continue;
        QFile file(game.recordPath(name));
        // A failed QVERIFY returns only from seedRecord, not from the test that called it. The
        // test then goes on, but it has already been marked failed.
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The QFile closes when it goes out of scope at the end of each pass. That puts the bytes
        // on disk before the test goes on to show the game.
        file.write(bytes);
    }
}

// Everything the player can see of the window and its controls, keyed by
// control and property, so that two windows can be compared item by item.
QMap<QString, QString> looks(TavolaWindow *w)
{
    // QMap keeps its keys sorted, so two looks compare key by key in the same order, whatever
    // order the children were found in.
    QMap<QString, QString> seen;
    auto rect = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    seen[QStringLiteral("window.caption")] = w->windowTitle();
    seen[QStringLiteral("window.geometry")] = rect(w->geometry());
    seen[QStringLiteral("window.visible")] = QString::number(w->isVisible());
    seen[QStringLiteral("window.enabled")] = QString::number(w->isEnabled());
    seen[QStringLiteral("window.backColor")] = w->backColor().name();
    // The focused control is recorded by its object name. If nothing has focus, the item is an
    // empty string.
    seen[QStringLiteral("window.focus")] = w->focusWidget() ? w->focusWidget()->objectName() : QString();
    // The timer is recorded as its active flag and its interval together. A timer that stopped and
    // one that changed its interval both show up as a difference.
    seen[QStringLiteral("Timer1")] =
        QStringLiteral("%1 every %2").arg(w->Timer1->isActive()).arg(w->Timer1->interval());
    // Actions without an object name are skipped, because their key could not be told apart from
    // another unnamed action.
    for (QAction *a : w->findChildren<QAction *>()) {
        if (a->objectName().isEmpty())
            continue;
        seen[a->objectName() + QStringLiteral(".action")] =
            QStringLiteral("%1 enabled %2 visible %3").arg(a->text()).arg(a->isEnabled()).arg(a->isVisible());
    }
    const QList<QPalette::ColorRole> roles = {QPalette::WindowText, QPalette::Window, QPalette::Base,
                                               QPalette::Text, QPalette::Button, QPalette::ButtonText};
    for (QWidget *c : w->findChildren<QWidget *>()) {
        const QString key = c->objectName();
        // Children whose names start with qt_ are skipped, as are unnamed ones. Only the window's
        // own named controls are compared.
        if (key.isEmpty() || key.startsWith(QLatin1String("qt_")))
            continue;
        seen[key + QStringLiteral(".geometry")] = rect(c->geometry());
        // isVisibleTo(w) is used rather than isVisible. A control then counts as shown if it would
        // show along with the window, even while the window itself is hidden.
        seen[key + QStringLiteral(".visible")] = QString::number(c->isVisibleTo(w));
        seen[key + QStringLiteral(".enabled")] = QString::number(c->isEnabled());
        seen[key + QStringLiteral(".font")] = c->font().toString();
        seen[key + QStringLiteral(".toolTip")] = c->toolTip();
        // Six palette roles are joined into one item, so a change in any single colour makes the
        // whole colours item differ.
        QStringList colours;
        for (QPalette::ColorRole role : roles)
            colours << c->palette().color(role).name();
        seen[key + QStringLiteral(".colours")] = colours.join(u' ');
        if (auto *label = qobject_cast<QLabel *>(c))
            seen[key + QStringLiteral(".text")] = label->text();
        if (auto *box = qobject_cast<QLineEdit *>(c))
            seen[key + QStringLiteral(".text")] =
                QStringLiteral("%1 max %2").arg(box->text()).arg(box->maxLength());
        if (auto *button = qobject_cast<QAbstractButton *>(c))
            seen[key + QStringLiteral(".text")] = button->text();
        if (auto *menu = qobject_cast<QMenu *>(c))
            seen[key + QStringLiteral(".text")] = menu->title();
    }
    return seen;
}

// The items in which two looks differ, leaving out the controls named.
QStringList differences(const QMap<QString, QString> &expected, const QMap<QString, QString> &actual,
                        const QStringList &leftOut = {})
{
    QStringList keys = expected.keys() + actual.keys();
    keys.removeDuplicates();
    QStringList differ;
    for (const QString &key : keys) {
        // The control is the text before the first dot. For example, "lblpunti.text" gives
        // "lblpunti" and "window.focus" gives "window", so leaving out "window" drops every window
        // item.
        const QString control = key.section(u'.', 0, 0);
        if (leftOut.contains(control))
            continue;
        // A difference reads as key, expected value and actual value, for example "lblScore.text:
        // 0 -> 1".
        if (expected.value(key, QStringLiteral("<none>")) != actual.value(key, QStringLiteral("<none>")))
            differ << QStringLiteral("%1: %2 -> %3")
                          .arg(key, expected.value(key, QStringLiteral("<none>")),
                               actual.value(key, QStringLiteral("<none>")));
    }
    return differ;
}

void expectSame(const QStringList &differ)
{
    // On failure, the message lists every difference at once, joined with "; ".
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral("; "))));
}

// Without queued draws every question is 11 and 7, so 77 is right.
const QString kRightAnswer = QStringLiteral("77");
// Any answer other than 77 counts as wrong while the question stays 11 and 7.
const QString kWrongAnswer = QStringLiteral("5");

// Answers the question on the board, then deals the next one with Enter.
void play(TavolaWindow *w, const QString &answer)
{
    // Return in the answer box hands the answer in. Return on cmdNext then moves on, so each call
    // plays one whole question.
    QTest::keyClicks(w->txtAnswer, answer);
    QTest::keyClick(w->txtAnswer, Qt::Key_Return);
    QTest::keyClick(w->cmdNext, Qt::Key_Return);
}

// Each call of Timer1_Timer counts one second. For example, 900 calls take the clock from 00:15:00
// to 00:00:00, and 30 calls leave 870 seconds.
void tick(Tavola &tavola, int times)
{
    for (int i = 0; i < times; ++i)
        tavola.Timer1_Timer();
}

// What a box saw of the game while it was open.
struct WhileOpen {
    bool seen = false;
    bool timerActive = true;
    bool windowVisible = true;
    // -1 cannot be a real count of boxes, so it shows that observe never reached this point.
    qsizetype boxesAfterTicks = -1;
    QByteArray scoreFile;
    QByteArray holderFile;
    QList<int> exitStatuses;
    bool windowThere = false;
};

// Records what the game looks like while the box is open, after a few ticks
// that come in meanwhile.
std::function<void()> observe(Game &game, WhileOpen &into)
{
    // The lambda keeps references to game and into. Both must still exist when the box calls it,
    // which holds because each test keeps them on its stack for the whole run.
    return [&game, &into] {
        into.seen = true;
        if (TavolaWindow *w = game.w()) {
            into.windowThere = true;
            into.timerActive = w->Timer1->isActive();
            into.windowVisible = w->isVisible();
            // Five ticks arrive while the box is open. A game that let them count down, or show a
            // box, would show it in the fields below.
            tick(game.tavola, 5);
        }
        // The count includes the box that is open. That is why the name prompt sees 1 and the
        // greeting sees 2 when the ticks added nothing.
        into.boxesAfterTicks = game.platform.boxes.size();
        into.scoreFile = fileBytes(game, QStringLiteral("minimo.txt"));
        into.holderFile = fileBytes(game, QStringLiteral("nminimo.txt"));
        into.exitStatuses = game.platform.exitStatuses;
    };
}

} // namespace

// The three ends of a game, and what may come while one of them waits.
enum class End { TimeUp, Exit, NewGame };
// These are three ways the game can be reached from outside while one of its boxes waits for the
// player.
enum class Intruder { DelayedExitClick, NewGameChoice, TimeUpTick };
// Q_DECLARE_METATYPE lets End and Intruder be used as test-data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(End)
Q_DECLARE_METATYPE(Intruder)

class TestGame : public QObject
{
    Q_OBJECT

private slots:
    // Each _data slot fills the rows for the slot of the same name without _data, and QtTest runs
    // that slot once per row.
    void startAsksNameThenGreetsWithTheNameAsTyped_data();
    void startAsksNameThenGreetsWithTheNameAsTyped();
    void startKeepsTheClockOffWhileItsBoxesAreOpen();
    void startPutsTheStoredRecordOnShow_data();
    void startPutsTheStoredRecordOnShow();

    void exitAnsweredNoChangesNothing();
    void exitAnsweredYesTestsTheRecordThenEnds_data();
    void exitAnsweredYesTestsTheRecordThenEnds();
    void timeUpSaysGoodbyeThenTestsTheRecord_data();
    void timeUpSaysGoodbyeThenTestsTheRecord();
    void questionOpenAtTimeUpHoldsTheFarewellBack_data();
    void questionOpenAtTimeUpHoldsTheFarewellBack();

    void newGameAnsweredNoChangesNothing();
    void newGameAnsweredYesStartsAfreshWithTheRecordAsItStands_data();
    void newGameAnsweredYesStartsAfreshWithTheRecordAsItStands();

    void noOtherEndWhileABoxOfAnEndIsOpen_data();
    void noOtherEndWhileABoxOfAnEndIsOpen();
    void noInputReachesTheBoardWhileABoxIsOpen();
    void windowIsFreedOnceTheProgramEnds_data();
    void windowIsFreedOnceTheProgramEnds();
    void clockMovesOnlyWithTheTicksGiven();
};

void TestGame::startAsksNameThenGreetsWithTheNameAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addRow("plain name") << QStringLiteral("Anna");
    QTest::addRow("blanks at both ends are kept") << QStringLiteral("  Anna Maria ");
    // The row passes a null string. The greeting then has nothing between its leading blank and
    // the rest of its text.
    QTest::addRow("cancel gives an empty name") << QString();
}

void TestGame::startAsksNameThenGreetsWithTheNameAsTyped()
{
    QFETCH(QString, typed);
    Game game;
    game.show(typed);

    // The greeting is built from the typed text unchanged. For example, "  Anna Maria " shows as
    // three blanks, then Anna Maria, then a blank before " vediamo".
    QCOMPARE(shownBoxes(game.platform), (QStringList{namePrompt(), greeting(typed)}));
    QCOMPARE(game.w()->lblnome1->caption(), typed);
    QCOMPARE(game.platform.unscripted, 0);
    QVERIFY(game.platform.exitStatuses.isEmpty());
}

void TestGame::startKeepsTheClockOffWhileItsBoxesAreOpen()
{
    // However long the player takes over the name and the greeting, the 15
    // minutes count only from when the window shows.
    Game game;
    WhileOpen atPrompt, atGreeting;
    // The replies are scripted in the order the boxes come: typed text for the name prompt, then
    // OK for the greeting. Each reply records what the game looks like while its box is open.
    game.platform.type(QStringLiteral("Anna"), observe(game, atPrompt));
    game.platform.answer(Platform::vbOK, observe(game, atGreeting));
    // Show is called directly, so that only the two replies scripted above answer the boxes of the
    // start.
    game.tavola.Show();

    for (const WhileOpen *open : {&atPrompt, &atGreeting}) {
        QVERIFY(open->seen);
        QVERIFY(open->windowThere);
        QVERIFY(!open->timerActive);
        QVERIFY(!open->windowVisible);
    }
    // These counts, 1 and 2, are just the boxes opened so far. So the five ticks inside each box
    // added no box.
    QCOMPARE(atPrompt.boxesAfterTicks, 1);
    QCOMPARE(atGreeting.boxesAfterTicks, 2);

    TavolaWindow *w = game.w();
    QVERIFY(w->isVisible());
    QVERIFY(w->Timer1->isActive());
    // 900 seconds shows as 00:15:00, so none of the ticks given inside the boxes took time off the
    // clock.
    QCOMPARE(w->lblconto->caption(), QStringLiteral("00:15:00"));
    QCOMPARE(game.tavola.secondsLeft, qint16(900));
    QCOMPARE(w->lblScore->caption(), QStringLiteral("0"));
    QCOMPARE(w->lblScore1->caption(), QStringLiteral("0"));
    QCOMPARE(w->lblScore2->caption(), QStringLiteral("0"));
}

void TestGame::startPutsTheStoredRecordOnShow_data()
{
    QTest::addColumn<QByteArray>("score");
    QTest::addColumn<QByteArray>("holder");
    QTest::addColumn<QString>("scoreCaption");
    QTest::addColumn<QString>("holderCaption");
    // On the first game neither file exists, and both captions are empty.
    QTest::addRow("first game on the machine") << QByteArray() << QByteArray() << QString() << QString();
    // The caption keeps the file's bytes as they are, line end included. For example, "12\r\n"
    // shows as "12\r\n".
    QTest::addRow("saved record keeps its line end")
        << QByteArray("12\r\n") << QByteArray("Anna\r\n") << QStringLiteral("12\r\n")
        << QStringLiteral("Anna\r\n");
    QTest::addRow("holder file missing") << QByteArray("7\r\n") << QByteArray() << QStringLiteral("7\r\n")
                                         << QString();
}

void TestGame::startPutsTheStoredRecordOnShow()
{
    QFETCH(QByteArray, score);
    QFETCH(QByteArray, holder);
    QFETCH(QString, scoreCaption);
    QFETCH(QString, holderCaption);
    Game game;
    seedRecord(game, score, holder);
    game.show();

    QCOMPARE(game.w()->lblpunti->caption(), scoreCaption);
    QCOMPARE(game.w()->lblnome->caption(), holderCaption);
    // A missing file is created empty; an existing one is left as it was.
    QCOMPARE(fileBytes(game, QStringLiteral("minimo.txt")), score.isNull() ? QByteArray("") : score);
    QCOMPARE(fileBytes(game, QStringLiteral("nminimo.txt")), holder.isNull() ? QByteArray("") : holder);
}

void TestGame::exitAnsweredNoChangesNothing()
{
    Game game;
    // The string literals become the bytes of the two files; in this test neither is null.
    seedRecord(game, "1\r\n", "Bea\r\n");
    game.show();
    TavolaWindow *w = game.w();
    // Two right answers, a digit left typed and 30 seconds gone make up the state that a No must
    // leave untouched.
    play(w, kRightAnswer);
    play(w, kRightAnswer);
    QTest::keyClicks(w->txtAnswer, QStringLiteral("7"));
    tick(game.tavola, 30);
    const auto before = looks(w);
    const qsizetype boxesBefore = game.platform.boxes.size();

    // The reply is scripted before the click, because the question opens while the click is still
    // being handled.
    game.platform.answer(Platform::vbNo);
    QTest::mouseClick(w->cmdExit, Qt::LeftButton);

    // A beaten record is not saved either: only Yes leads to the record test.
    QCOMPARE(shownBoxes(game.platform, boxesBefore), QStringList{exitQuestion()});
    QCOMPARE(game.w(), w);
    // The click itself leaves the focus on the button; the rest is as it was.
    auto expected = before;
    expected[QStringLiteral("window.focus")] = QStringLiteral("cmdExit");
    expectSame(differences(expected, looks(w)));
    // 900 - 30 = 870, so the time the question stayed open took nothing off the clock.
    QCOMPARE(game.tavola.secondsLeft, qint16(870));
    QCOMPARE(fileBytes(game, QStringLiteral("minimo.txt")), QByteArray("1\r\n"));
    QCOMPARE(fileBytes(game, QStringLiteral("nminimo.txt")), QByteArray("Bea\r\n"));
    QVERIFY(game.platform.exitStatuses.isEmpty());
}

void TestGame::exitAnsweredYesTestsTheRecordThenEnds_data()
{
    QTest::addColumn<QByteArray>("storedScore");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("beaten");
    // The blanks around the name are kept all the way into the holder file.
    const QString anna = QStringLiteral(" Anna ");
    QTest::addRow("score equal to the record") << QByteArray("3\r\n") << QStringLiteral("3") << anna << false;
    // A score of 0 does not beat a record whose file is missing, so nothing is written. The files
    // are left as created at start, empty.
    QTest::addRow("score 0 against an empty file") << QByteArray() << QStringLiteral("0") << anna << false;
    QTest::addRow("score below the record") << QByteArray("12\r\n") << QStringLiteral("9") << anna << false;
    QTest::addRow("score above the record") << QByteArray("3\r\n") << QStringLiteral("4") << anna << true;
    // An empty name still takes the record; the holder file then holds only "\r\n".
    QTest::addRow("record beaten by an empty name") << QByteArray("3\r\n") << QStringLiteral("4") << QString()
                                                    << true;
}

void TestGame::exitAnsweredYesTestsTheRecordThenEnds()
{
    QFETCH(QByteArray, storedScore);
    QFETCH(QString, score);
    QFETCH(QString, name);
    QFETCH(bool, beaten);
    Game game;
    // When there is no stored score, the holder file is also left missing, as on a first game.
    const QByteArray storedHolder = storedScore.isNull() ? QByteArray() : QByteArray("Bea\r\n");
    seedRecord(game, storedScore, storedHolder);
    game.show(name);
    // QPointer becomes null if the window is deleted after the end. The checks further down test
    // it before using it.
    QPointer<TavolaWindow> w = game.w();
    // The score is set straight on the label, so any score can be tested without playing that many
    // questions.
    w->lblScore->setCaption(score);
    const qsizetype boxesBefore = game.platform.boxes.size();

    WhileOpen atRecord;
    game.platform.answer(Platform::vbYes);
    // The record message comes only when the record is beaten, so only then is a second reply, an
    // OK, scripted.
    if (beaten)
        game.platform.answer(Platform::vbOK, observe(game, atRecord));
    QTest::mouseClick(w->cmdExit, Qt::LeftButton);

    if (beaten) {
        QCOMPARE(shownBoxes(game.platform, boxesBefore), (QStringList{exitQuestion(), recordMessage()}));
        // Both files are written before the message, and the end comes after it.
        QCOMPARE(atRecord.scoreFile, QByteArray("4\r\n"));
        // The holder is written as Latin-1 followed by \r\n. For example, " Anna " becomes " Anna
        // \r\n".
        QCOMPARE(atRecord.holderFile, name.toLatin1() + "\r\n");
        QVERIFY(atRecord.exitStatuses.isEmpty());
        QCOMPARE(fileBytes(game, QStringLiteral("minimo.txt")), QByteArray("4\r\n"));
        QCOMPARE(fileBytes(game, QStringLiteral("nminimo.txt")), name.toLatin1() + "\r\n");
    } else {
        QCOMPARE(shownBoxes(game.platform, boxesBefore), QStringList{exitQuestion()});
        QCOMPARE(fileBytes(game, QStringLiteral("minimo.txt")), storedScore.isNull() ? QByteArray("") : storedScore);
        QCOMPARE(fileBytes(game, QStringLiteral("nminimo.txt")), storedHolder.isNull() ? QByteArray("") : storedHolder);
    }
    QCOMPARE(game.platform.exitStatuses, QList<int>{0});
    QCOMPARE(game.w(), nullptr);

    // Once ended, the game answers nothing more: neither a tick nor the old
    // window's buttons.
    const qsizetype boxesAtEnd = game.platform.boxes.size();
    tick(game.tavola, 3);
    // The old window may already have been deleted, and then there is nothing left to press.
    if (w) {
        QVERIFY(!w->isVisible());
        QVERIFY(!w->Timer1->isActive());
        // The signal is emitted directly, so it reaches the handler even though the window is
        // hidden.
        emit w->cmdExit->clicked();
        w->Next->trigger();
    }
    QCOMPARE(game.platform.boxes.size(), boxesAtEnd);
    QCOMPARE(game.platform.exitStatuses, QList<int>{0});
}

void TestGame::timeUpSaysGoodbyeThenTestsTheRecord_data()
{
    QTest::addColumn<QByteArray>("storedScore");
    QTest::addColumn<bool>("beaten");
    // Two right answers give a score of 2. That ties a stored 2, which is not beaten, and beats a
    // stored 1, which is then saved as "2\r\n".
    QTest::addRow("record not beaten") << QByteArray("2\r\n") << false;
    QTest::addRow("record beaten") << QByteArray("1\r\n") << true;
}

void TestGame::timeUpSaysGoodbyeThenTestsTheRecord()
{
    QFETCH(QByteArray, storedScore);
    QFETCH(bool, beaten);
    Game game;
    seedRecord(game, storedScore, "Bea\r\n");
    game.show();
    QPointer<TavolaWindow> w = game.w();
    play(w, kRightAnswer);
    play(w, kRightAnswer);
    // After 900 ticks the clock reads zero but the farewell has not come yet. The next tick, given
    // below, brings it.
    tick(game.tavola, 900);
    QCOMPARE(w->lblconto->caption(), QStringLiteral("00:00:00"));
    const qsizetype boxesBefore = game.platform.boxes.size();
    // The last two boxes are still the name prompt and the greeting, so the 900 ticks and the
    // answers showed no box.
    QCOMPARE(shownBoxes(game.platform, boxesBefore - 2), (QStringList{namePrompt(), greeting("Anna")}));

    WhileOpen atFarewell, atRecord;
    game.platform.answer(Platform::vbOK, observe(game, atFarewell));
    if (beaten)
        game.platform.answer(Platform::vbOK, observe(game, atRecord));
    // This one tick, past zero, opens the farewell and, if the record was beaten, then the record
    // message.
    game.tavola.Timer1_Timer();

    QStringList expected{farewell()};
    if (beaten)
        expected << recordMessage();
    QCOMPARE(shownBoxes(game.platform, boxesBefore), expected);
    // While the farewell is open no tick brings a second one and nothing is
    // written yet.
    QCOMPARE(atFarewell.boxesAfterTicks, boxesBefore + 1);
    QCOMPARE(atFarewell.scoreFile, storedScore);
    QCOMPARE(atFarewell.holderFile, QByteArray("Bea\r\n"));
    QVERIFY(atFarewell.exitStatuses.isEmpty());
    if (beaten) {
        // While the record message is open, both files already hold the new record and the program
        // has not ended yet.
        QCOMPARE(atRecord.scoreFile, QByteArray("2\r\n"));
        QCOMPARE(atRecord.holderFile, QByteArray("Anna\r\n"));
        QVERIFY(atRecord.exitStatuses.isEmpty());
    }
    QCOMPARE(fileBytes(game, QStringLiteral("minimo.txt")), beaten ? QByteArray("2\r\n") : storedScore);
    QCOMPARE(game.platform.exitStatuses, QList<int>{0});
    QCOMPARE(game.w(), nullptr);

    const qsizetype boxesAtEnd = game.platform.boxes.size();
    tick(game.tavola, 3);
    if (w)
        QVERIFY(!w->Timer1->isActive());
    QCOMPARE(game.platform.boxes.size(), boxesAtEnd);
    QCOMPARE(game.platform.exitStatuses, QList<int>{0});
}

void TestGame::questionOpenAtTimeUpHoldsTheFarewellBack_data()
{
    QTest::addColumn<bool>("newGame");
    QTest::addColumn<int>("button");
    QTest::addRow("exit answered No") << false << int(Platform::vbNo);
    QTest::addRow("exit answered Yes") << false << int(Platform::vbYes);
    QTest::addRow("new game answered No") << true << int(Platform::vbNo);
    QTest::addRow("new game answered Yes") << true << int(Platform::vbYes);
}

void TestGame::questionOpenAtTimeUpHoldsTheFarewellBack()
{
    QFETCH(bool, newGame);
    QFETCH(int, button);
    Game game;
    game.show();
    TavolaWindow *w = game.w();
    // With the clock at zero, any further tick would bring the farewell. Here the question opens
    // first.
    tick(game.tavola, 900);
    QCOMPARE(w->lblconto->caption(), QStringLiteral("00:00:00"));
    const qsizetype boxesBefore = game.platform.boxes.size();

    WhileOpen atQuestion;
    game.platform.answer(button, observe(game, atQuestion));
    // The name Bruno is scripted only when a new game will start and ask for a name.
    if (newGame && button == Platform::vbYes)
        game.platform.startAs(QStringLiteral("Bruno"));
    if (newGame)
        w->Next->trigger();
    else
        QTest::mouseClick(w->cmdExit, Qt::LeftButton);

    // Ticks that come while the question is open bring no farewell.
    QVERIFY(atQuestion.seen);
    // boxesBefore + 1 means only the question was shown, even though five ticks came while it was
    // open.
    QCOMPARE(atQuestion.boxesAfterTicks, boxesBefore + 1);
    const QString question = newGame ? newGameQuestion() : exitQuestion();

    if (button == Platform::vbNo) {
        QCOMPARE(shownBoxes(game.platform, boxesBefore), QStringList{question});
        QCOMPARE(game.w(), w);
        QVERIFY(game.platform.exitStatuses.isEmpty());
        // Back in the game, the next tick hands over to the farewell.
        game.platform.answer(Platform::vbOK);
        game.tavola.Timer1_Timer();
        QCOMPARE(shownBoxes(game.platform, boxesBefore), (QStringList{question, farewell()}));
        QCOMPARE(game.platform.exitStatuses, QList<int>{0});
    } else if (newGame) {
        // The new game starts only once control is back in the event loop, so the test waits for
        // the new window.
        QTRY_VERIFY(game.w() != nullptr);
        QCOMPARE(shownBoxes(game.platform, boxesBefore),
                 (QStringList{question, namePrompt(), greeting(QStringLiteral("Bruno"))}));
        QCOMPARE(game.w()->lblconto->caption(), QStringLiteral("00:15:00"));
        QVERIFY(game.platform.exitStatuses.isEmpty());
    } else {
        // After Yes to exit, the program ends with status 0 and the held-back farewell never
        // comes.
        QCOMPARE(shownBoxes(game.platform, boxesBefore), QStringList{question});
        QCOMPARE(game.platform.exitStatuses, QList<int>{0});
    }
    QCOMPARE(game.platform.unscripted, 0);
}

void TestGame::newGameAnsweredNoChangesNothing()
{
    Game game;
    seedRecord(game, "1\r\n", "Bea\r\n");
    game.show();
    TavolaWindow *w = game.w();
    play(w, kRightAnswer);
    // After one right answer and one wrong one, a right answer is handed in but not moved past, so
    // a verdict stays on show.
    play(w, kWrongAnswer);
    QTest::keyClicks(w->txtAnswer, kRightAnswer);
    QTest::keyClick(w->txtAnswer, Qt::Key_Return);
    // 75 ticks leave 900 - 75 = 825 seconds.
    tick(game.tavola, 75);
    const auto before = looks(w);
    const qsizetype boxesBefore = game.platform.boxes.size();

    game.platform.answer(Platform::vbNo);
    w->Next->trigger();
    // Posted and pending events are run here. Anything the menu choice queued would then already
    // show in the looks compared below.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    QCOMPARE(shownBoxes(game.platform, boxesBefore), QStringList{newGameQuestion()});
    QCOMPARE(game.w(), w);
    // No focus item is adjusted here, because the menu action is triggered without clicking any
    // control.
    expectSame(differences(before, looks(w)));
    QCOMPARE(game.tavola.secondsLeft, qint16(825));
    QCOMPARE(fileBytes(game, QStringLiteral("minimo.txt")), QByteArray("1\r\n"));
    QCOMPARE(fileBytes(game, QStringLiteral("nminimo.txt")), QByteArray("Bea\r\n"));
    QVERIFY(game.platform.exitStatuses.isEmpty());
}

void TestGame::newGameAnsweredYesStartsAfreshWithTheRecordAsItStands_data()
{
    QTest::addColumn<QByteArray>("storedScore");
    QTest::addColumn<int>("rightAnswers");
    QTest::addColumn<bool>("beaten");
    // Two right answers against a stored 2 tie the record, so it is not saved.
    QTest::addRow("score equal to the record") << QByteArray("2\r\n") << 2 << false;
    QTest::addRow("score 0 against an empty file") << QByteArray() << 0 << false;
    QTest::addRow("record beaten") << QByteArray("1\r\n") << 2 << true;
}

void TestGame::newGameAnsweredYesStartsAfreshWithTheRecordAsItStands()
{
    QFETCH(QByteArray, storedScore);
    QFETCH(int, rightAnswers);
    QFETCH(bool, beaten);
    Game game;
    const QByteArray storedHolder = storedScore.isNull() ? QByteArray() : QByteArray("Bea\r\n");
    seedRecord(game, storedScore, storedHolder);
    game.show(QStringLiteral("Anna"));
    QPointer<TavolaWindow> old = game.w();
    // How a fresh game looks: the new one must look the same, but for its
    // player's name and a record saved in between.
    const auto fresh = looks(old);

    // Leave plenty behind: tallies, a verdict on show, the clock run down.
    for (int i = 0; i < rightAnswers; ++i)
        play(old, kRightAnswer);
    QTest::keyClicks(old->txtAnswer, kWrongAnswer);
    QTest::keyClick(old->txtAnswer, Qt::Key_Return);
    // 125 ticks leave 900 - 125 = 775 seconds, which is 12 minutes 55 seconds, shown as 00:12:55.
    tick(game.tavola, 125);
    QCOMPARE(old->lblScore->caption(), QString::number(rightAnswers));
    // lblScore1 shows the one wrong answer given just above.
    QCOMPARE(old->lblScore1->caption(), QStringLiteral("1"));
    QCOMPARE(old->lblconto->caption(), QStringLiteral("00:12:55"));
    const qsizetype boxesBefore = game.platform.boxes.size();

    WhileOpen atRecord, atPrompt;
    // The replies follow the order of the boxes: Yes to the question, OK to the record message if
    // the record was beaten, Bruno for the name, then OK to the greeting.
    game.platform.answer(Platform::vbYes);
    if (beaten)
        game.platform.answer(Platform::vbOK, observe(game, atRecord));
    game.platform.type(QStringLiteral("Bruno"), observe(game, atPrompt));
    game.platform.answer(Platform::vbOK);
    game.platform.randomValues << 0.5 << 0.5;
    old->Next->trigger();

    // The old window is gone at once; the new game starts once the menu's
    // click is over.
    QStringList ending{newGameQuestion()};
    if (beaten)
        ending << recordMessage();
    // The old window is already gone when trigger returns, before any box of the new game.
    QCOMPARE(game.w(), nullptr);
    QCOMPARE(shownBoxes(game.platform, boxesBefore), ending);
    if (old) {
        QVERIFY(!old->isVisible());
        QVERIFY(!old->Timer1->isActive());
    }
    // QTRY_VERIFY runs the event loop until the new game has made its window.
    QTRY_VERIFY(game.w() != nullptr);
    TavolaWindow *w = game.w();

    const QStringList started{namePrompt(), greeting(QStringLiteral("Bruno"))};
    QCOMPARE(shownBoxes(game.platform, boxesBefore), ending + started);
    QCOMPARE(game.platform.unscripted, 0);
    QVERIFY(game.platform.exitStatuses.isEmpty());
    if (beaten) {
        QCOMPARE(atRecord.scoreFile, QByteArray("2\r\n"));
        QCOMPARE(atRecord.holderFile, QByteArray("Anna\r\n"));
    }
    // The new game's start runs as the first one did: window off screen, clock off.
    QVERIFY(atPrompt.seen);
    QVERIFY(atPrompt.windowThere);
    QVERIFY(!atPrompt.timerActive);
    QVERIFY(!atPrompt.windowVisible);
    QVERIFY(!old || !old->isVisible());

    QCOMPARE(w->lblnome1->caption(), QStringLiteral("Bruno"));
    QCOMPARE(w->lblconto->caption(), QStringLiteral("00:15:00"));
    QCOMPARE(game.tavola.secondsLeft, qint16(900));
    QCOMPARE(game.tavola.rightCount, qint16(0));
    QCOMPARE(game.tavola.wrongCount, qint16(0));
    for (Label *tally : {w->lblScore, w->lblScore1, w->lblScore2})
        QCOMPARE(tally->caption(), QStringLiteral("0"));
    if (beaten) {
        // When the record was beaten, the new game shows the record just saved, with its line end.
        QCOMPARE(w->lblpunti->caption(), QStringLiteral("2\r\n"));
        QCOMPARE(w->lblnome->caption(), QStringLiteral("Anna\r\n"));
    } else {
        QCOMPARE(w->lblpunti->caption(), QString::fromLatin1(storedScore));
        QCOMPARE(w->lblnome->caption(), QString::fromLatin1(storedHolder));
    }
    // The player's name always differs from the fresh game. When the record was beaten, the two
    // record labels differ too.
    QStringList leftOut{QStringLiteral("lblnome1")};
    if (beaten)
        leftOut << QStringLiteral("lblpunti") << QStringLiteral("lblnome");
    expectSame(differences(fresh, looks(w), leftOut));

    // The old game is over for good: its clock hands nothing over.
    tick(game.tavola, 3);
    // 900 - 3 = 897 seconds, shown as 00:14:57. Each tick moved the new clock by exactly one
    // second.
    QCOMPARE(w->lblconto->caption(), QStringLiteral("00:14:57"));
    // Only the ending boxes and the two boxes of the new start were shown; the three ticks added
    // none.
    QCOMPARE(game.platform.boxes.size(), boxesBefore + ending.size() + 2);
}

void TestGame::noOtherEndWhileABoxOfAnEndIsOpen_data()
{
    QTest::addColumn<End>("end");
    QTest::addColumn<bool>("beaten");
    QTest::addColumn<Intruder>("intruder");
    // Three ends times three intruders, each with and without a beaten record, make eighteen rows.
    const std::pair<End, const char *> ends[] = {
        {End::TimeUp, "farewell"}, {End::Exit, "exit question"}, {End::NewGame, "new-game question"}};
    const std::pair<Intruder, const char *> intruders[] = {
        {Intruder::DelayedExitClick, "delayed click of Exit"},
        {Intruder::NewGameChoice, "queued NUOVO GIOCO"},
        {Intruder::TimeUpTick, "time-up tick"}};
    for (const auto &[end, endName] : ends) {
        for (const auto &[intruder, intruderName] : intruders) {
            QTest::addRow("%s open, %s", endName, intruderName) << end << false << intruder;
            QTest::addRow("record message after %s, %s", endName, intruderName)
                << end << true << intruder;
        }
    }
}

void TestGame::noOtherEndWhileABoxOfAnEndIsOpen()
{
    // Alt+X presses Exit 100 ms later, from a timer that a box does not hold
    // back: the click, a menu choice or a tick may come while another end of
    // the game waits for the player. None of them may start a second end.
    QFETCH(End, end);
    QFETCH(bool, beaten);
    QFETCH(Intruder, intruder);
    Game game;
    seedRecord(game, "1\r\n", "Bea\r\n");
    game.show();
    QPointer<TavolaWindow> w = game.w();
    // Two right answers against a stored 1 make the record beaten, so a record message follows the
    // end's first box.
    if (beaten) {
        play(w, kRightAnswer);
        play(w, kRightAnswer);
    }
    // The clock is run to zero so that a tick coming in the middle would try to bring the
    // farewell.
    tick(game.tavola, 900);
    QCOMPARE(w->lblconto->caption(), QStringLiteral("00:00:00"));
    const qsizetype boxesBefore = game.platform.boxes.size();

    qsizetype boxesWhileOpen = -1;
    auto intrude = [&] {
        switch (intruder) {
        case Intruder::DelayedExitClick:
            // animateClick releases the button later, on a timer. Waiting until it is no longer
            // down lets that delayed click land while the box is open.
            w->cmdExit->animateClick();
            QTRY_VERIFY(!w->cmdExit->isDown());
            break;
        case Intruder::NewGameChoice:
            // The trigger is queued and then delivered at once with sendPostedEvents, still inside
            // the open box.
            QMetaObject::invokeMethod(w->Next, &QAction::trigger, Qt::QueuedConnection);
            QCoreApplication::sendPostedEvents();
            break;
        case Intruder::TimeUpTick:
            game.tavola.Timer1_Timer();
            break;
        }
        // The count is taken after the intruder, so anything it opened is included.
        boxesWhileOpen = game.platform.boxes.size();
    };
    // The farewell is answered with OK; the exit and new-game questions are answered with Yes.
    const int firstAnswer = end == End::TimeUp ? Platform::vbOK : Platform::vbYes;
    // The intruder comes in the last box of the end: the record message if the record was beaten,
    // otherwise the first box.
    if (beaten) {
        game.platform.answer(firstAnswer);
        game.platform.answer(Platform::vbOK, intrude);
    } else {
        game.platform.answer(firstAnswer, intrude);
    }
    if (end == End::NewGame)
        game.platform.startAs(QStringLiteral("Bruno"));

    switch (end) {
    case End::TimeUp:
        game.tavola.Timer1_Timer();
        break;
    case End::Exit:
        QTest::mouseClick(w->cmdExit, Qt::LeftButton);
        break;
    case End::NewGame:
        w->Next->trigger();
        break;
    }

    QStringList expected{end == End::TimeUp ? farewell()
                         : end == End::Exit ? exitQuestion()
                                            : newGameQuestion()};
    if (beaten)
        expected << recordMessage();
    // For example, an exit with the record beaten gives boxesBefore + 2: the question and the
    // record message, and nothing from the intruder.
    QCOMPARE(boxesWhileOpen, boxesBefore + expected.size());
    if (end == End::NewGame) {
        // The new game must have a window of its own, not the old one brought back.
        QTRY_VERIFY(game.w() && game.w() != w);
        expected << namePrompt() << greeting(QStringLiteral("Bruno"));
        QVERIFY(game.platform.exitStatuses.isEmpty());
        QCOMPARE(game.w()->lblconto->caption(), QStringLiteral("00:15:00"));
    } else {
        QCOMPARE(game.platform.exitStatuses, QList<int>{0});
    }
    QCOMPARE(shownBoxes(game.platform, boxesBefore), expected);
    // With the record beaten, "2\r\n" is written by the one end that ran; otherwise the stored
    // "1\r\n" stays.
    QCOMPARE(fileBytes(game, QStringLiteral("minimo.txt")), beaten ? QByteArray("2\r\n") : QByteArray("1\r\n"));
    QCOMPARE(game.platform.unscripted, 0);
}

void TestGame::noInputReachesTheBoardWhileABoxIsOpen()
{
    // Keys and clicks that reach the window behind a box, by whatever way,
    // change nothing on the board.
    Game game;
    game.show();
    TavolaWindow *w = game.w();
    QTest::keyClicks(w->txtAnswer, QStringLiteral("7"));
    const auto before = looks(w);

    // Every key and click inside this reply arrives while the exit question is open and must be
    // dropped.
    game.platform.answer(Platform::vbNo, [&] {
        QTest::keyClicks(w->txtAnswer, QStringLiteral("12"));
        QTest::keyClick(w->txtAnswer, Qt::Key_Backspace);
        QTest::keyClick(w->txtAnswer, Qt::Key_Delete);
        QTest::keyClick(w->txtAnswer, Qt::Key_Return);
        QTest::mouseClick(w->cmdNext, Qt::LeftButton);
    });
    QTest::mouseClick(w->cmdExit, Qt::LeftButton);

    // Only the exit question was added: neither Return nor the click on cmdNext opened a box.
    QCOMPARE(shownBoxes(game.platform, game.platform.boxes.size() - 1), QStringList{exitQuestion()});
    // Window items are left out here, because the click on cmdExit moves the focus.
    expectSame(differences(before, looks(w), {QStringLiteral("window")}));
    // The text is still the "7" typed before the box, so the typing, Backspace and Delete did not
    // reach it.
    QCOMPARE(w->txtAnswer->text(), QStringLiteral("7"));
    QCOMPARE(w->lblScore2->caption(), QStringLiteral("0"));
    // Back in the game, the board takes keys again.
    QTest::keyClicks(w->txtAnswer, QStringLiteral("7"));
    // After the box closes, a new "7" joins the old one to make "77".
    QCOMPARE(w->txtAnswer->text(), QStringLiteral("77"));
}

void TestGame::windowIsFreedOnceTheProgramEnds_data()
{
    QTest::addColumn<End>("end");
    QTest::addRow("exit") << End::Exit;
    QTest::addRow("time up") << End::TimeUp;
}

void TestGame::windowIsFreedOnceTheProgramEnds()
{
    QFETCH(End, end);
    Game game;
    game.show();
    QPointer<TavolaWindow> w = game.w();
    if (end == End::Exit) {
        game.platform.answer(Platform::vbYes);
        QTest::mouseClick(w->cmdExit, Qt::LeftButton);
    } else {
        tick(game.tavola, 900);
        // The OK answers the farewell that the one tick after zero brings.
        game.platform.answer(Platform::vbOK);
        tick(game.tavola, 1);
    }
    QCOMPARE(game.platform.exitStatuses, QList<int>{0});

    // The end lets the window go; freeing it is the one thing still done.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w.isNull());
}

void TestGame::clockMovesOnlyWithTheTicksGiven()
{
    // A test ticks the clock itself: a real second passing on a slow or busy
    // machine must not move it.
    Game game;
    game.show();
    QVERIFY(game.w()->Timer1->isActive());
    // qSleep blocks for 1.1 seconds, more than one second, without running events. processEvents
    // then delivers anything that came due, and the clock must still read 00:15:00.
    QTest::qSleep(1100);
    QCoreApplication::processEvents();
    QCOMPARE(game.w()->lblconto->caption(), QStringLiteral("00:15:00"));
    // One call of Timer1_Timer, by contrast, takes one second off the clock.
    tick(game.tavola, 1);
    QCOMPARE(game.w()->lblconto->caption(), QStringLiteral("00:14:59"));
}

MINIMO_TEST_MAIN(TestGame)
#include "tst_game.moc"
