// The game window: its controls as they are built, their stacking, the
// keyboard (tab order, Enter, Esc, access keys), the one Activate of each
// showing and the fresh window of a new game.

#include "testmain.h"

#include "board/answerbox.h"
#include "board/label.h"
#include "board/picturebutton.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <memory>

namespace {

const QString kDesignCaption = QStringLiteral("Gioca con il minimo comune multiplo");
const QString kShownCaption = QStringLiteral("Giocare con il minimo comune multiplo");
const QString kExitPrompt = QStringLiteral("Vuoi veramente lasciarmi  ?");
const QString kExitTitle = QStringLiteral("Uscire dal programma");
const QString kNewGamePrompt = QStringLiteral("INIZIAMO UNA NUOVA GARA  ?");
const int kYesNoQuestion = Platform::vbYesNo | Platform::vbQuestion | Platform::vbDefaultButton2;

// With the generator at 0.5 twice the first question is 11 and 7.
const QString kRightAnswer = QStringLiteral("77");

enum class Kind { TextBox, Button, Label, Image };

// One control as the window builds it. Places and sizes are in twips;
// colours are "#RRGGBB", "system" for the system's colour, or null where
// none is given (no text shown, or a transparent label).
struct Design {
    const char *name;
    Kind kind;
    int left, top, width, height;
    const char *text;
    const char *textColour;
    const char *back;
    const char *family; // null: the standard font
    double points;
    bool bold, italic;
    Qt::Alignment align;
    bool framed, autoSize, visible, enabled;
    const char *tooltip;
};

constexpr Qt::Alignment L = Qt::AlignLeft, C = Qt::AlignHCenter, R = Qt::AlignRight;
constexpr bool yes = true, no = false;

// clang-format off
const Design kControls[] = {
    // name, kind, left, top, width, height, text, text colour, background, font, points,
    // bold, italic, alignment, framed, auto-size, visible, enabled, tooltip
    {"Text1",     Kind::TextBox, 2520,  360, 1215, 1005, "", "#FF0000", "#00FFFF", "Arial", 48, no, no, C, no, no, yes, yes, ""},
    {"Text2",     Kind::TextBox, 5160,  360, 1215,  975, "", "#FF0000", "#00FFFF", "Arial", 48, no, no, C, no, no, yes, yes, ""},
    {"txtAnswer", Kind::TextBox, 8640,  360, 2775, 1200, "", "system", "#00FFFF", "Arial", 48, yes, no, C, no, no, yes, yes,
     "Inserisci il minimo  comune multiplo  e premi il tasto  Invio"},
    {"Text4",     Kind::TextBox, 4200, 2640, 2175,  615, "Text1", "system", "system", nullptr, 0, no, no, L, no, no, no, yes, ""},

    {"cmdNext",  Kind::Button,  480, 6600, 1455, 855, "&Nuovo calcolo", nullptr, "#00FFFF", "MS Sans Serif", 8.25, yes, no, C, no, no, yes, no, "Go"},
    {"cmdExit",  Kind::Button, 8400, 6600, 1455, 855, "E&xit", nullptr, "#C000C0", "MS Sans Serif", 8.25, yes, no, C, no, no, yes, yes,
     "Ti prego resta ancora, forse riuscirai a battere il record "},
    {"Command1", Kind::Button,  840, 6840,  855, 615, "Command1", nullptr, "system", nullptr, 0, no, no, C, no, no, yes, yes, ""},

    {"Label11",    Kind::Label,    0,  240,  2175,  375, "Tempo restante", "#FFFF00", nullptr, "MS Sans Serif", 13.5, no, no, L, no, no, yes, yes, ""},
    {"lblconto",   Kind::Label,  120, 1560,  1935,  615, "00.00.00", "#FFFF00", nullptr, "Arial Black", 18, yes, no, L, yes, no, yes, yes, ""},
    {"Label2",     Kind::Label, 2160, 1680,  2415, 1215, "Primo numero", "#FF00FF", nullptr, "MS Serif", 18, no, no, L, no, no, yes, yes, ""},
    {"Label5",     Kind::Label, 4560, 1680,  2775,  375, "Secondo numero", "#FF00FF", nullptr, "MS Serif", 18, no, no, L, no, no, yes, yes, ""},
    {"Label4",     Kind::Label, 6720, -240,   615, 1455, "=", "#FF0000", nullptr, "Arial", 72, yes, no, C, no, no, yes, yes, ""},
    {"Label7",     Kind::Label, 7560,    0,  3945,  405, "minimo comune multiplo", "#FF00FF", nullptr, "Arial", 18, no, no, R, no, yes, yes, yes, ""},
    {"lblTime",    Kind::Label, 8400, 1800,    90,  300, "", nullptr, nullptr, "MS Sans Serif", 12, yes, no, L, no, yes, yes, yes,
     "Clicca sotto di me per attivare il Timer"},
    {"lblMessage", Kind::Label,  240, 2520, 10095,  615, "", "#FF0000", nullptr, "MS Sans Serif", 24, yes, yes, C, no, no, yes, yes, ""},
    {"Label6",     Kind::Label,  240, 3360,  2565,  495, "Risposte esatte", "#00FF00", nullptr, "MS Sans Serif", 18, no, no, C, yes, yes, yes, yes, ""},
    {"lblScore",   Kind::Label, 1080, 3960,   555,  885, "0", "#80FF80", nullptr, "Times New Roman", 36, yes, no, C, yes, yes, yes, yes,
     "Questo è il tuo punteggio. Forza con il  record"},
    {"Label1",     Kind::Label, 4080, 3360,  2520,  495, "Risposte errate", "#FF0000", nullptr, "MS Sans Serif", 18, no, no, L, yes, yes, yes, yes, ""},
    {"lblScore1",  Kind::Label, 5160, 4080,   540,  885, "0", "#FF0000", nullptr, "Times New Roman", 36, yes, no, C, yes, yes, yes, yes, ""},
    {"Label3",     Kind::Label, 7680, 3360,  2340,  495, "Risposte totali", "#00FFFF", nullptr, "MS Sans Serif", 18, no, no, L, yes, yes, yes, yes, ""},
    {"lblScore2",  Kind::Label, 8760, 4080,   555,  885, "0", "#00FFFF", nullptr, "Times New Roman", 36, yes, no, C, yes, yes, yes, yes, ""},
    {"Label14",    Kind::Label,  480, 5520,  1425,  420, "Sfidante", "#008000", nullptr, "MS Sans Serif", 13.5, no, no, C, yes, yes, yes, yes, ""},
    {"lblnome1",   Kind::Label,  480, 6120,   165,  420, "", "#008000", nullptr, "MS Sans Serif", 13.5, yes, no, L, yes, yes, yes, yes, ""},
    {"Label12",    Kind::Label,  120, 7560,  2295,  375, "Il record  è di ", "#C000C0", nullptr, "MS Sans Serif", 18, no, no, L, no, no, yes, yes, ""},
    {"lblnome",    Kind::Label, 2400, 7560,   990,  435, "nome", "#0000FF", nullptr, "MS Sans Serif", 18, yes, no, L, no, yes, yes, yes, ""},
    {"Label13",    Kind::Label, 7680, 7560,  1455,  435, "con punti", "#C000C0", nullptr, "MS Sans Serif", 18, no, no, L, no, yes, yes, yes, ""},
    {"lblpunti",   Kind::Label, 9240, 7560,   270,  555, "0", "#C000C0", nullptr, "MS Sans Serif", 24, no, no, L, no, yes, yes, yes, ""},
    {"lblNum1",    Kind::Label, 1080, 2040,   345, 1185, "", nullptr, "#00FFFF", "Arial", 48, yes, no, C, yes, yes, no, yes, ""},
    {"lblNum2",    Kind::Label, 1560, 2040,   345, 1185, "", nullptr, "#00FFFF", "Arial", 48, yes, no, C, yes, yes, no, yes, ""},

    {"Image1", Kind::Image, 720, 840,   480,  480, "", nullptr, nullptr, nullptr, 0, no, no, L, no, no, yes, yes,
     "Clicca sotto di me per impostare il Timer"},
    {"Image2", Kind::Image,   0,   0, 11505, 8280, "", nullptr, nullptr, nullptr, 0, no, no, L, no, no, yes, yes, ""},
};
// clang-format on

// What the start of a game and its first question write over the design.
// cmdNext is not among them: the deal leaves it disabled, as it was built.
const QStringList kChangedByStartAndDeal = {
    QStringLiteral("lblnome1"), QStringLiteral("lblconto"), QStringLiteral("lblpunti"),
    QStringLiteral("lblnome"),  QStringLiteral("Text1"),    QStringLiteral("Text2"),
    QStringLiteral("Text4"),
};

QRect twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

QColor designColour(const char *colour, QPalette::ColorRole role)
{
    if (qstrcmp(colour, "system") == 0)
        return QApplication::palette().color(role);
    return QColor(QLatin1String(colour));
}

// Checks every design value of one control as the window comes on the
// screen (its pictures and the text boxes' fonts go on then); the failure
// names the control.
void checkDesign(TavolaWindow *w, const Design &d)
{
    w->show();
    QWidget *c = w->findChild<QWidget *>(QLatin1String(d.name));
    QVERIFY2(c, d.name);
    QCOMPARE(c->parentWidget(), w->centralWidget());
    QCOMPARE(c->geometry(), twips(d.left, d.top, d.width, d.height));
    QCOMPARE(!c->isHidden(), d.visible);
    QCOMPARE(c->isEnabled(), d.enabled);
    QCOMPARE(c->toolTip(), QString::fromUtf8(d.tooltip));

    if (d.family) {
        QCOMPARE(c->font().family(), QLatin1String(d.family));
        QCOMPARE(c->font().pixelSize(), qRound(d.points * 96.0 / 72.0));
        QCOMPARE(c->font().weight(), d.bold ? QFont::Bold : QFont::Normal);
        QCOMPARE(c->font().italic(), d.italic);
    } else if (d.kind != Kind::Image) {
        QCOMPARE(c->font(), QApplication::font(c));
    }

    const QString text = QString::fromUtf8(d.text);
    switch (d.kind) {
    case Kind::TextBox: {
        auto *box = qobject_cast<QLineEdit *>(c);
        QVERIFY(box);
        QCOMPARE(box->text(), text);
        QCOMPARE(box->palette().color(QPalette::Text), designColour(d.textColour, QPalette::Text));
        QCOMPARE(box->palette().color(QPalette::Base), designColour(d.back, QPalette::Base));
        QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, d.align);
        QVERIFY(box->hasFrame());
        QVERIFY(!box->isReadOnly());
        // Only the answer box has a limit; the others take what Qt allows.
        QCOMPARE(box->maxLength(), c == w->txtAnswer ? 4 : 32767);
        break;
    }
    case Kind::Button: {
        auto *button = qobject_cast<QPushButton *>(c);
        QVERIFY(button);
        QCOMPARE(button->text(), text);
        QCOMPARE(button->palette().color(QPalette::Button), designColour(d.back, QPalette::Button));
        if (auto *picture = dynamic_cast<PictureButton *>(button))
            QVERIFY(!picture->currentPicture().isNull());
        else
            QCOMPARE(c, w->Command1);
        break;
    }
    case Kind::Label: {
        auto *label = dynamic_cast<Label *>(c);
        QVERIFY(label);
        QCOMPARE(label->caption(), text);
        if (d.textColour)
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(QLatin1String(d.textColour)));
        // A transparent label lets the backdrop show around its text.
        QCOMPARE(label->autoFillBackground(), d.back != nullptr);
        if (d.back)
            QCOMPARE(label->palette().color(QPalette::Window), QColor(QLatin1String(d.back)));
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, d.align);
        QCOMPARE(label->frameShape() == QFrame::Box, d.framed);
        QCOMPARE(label->autoSize(), d.autoSize);
        break;
    }
    case Kind::Image: {
        auto *image = qobject_cast<QLabel *>(c);
        QVERIFY(image);
        QVERIFY(!dynamic_cast<Label *>(c));
        // Image1 at its own size, Image2 stretched over its whole area.
        QCOMPARE(image->pixmap().size(), c->size());
        break;
    }
    }
}

void addDesignRows(const QStringList &leaveOut = {})
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(kControls)); ++i)
        if (!leaveOut.contains(QLatin1String(kControls[i].name)))
            QTest::addRow("%s", kControls[i].name) << i;
}

// The window of a shown game, active so that access keys and focus work as
// for a player.
bool showGame(Game &game)
{
    game.show();
    if (!game.w())
        return false;
    game.w()->activateWindow();
    return QTest::qWaitForWindowActive(game.w());
}

// The first question answered right: cmdNext is enabled and has the focus.
void giveVerdict(Game &game)
{
    TavolaWindow *w = game.w();
    QTest::keyClicks(w->txtAnswer, kRightAnswer);
    QTest::keyClick(w->txtAnswer, Qt::Key_Return);
}

// Enter with the modifiers a child's fingers may hold down with it, as the
// X server delivers them: every one types a carriage return, and so does
// Ctrl+M. One row for each of them with the focus on each control given
// (its name, and how the row names it).
void addModifiedEnterRows(const QList<std::pair<QString, QString>> &focuses)
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, alt = Qt::AltModifier,
                                meta = Qt::MetaModifier, shift = Qt::ShiftModifier,
                                keypad = Qt::KeypadModifier;
    const struct {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {"Ctrl+Enter", Qt::Key_Return, ctrl},
        {"Alt+Enter", Qt::Key_Return, alt},
        {"Meta+Enter", Qt::Key_Return, meta},
        {"Shift+Enter", Qt::Key_Return, shift},
        {"Ctrl+Shift+Enter", Qt::Key_Return, ctrl | shift},
        {"Ctrl+Alt+Enter", Qt::Key_Return, ctrl | alt},
        {"keypad Enter with Ctrl", Qt::Key_Enter, ctrl | keypad},
        {"keypad Enter with Alt", Qt::Key_Enter, alt | keypad},
        {"keypad Enter with Meta", Qt::Key_Enter, meta | keypad},
        {"Ctrl+M", Qt::Key_M, ctrl},
    };
    for (const auto &[focus, where] : focuses)
        for (const auto &k : keys)
            QTest::addRow("%s %s", k.name, qPrintable(where)) << focus << k.key << k.modifiers;
}

void pressModifiedEnter(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::sendKeyEvent(QTest::Click, target, key, QStringLiteral("\r"), modifiers);
}

// What a player can see of the question and what the game asked the world.
QStringList board(Game &game)
{
    TavolaWindow *w = game.w();
    QWidget *focus = w->focusWidget();
    return {
        QStringLiteral("Text1=") + w->Text1->text(),
        QStringLiteral("Text2=") + w->Text2->text(),
        QStringLiteral("txtAnswer=") + w->txtAnswer->text(),
        QStringLiteral("lblMessage=") + w->lblMessage->caption(),
        QStringLiteral("lblScore=") + w->lblScore->caption(),
        QStringLiteral("lblScore1=") + w->lblScore1->caption(),
        QStringLiteral("lblScore2=") + w->lblScore2->caption(),
        QStringLiteral("cmdNext enabled=") + QString::number(w->cmdNext->isEnabled()),
        QStringLiteral("focus=") + (focus ? focus->objectName() : QStringLiteral("none")),
        QStringLiteral("boxes=") + QString::number(game.platform.boxes.size()),
        QStringLiteral("reseeds=") + QString::number(game.platform.reseeds),
        QStringLiteral("visible=") + QString::number(w->isVisible()),
    };
}

bool isExitQuestion(const ScriptedPlatform::Box &box)
{
    return box.kind == u"msg" && box.prompt == kExitPrompt && box.style == kYesNoQuestion
        && box.title == kExitTitle;
}

QImage picture(const char *name)
{
    return QIcon(QStringLiteral(":/assets/") + QLatin1String(name)).pixmap(32, 32).toImage();
}

// Stands in for the platform, and looks at the window at the moment the
// deal reseeds the generator: the first thing the deal asks of the world.
class WatchingPlatform : public ScriptedPlatform
{
public:
    std::function<void()> onReseed;
    void Randomize() override
    {
        ScriptedPlatform::Randomize();
        if (onReseed)
            onReseed();
    }
};

// Notes every paint of the client area and of each control on it.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *area)
    {
        area->installEventFilter(this);
        for (QWidget *control : area->findChildren<QWidget *>())
            control->installEventFilter(this);
    }

    QStringList painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted << watched->objectName();
        return false;
    }
};

// Notes the key of the palette each button face is drawn with: the style
// keeps its drawings of button faces under that key.
class FaceKeys : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_PushButtonBevel)
            keys << option->palette.cacheKey();
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    mutable QList<qint64> keys;
};

// Paints at once all that waits to be painted in the window: a repaint of
// one of its widgets brings the whole window's backing store up to date.
void paintWhatWaits(TavolaWindow &w)
{
    QCoreApplication::sendPostedEvents();
    w.menuBar()->repaint();
}

} // namespace

class TavolaWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    // Design values.
    void everyControlHasItsDesignValues_data() { addDesignRows(); }
    void everyControlHasItsDesignValues();
    void windowHasItsDesignSettings();
    void timerTicksEverySecondFromTheStart();
    void menuBarHasFourPlainEntriesEndingWithNewGame();
    void creditEntriesDoNothing();
    void clicksOnLabelsAndPicturesDoNothing();
    void pointersFollowTheControls();
    void cmdNextShowsThePictureOfItsState();

    // Stacking.
    void backdropLiesUnderEveryControl();
    void textBoxesAndButtonsLieAboveEveryLabel();
    void cmdNextHidesCommand1();
    void backColourChangeRepaintsNoControl();

    // Keyboard.
    void tabGoesRoundInTabIndexOrder_data();
    void tabGoesRoundInTabIndexOrder();
    void enterInAnswerBoxGivesVerdictWhileQuestionOpen_data();
    void enterInAnswerBoxGivesVerdictWhileQuestionOpen();
    void enterInNumberBoxStaysThereWhileQuestionOpen_data();
    void enterInNumberBoxStaysThereWhileQuestionOpen();
    void enterAfterVerdictDealsNextQuestion_data();
    void enterAfterVerdictDealsNextQuestion();
    void enterWithModifiersGivesVerdictWhileQuestionOpen_data();
    void enterWithModifiersGivesVerdictWhileQuestionOpen();
    void enterWithModifiersAfterVerdictDealsNextQuestion_data();
    void enterWithModifiersAfterVerdictDealsNextQuestion();
    void enterOnCommand1PressesOnlyCommand1_data();
    void enterOnCommand1PressesOnlyCommand1();
    void enterOnExitButtonAsksToLeave_data();
    void enterOnExitButtonAsksToLeave();
    void escChangesNothing_data();
    void escChangesNothing();
    void altXAsksToLeaveAtAnyTime_data();
    void altXAsksToLeaveAtAnyTime();
    void altNDoesNothingWhileQuestionOpen();
    void altNDealsAfterVerdict();

    // Showing the window.
    void loadResizeActivateComeInThisOrder();
    void activateComesOncePerShowing_data();
    void activateComesOncePerShowing();

    // Labels.
    void captionReadsBackExactly_data();
    void captionReadsBackExactly();
    void ampersandMarksAccessKeyInLabel();
    void doubleAmpersandShowsOneInLabel();
    void autoSizeLabelMeasuresTextWithoutAccessMark();
    void playerNameWithAmpersandKeepsIt();

    // A new game.
    void newGameBringsBackDesignValues_data() { addDesignRows(kChangedByStartAndDeal); }
    void newGameBringsBackDesignValues();
    void newGameWindowStartsAfresh();
    void newWindowDrawsButtonFacesLikeTheFirst();

private:
    // A new game confirmed on this game's window; the new window once shown.
    TavolaWindow *startNewGame(Game &game, const QString &name);
    void expectFreshQuestion(Game &game, int reseeds);
};

void TavolaWindowTest::init()
{
    // No window of an earlier test may linger and take the focus.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY2(!top->isVisible(), qPrintable(top->objectName()));
}

// ---- Design values --------------------------------------------------------

void TavolaWindowTest::everyControlHasItsDesignValues()
{
    QFETCH(int, row);
    TavolaWindow w(nullptr);
    checkDesign(&w, kControls[row]);
}

void TavolaWindowTest::windowHasItsDesignSettings()
{
    TavolaWindow w(nullptr);
    QCOMPARE(w.objectName(), QStringLiteral("Tavola"));
    QCOMPARE(w.windowTitle(), kDesignCaption);
    QCOMPARE(w.centralWidget()->size(), QSize(766, 551));
    QCOMPARE(w.backColor(), QColor(0x00, 0x00, 0x00));
    // No border, no title bar, and nothing the player can resize or maximize.
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QCOMPARE(w.centralWidget()->minimumSize(), w.centralWidget()->maximumSize());

    // The 32 controls: 31 widgets on the client area and the timer.
    QStringList names;
    for (QObject *child : w.centralWidget()->children())
        if (child->isWidgetType())
            names << child->objectName();
    QStringList expected;
    for (const Design &d : kControls)
        expected << QLatin1String(d.name);
    names.sort();
    expected.sort();
    QCOMPARE(names, expected);
    QVERIFY(w.findChild<QTimer *>(QStringLiteral("Timer1")));

    // The client area begins below the menu bar, which runs along the top.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.windowIcon().isNull());
    QCOMPARE(w.menuBar()->geometry().top(), 0);
    QCOMPARE(w.centralWidget()->geometry().top(), w.menuBar()->geometry().bottom() + 1);
    QCOMPARE(w.centralWidget()->geometry().left(), 0);
    QCOMPARE(w.size(), QSize(766, 551 + w.menuBar()->height()));
    // The client area opens at its design place (1830, 2025 twips) or centred.
    const QPoint clientCorner = w.centralWidget()->mapToGlobal(QPoint(0, 0));
    const QRect screen = w.screen()->geometry();
    QVERIFY2(clientCorner == QPoint(1830 / 15, 2025 / 15)
                 || w.frameGeometry().center() == screen.center(),
             qPrintable(QStringLiteral("%1,%2").arg(clientCorner.x()).arg(clientCorner.y())));
    QCOMPARE(w.windowStateCode(), 0);
}

void TavolaWindowTest::timerTicksEverySecondFromTheStart()
{
    TavolaWindow w(nullptr);
    QTimer *timer = w.findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(timer);
    QCOMPARE(timer, w.Timer1);
    QCOMPARE(timer->interval(), 1000);
    QVERIFY(timer->isActive());
    QVERIFY(!timer->isSingleShot());
}

void TavolaWindowTest::menuBarHasFourPlainEntriesEndingWithNewGame()
{
    TavolaWindow w(nullptr);
    const QList<QAction *> entries = w.menuBar()->actions();
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries.at(0)->menu(), w.INFOMAZIONI);
    QCOMPARE(entries.at(1)->menu(), w.copyr);
    QVERIFY(!entries.at(2)->menu());
    QCOMPARE(entries.at(3), w.Next);
    QCOMPARE(w.Next->text(), QStringLiteral("NUOVO GIOCO"));
    QVERIFY(!w.Next->menu());
    QCOMPARE(w.INFOMAZIONI->actions(), QList<QAction *>{w.Ciao});
    QCOMPARE(w.copyr->actions(), QList<QAction *>{w.copy});

    // No access letters, no shortcut keys, no check marks anywhere.
    QList<QAction *> all = entries;
    all << w.Ciao << w.copy;
    for (QAction *action : all) {
        QVERIFY2(!action->text().contains(u'&'), qPrintable(action->text()));
        QVERIFY2(!action->text().isEmpty(), qPrintable(action->objectName()));
        QVERIFY(action->shortcut().isEmpty());
        QVERIFY(!action->isCheckable());
        QVERIFY(action->isEnabled());
        QVERIFY(action->isVisible());
    }
}

void TavolaWindowTest::creditEntriesDoNothing()
{
    Game game;
    QVERIFY(showGame(game));
    TavolaWindow *w = game.w();
    const QStringList before = board(game);
    for (QAction *credit : {w->INFOMAZIONI->menuAction(), w->Ciao, w->copyr->menuAction(), w->copy,
                            w->menuBar()->actions().at(2)}) {
        credit->trigger();
        QCoreApplication::processEvents();
    }
    QCOMPARE(game.w(), w);
    QCOMPARE(board(game), before);
}

void TavolaWindowTest::clicksOnLabelsAndPicturesDoNothing()
{
    Game game;
    QVERIFY(showGame(game));
    TavolaWindow *w = game.w();
    const QStringList before = board(game);
    for (QWidget *c : {static_cast<QWidget *>(w->Image1), static_cast<QWidget *>(w->lblTime),
                       static_cast<QWidget *>(w->Image2), static_cast<QWidget *>(w->lblMessage),
                       static_cast<QWidget *>(w->lblScore), static_cast<QWidget *>(w->Label4)}) {
        QTest::mouseClick(c, Qt::LeftButton);
        QTest::mouseDClick(c, Qt::LeftButton);
    }
    QCOMPARE(board(game), before);
}

void TavolaWindowTest::pointersFollowTheControls()
{
    TavolaWindow w(nullptr);
    w.show(); // the game's own pointer is a picture too
    // The game's own pointer over the window, its labels and images.
    const QCursor custom = w.cursor();
    QCOMPARE(custom.shape(), Qt::BitmapCursor);
    QCOMPARE(custom.hotSpot(), QPoint(5, 0));
    for (QWidget *c : {static_cast<QWidget *>(w.Label2), static_cast<QWidget *>(w.lblScore),
                       static_cast<QWidget *>(w.Image1), static_cast<QWidget *>(w.Image2)}) {
        QCOMPARE(c->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(c->cursor().hotSpot(), QPoint(5, 0));
    }
    // The icon pointer over the verdict line and cmdNext.
    for (QWidget *c : {static_cast<QWidget *>(w.lblMessage), static_cast<QWidget *>(w.cmdNext)}) {
        QCOMPARE(c->cursor().shape(), Qt::BitmapCursor);
        QVERIFY(c->cursor().hotSpot() != QPoint(5, 0));
    }
    QCOMPARE(w.lblMessage->cursor().hotSpot(), w.cmdNext->cursor().hotSpot());
    // The usual pointers of text boxes and of the other buttons.
    QCOMPARE(w.Text1->cursor().shape(), Qt::IBeamCursor);
    QCOMPARE(w.txtAnswer->cursor().shape(), Qt::IBeamCursor);
    QCOMPARE(w.cmdExit->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(w.Command1->cursor().shape(), Qt::ArrowCursor);
}

void TavolaWindowTest::cmdNextShowsThePictureOfItsState()
{
    TavolaWindow w(nullptr);
    w.show();
    QCOMPARE(w.cmdNext->currentPicture().toImage(), picture("next_disabled.ico"));
    w.cmdNext->setEnabled(true);
    QCOMPARE(w.cmdNext->currentPicture().toImage(), picture("next.ico"));
    w.cmdNext->setDown(true);
    QCOMPARE(w.cmdNext->currentPicture().toImage(), picture("next_pressed.ico"));
    QCOMPARE(w.cmdExit->currentPicture().toImage(), picture("exit.ico"));
    QCOMPARE(w.Image1->pixmap().toImage(), picture("small.ico"));
    // Four pictures, none missing, no two alike.
    const QList<QImage> distinct{picture("next.ico"), picture("next_disabled.ico"),
                                 picture("next_pressed.ico"), picture("exit.ico")};
    for (qsizetype i = 0; i < distinct.size(); ++i) {
        QVERIFY(!distinct.at(i).isNull());
        for (qsizetype j = i + 1; j < distinct.size(); ++j)
            QVERIFY(distinct.at(i) != distinct.at(j));
    }
}

// ---- Stacking -------------------------------------------------------------

// Siblings are stacked in the order of the client area's children: a later
// one lies above an earlier one.
static QList<QWidget *> stackFromBottom(TavolaWindow &w)
{
    QList<QWidget *> stack;
    for (QObject *child : w.centralWidget()->children())
        if (child->isWidgetType())
            stack << static_cast<QWidget *>(child);
    return stack;
}

void TavolaWindowTest::backdropLiesUnderEveryControl()
{
    TavolaWindow w(nullptr);
    const QList<QWidget *> stack = stackFromBottom(w);
    QCOMPARE(stack.first(), w.Image2);
    // It covers the client area and one pixel beyond on the right and below.
    QVERIFY(w.Image2->geometry().contains(QRect(QPoint(0, 0), QSize(767, 552))));
}

void TavolaWindowTest::textBoxesAndButtonsLieAboveEveryLabel()
{
    TavolaWindow w(nullptr);
    const QList<QWidget *> stack = stackFromBottom(w);
    qsizetype highestLabel = -1;
    qsizetype lowestControl = stack.size();
    for (qsizetype i = 0; i < stack.size(); ++i) {
        if (qobject_cast<QLabel *>(stack.at(i)))
            highestLabel = qMax(highestLabel, i);
        else
            lowestControl = qMin(lowestControl, i);
    }
    QVERIFY2(highestLabel < lowestControl, qPrintable(stack.at(lowestControl)->objectName()));

    // Where the bottom of Label7 reaches into the answer box, the box is on top.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect overlap = w.Label7->geometry() & w.txtAnswer->geometry();
    QVERIFY(!overlap.isEmpty());
    QCOMPARE(w.centralWidget()->childAt(overlap.center()), w.txtAnswer);
}

void TavolaWindowTest::cmdNextHidesCommand1()
{
    TavolaWindow w(nullptr);
    const QList<QWidget *> stack = stackFromBottom(w);
    QVERIFY(stack.indexOf(w.Command1) < stack.indexOf(w.cmdNext));
    QVERIFY(w.cmdNext->geometry().contains(w.Command1->geometry()));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (const QPoint corner : {w.Command1->geometry().topLeft(), w.Command1->geometry().center(),
                                w.Command1->geometry().bottomRight()})
        QCOMPARE(w.centralWidget()->childAt(corner), w.cmdNext);
}

void TavolaWindowTest::backColourChangeRepaintsNoControl()
{
    // The colour lies under the backdrop and never shows: setting it, as
    // every question does, must not draw the window again.
    TavolaWindow w(nullptr);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    paintWhatWaits(w);
    PaintWatch watch(w.centralWidget());

    w.setBackColor(QColor(220, 140, 255));
    paintWhatWaits(w);

    QCOMPARE(watch.painted, QStringList());
    QCOMPARE(w.backColor(), QColor(220, 140, 255));
    // The watch does see a control that changes.
    w.lblMessage->setCaption(QStringLiteral("Bravo!"));
    paintWhatWaits(w);
    QVERIFY(watch.painted.contains(QStringLiteral("lblMessage")));
}

// ---- Keyboard -------------------------------------------------------------

void TavolaWindowTest::tabGoesRoundInTabIndexOrder_data()
{
    QTest::addColumn<bool>("afterVerdict");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QStringList>("round");
    // cmdNext takes the focus only while it is enabled.
    QTest::addRow("question open, Tab")
        << false << false
        << QStringList{"txtAnswer", "Command1", "Text1", "Text2", "cmdExit", "txtAnswer"};
    QTest::addRow("question open, Shift+Tab")
        << false << true
        << QStringList{"txtAnswer", "cmdExit", "Text2", "Text1", "Command1", "txtAnswer"};
    QTest::addRow("after verdict, Tab")
        << true << false
        << QStringList{"cmdNext", "txtAnswer", "Command1", "Text1", "Text2", "cmdExit", "cmdNext"};
    QTest::addRow("after verdict, Shift+Tab")
        << true << true
        << QStringList{"cmdNext", "cmdExit", "Text2", "Text1", "Command1", "txtAnswer", "cmdNext"};
}

void TavolaWindowTest::tabGoesRoundInTabIndexOrder()
{
    QFETCH(bool, afterVerdict);
    QFETCH(bool, backwards);
    QFETCH(QStringList, round);

    Game game;
    QVERIFY(showGame(game));
    TavolaWindow *w = game.w();
    if (afterVerdict)
        giveVerdict(game);

    QStringList visited{w->focusWidget()->objectName()};
    for (qsizetype i = 1; i < round.size(); ++i) {
        if (backwards)
            QTest::keyClick(w->focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
        visited << w->focusWidget()->objectName();
    }
    QCOMPARE(visited, round);
    QCOMPARE(QApplication::focusWidget(), w->focusWidget());
}

void TavolaWindowTest::enterInAnswerBoxGivesVerdictWhileQuestionOpen_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addRow("Return") << Qt::Key_Return;
    QTest::addRow("keypad Enter") << Qt::Key_Enter;
}

void TavolaWindowTest::enterInAnswerBoxGivesVerdictWhileQuestionOpen()
{
    QFETCH(Qt::Key, key);
    Game game;
    QVERIFY(showGame(game));
    TavolaWindow *w = game.w();
    QCOMPARE(w->focusWidget(), w->txtAnswer);
    QVERIFY(!w->cmdNext->isEnabled());

    QTest::keyClicks(w->txtAnswer, QStringLiteral("5"));
    QTest::keyClick(w->txtAnswer, key);
    QVERIFY(!w->lblMessage->caption().isEmpty());
    QCOMPARE(w->lblScore2->caption(), QStringLiteral("1"));
    QVERIFY(w->cmdNext->isEnabled());
    QCOMPARE(w->focusWidget(), w->cmdNext);
    QCOMPARE(game.platform.reseeds, 1); // no new question with the verdict
}

void TavolaWindowTest::enterInNumberBoxStaysThereWhileQuestionOpen_data()
{
    QTest::addColumn<QString>("box");
    QTest::addRow("first number") << QStringLiteral("Text1");
    QTest::addRow("second number") << QStringLiteral("Text2");
}

void TavolaWindowTest::enterInNumberBoxStaysThereWhileQuestionOpen()
{
    QFETCH(QString, box);
    Game game;
    QVERIFY(showGame(game));
    TavolaWindow *w = game.w();
    auto *edit = w->findChild<QLineEdit *>(box);
    edit->setFocus();
    QSignalSpy entered(edit, &QLineEdit::returnPressed);
    const QStringList before = board(game);

    // cmdNext is disabled: the box itself gets the Enter, and nothing else happens.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(entered.size(), 1);
    QCOMPARE(board(game), before);
}

void TavolaWindowTest::enterAfterVerdictDealsNextQuestion_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Qt::Key>("key");
    QTest::addRow("on cmdNext") << QStringLiteral("cmdNext") << QString() << Qt::Key_Return;
    QTest::addRow("back in answer box") << QStringLiteral("txtAnswer") << QString() << Qt::Key_Return;
    QTest::addRow("answer box with new text")
        << QStringLiteral("txtAnswer") << QStringLiteral("9") << Qt::Key_Return;
    QTest::addRow("answer box, keypad Enter") << QStringLiteral("txtAnswer") << QString() << Qt::Key_Enter;
    QTest::addRow("in first number") << QStringLiteral("Text1") << QStringLiteral("3") << Qt::Key_Return;
    QTest::addRow("in second number") << QStringLiteral("Text2") << QString() << Qt::Key_Return;
}

void TavolaWindowTest::enterAfterVerdictDealsNextQuestion()
{
    QFETCH(QString, focus);
    QFETCH(QString, typed);
    QFETCH(Qt::Key, key);
    Game game;
    QVERIFY(showGame(game));
    TavolaWindow *w = game.w();
    giveVerdict(game);
    QCOMPARE(w->lblScore->caption(), QStringLiteral("1"));

    QWidget *target = w->findChild<QWidget *>(focus);
    target->setFocus();
    QCOMPARE(w->focusWidget(), target);
    if (!typed.isEmpty())
        QTest::keyClicks(target, typed);
    auto *edit = qobject_cast<QLineEdit *>(target);
    std::unique_ptr<QSignalSpy> entered;
    if (edit)
        entered = std::make_unique<QSignalSpy>(edit, &QLineEdit::returnPressed);
    game.platform.randomValues << 0.0 << 0.0; // the pair 2 and 2

    // The default button takes the Enter: the box sees none of it.
    QTest::keyClick(target, key);
    if (entered)
        QCOMPARE(entered->size(), 0);
    expectFreshQuestion(game, 2);
    QCOMPARE(w->Text1->text(), QStringLiteral("2"));
    QCOMPARE(w->Text2->text(), QStringLiteral("2"));
    // The question was counted once: no second verdict for the typed text.
    QCOMPARE(w->lblScore->caption(), QStringLiteral("1"));
    QCOMPARE(w->lblScore1->caption(), QStringLiteral("0"));
    QCOMPARE(w->lblScore2->caption(), QStringLiteral("1"));
}

void TavolaWindowTest::enterWithModifiersGivesVerdictWhileQuestionOpen_data()
{
    addModifiedEnterRows({{QStringLiteral("txtAnswer"), QStringLiteral("in answer box")}});
}

void TavolaWindowTest::enterWithModifiersGivesVerdictWhileQuestionOpen()
{
    // Whatever rides on it, Enter in the answer box is Enter: one verdict.
    QFETCH(QString, focus);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    Game game;
    QVERIFY(showGame(game));
    TavolaWindow *w = game.w();
    QWidget *target = w->findChild<QWidget *>(focus);
    QCOMPARE(w->focusWidget(), target);
    QTest::keyClicks(target, kRightAnswer);

    pressModifiedEnter(target, key, modifiers);
    QCOMPARE(w->lblMessage->caption(), QStringLiteral("Esatto, sei proprio in gamba!!!"));
    QCOMPARE(w->txtAnswer->text(), kRightAnswer);
    QCOMPARE(w->lblScore->caption(), QStringLiteral("1"));
    QCOMPARE(w->lblScore2->caption(), QStringLiteral("1"));
    QVERIFY(w->cmdNext->isEnabled());
    QCOMPARE(w->focusWidget(), w->cmdNext);
    QCOMPARE(game.platform.reseeds, 1);
}

void TavolaWindowTest::enterWithModifiersAfterVerdictDealsNextQuestion_data()
{
    addModifiedEnterRows({{QStringLiteral("txtAnswer"), QStringLiteral("clicked back into answer box")},
                          {QStringLiteral("cmdNext"), QStringLiteral("on cmdNext")}});
}

void TavolaWindowTest::enterWithModifiersAfterVerdictDealsNextQuestion()
{
    // A question gets one verdict: after it, Enter deals the next question
    // whatever rides on it, also when the player has clicked back into the
    // answer box, and the answer left there is never judged again.
    QFETCH(QString, focus);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    Game game;
    QVERIFY(showGame(game));
    TavolaWindow *w = game.w();
    giveVerdict(game);
    QCOMPARE(w->lblScore->caption(), QStringLiteral("1"));
    QWidget *target = w->findChild<QWidget *>(focus);
    if (target == w->txtAnswer)
        QTest::mouseClick(w->txtAnswer, Qt::LeftButton);
    QCOMPARE(w->focusWidget(), target);
    game.platform.randomValues << 0.0 << 0.0; // the pair 2 and 2

    pressModifiedEnter(target, key, modifiers);
    // The question was counted once, and the key dealt the next one.
    QCOMPARE(w->lblScore->caption(), QStringLiteral("1"));
    QCOMPARE(w->lblScore1->caption(), QStringLiteral("0"));
    QCOMPARE(w->lblScore2->caption(), QStringLiteral("1"));
    QCOMPARE(game.tavola.rightCount, qint16(1));
    QCOMPARE(w->Text1->text(), QStringLiteral("2"));
    expectFreshQuestion(game, 2);
}

void TavolaWindowTest::expectFreshQuestion(Game &game, int reseeds)
{
    TavolaWindow *w = game.w();
    QCOMPARE(game.platform.reseeds, reseeds);
    QVERIFY(!w->cmdNext->isEnabled());
    QCOMPARE(w->lblMessage->caption(), QString());
    QCOMPARE(w->txtAnswer->text(), QString());
    QCOMPARE(w->focusWidget(), w->txtAnswer);
}

void TavolaWindowTest::enterOnCommand1PressesOnlyCommand1_data()
{
    QTest::addColumn<bool>("afterVerdict");
    QTest::addColumn<Qt::Key>("key");
    QTest::addRow("question open, Enter") << false << Qt::Key_Return;
    QTest::addRow("question open, Space") << false << Qt::Key_Space;
    QTest::addRow("after verdict, Enter") << true << Qt::Key_Return;
    QTest::addRow("after verdict, Space") << true << Qt::Key_Space;
}

void TavolaWindowTest::enterOnCommand1PressesOnlyCommand1()
{
    QFETCH(bool, afterVerdict);
    QFETCH(Qt::Key, key);
    Game game;
    QVERIFY(showGame(game));
    TavolaWindow *w = game.w();
    if (afterVerdict)
        giveVerdict(game);
    w->Command1->setFocus();
    QSignalSpy clicked(w->Command1, &QPushButton::clicked);
    const QStringList before = board(game);

    // A focused button is pressed even while cmdNext is the default; it has no handler.
    QTest::keyClick(w->Command1, key);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(board(game), before);
}

void TavolaWindowTest::enterOnExitButtonAsksToLeave_data()
{
    QTest::addColumn<bool>("afterVerdict");
    QTest::addRow("question open") << false;
    QTest::addRow("after verdict") << true;
}

void TavolaWindowTest::enterOnExitButtonAsksToLeave()
{
    QFETCH(bool, afterVerdict);
    Game game;
    QVERIFY(showGame(game));
    TavolaWindow *w = game.w();
    if (afterVerdict)
        giveVerdict(game);
    w->cmdExit->setFocus();
    QStringList before = board(game);
    game.platform.answer(Platform::vbNo);

    QTest::keyClick(w->cmdExit, Qt::Key_Return);
    QCOMPARE(game.platform.boxes.size(), 3);
    QVERIFY(isExitQuestion(game.platform.boxes.last()));
    // Staying in the game leaves the board as it was.
    before.replace(before.indexOf(QStringLiteral("boxes=2")), QStringLiteral("boxes=3"));
    QCOMPARE(board(game), before);
    QVERIFY(game.platform.exitStatuses.isEmpty());
}

void TavolaWindowTest::escChangesNothing_data()
{
    QTest::addColumn<bool>("afterVerdict");
    QTest::addColumn<QString>("focus");
    QTest::addRow("question open, in answer box") << false << QStringLiteral("txtAnswer");
    QTest::addRow("question open, on cmdExit") << false << QStringLiteral("cmdExit");
    QTest::addRow("question open, in first number") << false << QStringLiteral("Text1");
    QTest::addRow("after verdict, on cmdNext") << true << QStringLiteral("cmdNext");
    QTest::addRow("after verdict, in answer box") << true << QStringLiteral("txtAnswer");
}

void TavolaWindowTest::escChangesNothing()
{
    QFETCH(bool, afterVerdict);
    QFETCH(QString, focus);
    Game game;
    QVERIFY(showGame(game));
    TavolaWindow *w = game.w();
    if (afterVerdict)
        giveVerdict(game);
    QWidget *target = w->findChild<QWidget *>(focus);
    target->setFocus();
    const QStringList before = board(game);

    QTest::keyClick(target, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(board(game), before);
    QCOMPARE(game.w(), w);
}

void TavolaWindowTest::altXAsksToLeaveAtAnyTime_data()
{
    QTest::addColumn<bool>("afterVerdict");
    QTest::addColumn<QString>("focus");
    QTest::addRow("question open, in answer box") << false << QStringLiteral("txtAnswer");
    QTest::addRow("question open, in first number") << false << QStringLiteral("Text1");
    QTest::addRow("after verdict, on cmdNext") << true << QStringLiteral("cmdNext");
}

void TavolaWindowTest::altXAsksToLeaveAtAnyTime()
{
    QFETCH(bool, afterVerdict);
    QFETCH(QString, focus);
    Game game;
    QVERIFY(showGame(game));
    TavolaWindow *w = game.w();
    if (afterVerdict)
        giveVerdict(game);
    QWidget *target = w->findChild<QWidget *>(focus);
    target->setFocus();
    const QString text = w->findChild<QLineEdit *>(focus) ? w->findChild<QLineEdit *>(focus)->text()
                                                          : QString();
    game.platform.answer(Platform::vbNo);

    QTest::keyClick(target, Qt::Key_X, Qt::AltModifier);
    QTRY_COMPARE(game.platform.boxes.size(), 3);
    QVERIFY(isExitQuestion(game.platform.boxes.last()));
    QCOMPARE(game.platform.reseeds, 1);
    // The access key is not typed into the box that has the focus.
    if (auto *edit = w->findChild<QLineEdit *>(focus))
        QCOMPARE(edit->text(), text);
}

void TavolaWindowTest::altNDoesNothingWhileQuestionOpen()
{
    Game game;
    QVERIFY(showGame(game));
    TavolaWindow *w = game.w();
    QTest::keyClicks(w->txtAnswer, QStringLiteral("7"));
    const QStringList before = board(game);

    QTest::keyClick(w->txtAnswer, Qt::Key_N, Qt::AltModifier);
    QVERIFY(!w->cmdNext->isDown());
    // An Alt+X pressed afterwards is answered only after any click that Alt+N
    // could have set going; by then nothing may have come of the Alt+N.
    game.platform.answer(Platform::vbNo);
    QTest::keyClick(w->txtAnswer, Qt::Key_X, Qt::AltModifier);
    QTRY_COMPARE(game.platform.boxes.size(), 3);
    QStringList after = board(game);
    after.replace(after.indexOf(QStringLiteral("boxes=3")), QStringLiteral("boxes=2"));
    QCOMPARE(after, before);
}

void TavolaWindowTest::altNDealsAfterVerdict()
{
    Game game;
    QVERIFY(showGame(game));
    TavolaWindow *w = game.w();
    giveVerdict(game);
    w->txtAnswer->setFocus();

    QTest::keyClick(w->txtAnswer, Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(game.platform.reseeds, 2);
    expectFreshQuestion(game, 2);
    QCOMPARE(w->lblScore2->caption(), QStringLiteral("1"));
}

// ---- Showing the window ---------------------------------------------------

void TavolaWindowTest::loadResizeActivateComeInThisOrder()
{
    WatchingPlatform platform;
    QTemporaryDir records;
    platform.directory = records.path();
    static_cast<MinimoApplication *>(qApp)->setPlatform(&platform);
    auto unset = qScopeGuard([] { static_cast<MinimoApplication *>(qApp)->setPlatform(nullptr); });
    Tavola tavola(platform);

    // Load: the window exists with its design values, off the screen, no question yet.
    bool sawLoad = false;
    platform.type(QStringLiteral("Anna"), [&] {
        TavolaWindow *w = tavola.window();
        QVERIFY(w);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->windowTitle(), kDesignCaption);
        QCOMPARE(w->Text1->text(), QString());
        QCOMPARE(platform.reseeds, 0);
        sawLoad = true;
    });
    platform.answer(Platform::vbOK);

    // Activate: the window is on the screen, Resize has set the caption, and
    // the focus is on cmdExit, the first in the tab order.
    bool sawActivate = false;
    platform.onReseed = [&] {
        TavolaWindow *w = tavola.window();
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), kShownCaption);
        QCOMPARE(w->focusWidget(), w->cmdExit);
        QCOMPARE(platform.boxes.size(), 2);
        QCOMPARE(w->Text1->text(), QString());
        sawActivate = true;
    };
    platform.randomValues << 0.5 << 0.5;

    tavola.Show();
    QVERIFY(sawLoad);
    QVERIFY(sawActivate);
    TavolaWindow *w = tavola.window();
    QCOMPARE(platform.boxes.size(), 2);
    QCOMPARE(platform.boxes.at(0).kind, QStringLiteral("input"));
    QCOMPARE(platform.reseeds, 1);
    QCOMPARE(w->windowTitle(), kShownCaption);
    QCOMPARE(w->Text1->text(), QStringLiteral("11"));
    QCOMPARE(w->Text2->text(), QStringLiteral("7"));
    QCOMPARE(w->focusWidget(), w->txtAnswer);
    for (Label *tally : {w->lblScore, w->lblScore1, w->lblScore2})
        QCOMPARE(tally->caption(), QStringLiteral("0"));
}

enum Reactivation {
    ActivateEvent,
    ActivatedAgain,
    BackFromAnotherWindow,
    HiddenAndShown,
    MinimizedAndRestored,
    ExitQuestionAnsweredNo,
    NewGameQuestionAnsweredNo,
};

void TavolaWindowTest::activateComesOncePerShowing_data()
{
    QTest::addColumn<int>("how");
    QTest::addRow("window activation event") << int(ActivateEvent);
    QTest::addRow("window activated again") << int(ActivatedAgain);
    QTest::addRow("back from another window") << int(BackFromAnotherWindow);
    QTest::addRow("hidden and shown") << int(HiddenAndShown);
    QTest::addRow("minimized and restored") << int(MinimizedAndRestored);
    QTest::addRow("exit question answered No") << int(ExitQuestionAnsweredNo);
    QTest::addRow("new game question answered No") << int(NewGameQuestionAnsweredNo);
}

void TavolaWindowTest::activateComesOncePerShowing()
{
    QFETCH(int, how);
    Game game;
    QVERIFY(showGame(game));
    TavolaWindow *w = game.w();
    QCOMPARE(game.platform.reseeds, 1);
    const QString first = w->Text1->text(), second = w->Text2->text();
    game.platform.randomValues << 0.0 << 0.0; // what a second deal would draw

    switch (Reactivation(how)) {
    case ActivateEvent: {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(w, &activate);
        break;
    }
    case ActivatedAgain:
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        break;
    case BackFromAnotherWindow: {
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        break;
    }
    case HiddenAndShown:
        w->hide();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        break;
    case MinimizedAndRestored:
        w->showMinimized();
        QCoreApplication::processEvents();
        w->showNormal();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->windowTitle(), kShownCaption);
        break;
    case ExitQuestionAnsweredNo:
        game.platform.answer(Platform::vbNo);
        QTest::mouseClick(w->cmdExit, Qt::LeftButton);
        QCOMPARE(game.platform.boxes.size(), 3);
        break;
    case NewGameQuestionAnsweredNo:
        game.platform.answer(Platform::vbNo);
        w->Next->trigger();
        QCOMPARE(game.platform.boxes.size(), 3);
        QCOMPARE(game.platform.boxes.last().prompt, kNewGamePrompt);
        break;
    }
    QCoreApplication::processEvents();

    QCOMPARE(game.w(), w);
    QCOMPARE(game.platform.reseeds, 1);
    QCOMPARE(w->Text1->text(), first);
    QCOMPARE(w->Text2->text(), second);
    QVERIFY(!w->cmdNext->isEnabled());
}

// ---- Labels ---------------------------------------------------------------

void TavolaWindowTest::captionReadsBackExactly_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addRow("access mark") << QStringLiteral("&Nina");
    QTest::addRow("doubled ampersand") << QStringLiteral("Tom && Jerry");
    QTest::addRow("ampersand at the end") << QStringLiteral("Nina&");
    QTest::addRow("blanks around") << QStringLiteral("  Nina  ");
    QTest::addRow("line end") << QStringLiteral("Nina\r\n");
    QTest::addRow("two lines") << QStringLiteral("Anna\r\nNina");
    QTest::addRow("markup stays text") << QStringLiteral("<b>Nina</b>");
}

void TavolaWindowTest::captionReadsBackExactly()
{
    QFETCH(QString, caption);
    for (bool autoSize : {false, true}) {
        Label label;
        label.setAutoSize(autoSize);
        label.setCaption(caption);
        QCOMPARE(label.caption(), caption);
    }
}

// A label as the window has them: transparent, in a given font and colour,
// on an opaque black parent so that its picture can be compared.
struct LabelOnBoard {
    QWidget parent;
    Label *label;
    QLabel *plain;
    explicit LabelOnBoard(bool autoSize = false)
    {
        parent.resize(400, 80);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, Qt::black);
        palette.setColor(QPalette::WindowText, Qt::yellow);
        parent.setPalette(palette);
        parent.setAutoFillBackground(true);
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPixelSize(24);
        font.setBold(true);
        parent.setFont(font);
        label = new Label(&parent);
        label->setGeometry(10, 10, 300, 40);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setAutoSize(autoSize);
        // A Qt label with no buddy shows its text as it is, "&" included.
        plain = new QLabel(&parent);
        plain->setTextFormat(Qt::PlainText);
        plain->setGeometry(label->geometry());
        plain->setAlignment(label->alignment());
        plain->hide();
    }
    QImage labelPicture(const QString &caption)
    {
        label->setCaption(caption);
        return label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage plainPicture(const QString &text)
    {
        plain->setText(text);
        return plain->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

void TavolaWindowTest::ampersandMarksAccessKeyInLabel()
{
    LabelOnBoard board;
    const QImage marked = board.labelPicture(QStringLiteral("&Nina"));
    const QImage unmarked = board.labelPicture(QStringLiteral("Nina"));
    QCOMPARE(unmarked, board.plainPicture(QStringLiteral("Nina")));
    QVERIFY(marked != board.plainPicture(QStringLiteral("&Nina")));
    QVERIFY(marked != unmarked);

    // The two pictures differ only by the underline under the N: below the
    // letters' baseline and within the N's width.
    const QFontMetrics metrics(board.label->font());
    const QRect contents = board.label->contentsRect();
    const int baseline = contents.top() + metrics.ascent();
    const int nRight = contents.left() + metrics.horizontalAdvance(u'N');
    int differing = 0;
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x)
            if (marked.pixel(x, y) != unmarked.pixel(x, y)) {
                ++differing;
                QVERIFY2(y >= baseline && x <= nRight + 1,
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
    QVERIFY(differing > 0);
}

void TavolaWindowTest::doubleAmpersandShowsOneInLabel()
{
    LabelOnBoard board;
    QCOMPARE(board.labelPicture(QStringLiteral("Tom && Jerry")),
             board.plainPicture(QStringLiteral("Tom & Jerry")));
}

void TavolaWindowTest::autoSizeLabelMeasuresTextWithoutAccessMark()
{
    LabelOnBoard board(true);
    board.label->setCaption(QStringLiteral("Nina"));
    const QSize unmarked = board.label->size();
    board.label->setCaption(QStringLiteral("&Nina"));
    QCOMPARE(board.label->size(), unmarked);
    board.label->setCaption(QStringLiteral("Ni&na"));
    QCOMPARE(board.label->size(), unmarked);
    // Left and top stay where they were.
    QCOMPARE(board.label->pos(), QPoint(10, 10));
}

void TavolaWindowTest::playerNameWithAmpersandKeepsIt()
{
    Game game;
    game.show(QStringLiteral("Gi&na"));
    TavolaWindow *w = game.w();
    QCOMPARE(w->lblnome1->caption(), QStringLiteral("Gi&na"));

    Label gina(w->centralWidget());
    gina.setFont(w->lblnome1->font());
    gina.setFrameStyle(w->lblnome1->frameStyle());
    gina.setAlignment(w->lblnome1->alignment());
    gina.setAutoSize(true);
    gina.setCaption(QStringLiteral("Gina"));
    QCOMPARE(w->lblnome1->size(), gina.size());
}

// ---- A new game -----------------------------------------------------------

TavolaWindow *TavolaWindowTest::startNewGame(Game &game, const QString &name)
{
    TavolaWindow *old = game.w();
    QPointer<TavolaWindow> watched(old);
    game.platform.answer(Platform::vbYes);
    const bool record = old->lblScore->caption() != u"0";
    if (record)
        game.platform.answer(Platform::vbOK); // the record message
    game.platform.startAs(name);
    game.platform.randomValues << 0.0 << 0.0;
    old->Next->trigger();
    // The new window comes once the menu's click is over; the old one goes.
    if (!QTest::qWaitFor([&] { return watched.isNull() && game.w(); }))
        return nullptr;
    return game.w();
}

void TavolaWindowTest::newGameBringsBackDesignValues()
{
    QFETCH(int, row);
    Game game;
    QVERIFY(showGame(game));
    TavolaWindow *w = game.w();
    // Change what a game changes: a verdict, the tallies, the verdict's
    // colour, the clock and the label sizes.
    giveVerdict(game);
    QCOMPARE(w->lblMessage->palette().color(QPalette::WindowText), QColor(0x00, 0xFF, 0x00));
    game.tavola.Timer1_Timer();

    TavolaWindow *fresh = startNewGame(game, QStringLiteral("Bruno"));
    QVERIFY(fresh);
    checkDesign(fresh, kControls[row]);
}

void TavolaWindowTest::newGameWindowStartsAfresh()
{
    Game game;
    QVERIFY(showGame(game));
    TavolaWindow *w = game.w();
    giveVerdict(game);
    w->showMinimized();
    w->showNormal();

    TavolaWindow *fresh = startNewGame(game, QStringLiteral("Bruno"));
    QVERIFY(fresh);
    QCOMPARE(game.platform.unscripted, 0);
    // One showing, one Activate, one deal: the pair 2 and 2.
    expectFreshQuestion(game, 2);
    QCOMPARE(fresh->Text1->text(), QStringLiteral("2"));
    QCOMPARE(fresh->Text2->text(), QStringLiteral("2"));
    QCOMPARE(fresh->Text4->text(), QStringLiteral("2"));
    QCOMPARE(fresh->windowTitle(), kShownCaption);
    QCOMPARE(fresh->backColor(), QColor(40, 40, 100));
    QCOMPARE(fresh->lblnome1->caption(), QStringLiteral("Bruno"));
    QCOMPARE(fresh->lblconto->caption(), QStringLiteral("00:15:00"));
    QVERIFY(fresh->Timer1->isActive());
    QCOMPARE(fresh->Timer1->interval(), 1000);
    QCOMPARE(fresh->centralWidget()->size(), QSize(766, 551));
    QCOMPARE(fresh->menuBar()->actions().size(), 4);
    QCOMPARE(fresh->menuBar()->actions().last()->text(), QStringLiteral("NUOVO GIOCO"));
    QVERIFY(fresh->isVisible());
    QCOMPARE(fresh->windowStateCode(), 0);
    QCOMPARE(fresh->txtAnswer->maxLength(), 4);
}

void TavolaWindowTest::newWindowDrawsButtonFacesLikeTheFirst()
{
    // Every new game builds a new window whose buttons look as before: their
    // faces must be drawn with palettes of the same key, or the style keeps
    // one more set of drawings for each new game.
    FaceKeys style;
    QList<qint64> firstKeys;
    for (int window = 0; window < 2; ++window) {
        TavolaWindow w(nullptr);
        style.keys.clear();
        for (QPushButton *button : {static_cast<QPushButton *>(w.cmdNext),
                                    static_cast<QPushButton *>(w.cmdExit)}) {
            button->setStyle(&style);
            button->grab();
            button->setEnabled(!button->isEnabled()); // and in its other state
            button->grab();
        }
        QCOMPARE(style.keys.size(), 4);
        if (window == 0)
            firstKeys = style.keys;
        else
            QCOMPARE(style.keys, firstKeys);
    }
}

MINIMO_TEST_MAIN(TavolaWindowTest)
#include "tst_window.moc"
