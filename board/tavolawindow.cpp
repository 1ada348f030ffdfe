#include "board/tavolawindow.h"

#include "board/answerbox.h"
#include "board/label.h"
#include "board/picturebutton.h"
#include "game/tavola.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QThreadPool>
#include <QTimer>

#include <future>
#include <memory>

namespace {

// Places and sizes of the design are in twips, 15 to a pixel.
QRect twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// A font of the design, its size in points at 96 dots an inch, as the
// layout in pixels was drawn for.
QFont designFont(const QString &family, double points, bool bold = false, bool italic = false)
{
    static const bool substitutes = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                                    QStringLiteral("Liberation Sans")});
        QFont::insertSubstitutions(QStringLiteral("MS Serif"),
                                   {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")});
        QFont::insertSubstitutions(QStringLiteral("Arial Black"),
                                   {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
        QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans")});
        QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                                   {QStringLiteral("Liberation Serif")});
        return true;
    }();
    Q_UNUSED(substitutes);
    QFont font(family);
    font.setPixelSize(qRound(points * 96.0 / 72.0));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void setTextColour(QWidget *widget, const QColor &colour, QPalette::ColorRole role = QPalette::WindowText)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// The system's icon pointer: a small square within a square.
QCursor iconPointer()
{
    QBitmap shape(16, 16);
    QBitmap mask(16, 16);
    shape.fill(Qt::color0);
    mask.fill(Qt::color0);
    {
        QPainter paintShape(&shape);
        QPainter paintMask(&mask);
        paintMask.fillRect(0, 0, 16, 16, Qt::color1);
        paintMask.fillRect(2, 2, 12, 12, Qt::color0);
        paintMask.fillRect(5, 5, 6, 6, Qt::color1);
        paintShape.setPen(Qt::color1);
        paintShape.drawRect(0, 0, 15, 15);
        paintShape.fillRect(6, 6, 4, 4, Qt::color1);
        paintShape.drawRect(5, 5, 5, 5);
    }
    return QCursor(shape, mask, 8, 8);
}

// The backdrop is the one large picture. It is decoded and brought to the
// size it is shown on a worker thread, started with the first window, so
// that the name prompt does not wait for it; the window takes it when it
// first comes on the screen.
std::future<QImage> &backdropImage()
{
    static std::future<QImage> image = [] {
        auto decoded = std::make_shared<std::promise<QImage>>();
        std::future<QImage> future = decoded->get_future();
        // On a thread of Qt's pool, so that the scaling stays on that one
        // thread instead of spreading over a thread of every core.
        QThreadPool::globalInstance()->start([decoded] {
            decoded->set_value(QImage(QStringLiteral(":/assets/backdrop.bmp"))
                                   .scaled(767, 552, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        });
        return future;
    }();
    return image;
}

const QPixmap &backdropPixmap()
{
    // The pixmap takes the decoded pixels over: no second copy stays behind.
    static const QPixmap backdrop = QPixmap::fromImage(backdropImage().get());
    return backdrop;
}

// The other pictures are small: decoded once, kept at the size they are shown.
struct Pictures {
    QIcon windowIcon;
    QCursor cursor;
    QPixmap next, nextDisabled, nextPressed, exit, small;
};

const Pictures &pictures()
{
    static const Pictures loaded = [] {
        Pictures p;
        p.windowIcon = QIcon(QStringLiteral(":/assets/window.ico"));
        p.cursor = QCursor(QPixmap(QStringLiteral(":/assets/cursor.cur")), 5, 0);
        auto icon32 = [](const char *name) {
            return QIcon(QStringLiteral(":/assets/") + QLatin1String(name)).pixmap(32, 32);
        };
        p.next = icon32("next.ico");
        p.nextDisabled = icon32("next_disabled.ico");
        p.nextPressed = icon32("next_pressed.ico");
        p.exit = icon32("exit.ico");
        p.small = icon32("small.ico");
        return p;
    }();
    return loaded;
}

enum Frame { Plain, Framed };

} // namespace

// The client area holds the window's background colour and paints it itself,
// under the backdrop. A colour in its palette would reach every control: each
// would be drawn again, and the style would keep its drawings under new keys
// at every question, although the colour never shows.
class TavolaWindow::ClientArea : public QWidget
{
public:
    using QWidget::QWidget;

    QColor colour;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter(this).fillRect(event->rect(), colour);
    }
};

TavolaWindow::TavolaWindow(Tavola *game)
    : QMainWindow(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint)
    , m_game(game)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(QStringLiteral("Tavola"));
    setWindowTitle(QStringLiteral("Gioca con il minimo comune multiplo"));

    m_client = new ClientArea(this);
    m_client->setObjectName(QStringLiteral("clientArea"));
    m_client->setFixedSize(766, 551);
    setCentralWidget(m_client);
    setBackColor(QColor(0, 0, 0));

    buildControls();
    buildMenuBar();
    bindEvents();

    // No border, no title bar, and a size the player cannot change.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setFixedSize(sizeHint());
    move(1830 / 15, 2025 / 15 - menuBar()->sizeHint().height());
}

TavolaWindow::~TavolaWindow() = default;

void TavolaWindow::buildControls()
{
    QWidget *client = m_client;

    // Controls are stacked in the order they are made: the backdrop first,
    // then the labels, then the text boxes and the buttons above them all.
    auto label = [client](const char *name, QRect place, const QString &caption, QColor colour,
                          QFont font, Frame frame = Plain, Qt::Alignment align = Qt::AlignLeft,
                          bool autoSize = false) {
        auto *l = new Label(client);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(place);
        l->setFont(font);
        l->setAlignment(align | Qt::AlignTop);
        if (frame == Framed)
            l->setFrameStyle(QFrame::Box | QFrame::Plain);
        setTextColour(l, colour);
        l->setText(caption); // the design size stands until the caption changes
        l->setAutoSize(autoSize);
        return l;
    };

    auto image = [client](const char *name, QRect place, const QPixmap &picture) {
        auto *i = new QLabel(client);
        i->setObjectName(QLatin1String(name));
        i->setGeometry(place);
        i->setPixmap(picture);
        i->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return i;
    };
    backdropImage();
    Image2 = image("Image2", twips(0, 0, 11505, 8280), QPixmap());
    // The backdrop covers every pixel of its area: nothing under it is drawn,
    // not at each tick of the clock either.
    Image2->setAttribute(Qt::WA_OpaquePaintEvent);

    const QColor yellow(0xFF, 0xFF, 0x00), magenta(0xFF, 0x00, 0xFF), red(0xFF, 0x00, 0x00),
        green(0x00, 0xFF, 0x00), lightGreen(0x80, 0xFF, 0x80), cyan(0x00, 0xFF, 0xFF),
        darkGreen(0x00, 0x80, 0x00), purple(0xC0, 0x00, 0xC0), blue(0x00, 0x00, 0xFF);
    const QString sans = QStringLiteral("MS Sans Serif");

    Label11 = label("Label11", twips(0, 240, 2175, 375), QStringLiteral("Tempo restante"), yellow,
                    designFont(sans, 13.5));
    lblconto = label("lblconto", twips(120, 1560, 1935, 615), QStringLiteral("00.00.00"), yellow,
                     designFont(QStringLiteral("Arial Black"), 18, true), Framed);
    Label2 = label("Label2", twips(2160, 1680, 2415, 1215), QStringLiteral("Primo numero"), magenta,
                   designFont(QStringLiteral("MS Serif"), 18));
    Label5 = label("Label5", twips(4560, 1680, 2775, 375), QStringLiteral("Secondo numero"), magenta,
                   designFont(QStringLiteral("MS Serif"), 18));
    Label4 = label("Label4", twips(6720, -240, 615, 1455), QStringLiteral("="), red,
                   designFont(QStringLiteral("Arial"), 72, true), Plain, Qt::AlignHCenter);
    Label7 = label("Label7", twips(7560, 0, 3945, 405), QStringLiteral("minimo comune multiplo"),
                   magenta, designFont(QStringLiteral("Arial"), 18), Plain, Qt::AlignRight, true);
    lblTime = label("lblTime", twips(8400, 1800, 90, 300), QString(), Qt::black,
                    designFont(sans, 12, true), Plain, Qt::AlignLeft, true);
    lblTime->setToolTip(QStringLiteral("Clicca sotto di me per attivare il Timer"));
    lblMessage = label("lblMessage", twips(240, 2520, 10095, 615), QString(), red,
                       designFont(sans, 24, true, true), Plain, Qt::AlignHCenter);
    lblMessage->setCursor(iconPointer());
    Label6 = label("Label6", twips(240, 3360, 2565, 495), QStringLiteral("Risposte esatte"), green,
                   designFont(sans, 18), Framed, Qt::AlignHCenter, true);
    lblScore = label("lblScore", twips(1080, 3960, 555, 885), QStringLiteral("0"), lightGreen,
                     designFont(QStringLiteral("Times New Roman"), 36, true), Framed,
                     Qt::AlignHCenter, true);
    lblScore->setToolTip(QStringLiteral("Questo è il tuo punteggio. Forza con il  record"));
    Label1 = label("Label1", twips(4080, 3360, 2520, 495), QStringLiteral("Risposte errate"), red,
                   designFont(sans, 18), Framed, Qt::AlignLeft, true);
    lblScore1 = label("lblScore1", twips(5160, 4080, 540, 885), QStringLiteral("0"), red,
                      designFont(QStringLiteral("Times New Roman"), 36, true), Framed,
                      Qt::AlignHCenter, true);
    Label3 = label("Label3", twips(7680, 3360, 2340, 495), QStringLiteral("Risposte totali"), cyan,
                   designFont(sans, 18), Framed, Qt::AlignLeft, true);
    lblScore2 = label("lblScore2", twips(8760, 4080, 555, 885), QStringLiteral("0"), cyan,
                      designFont(QStringLiteral("Times New Roman"), 36, true), Framed,
                      Qt::AlignHCenter, true);
    Label14 = label("Label14", twips(480, 5520, 1425, 420), QStringLiteral("Sfidante"), darkGreen,
                    designFont(sans, 13.5), Framed, Qt::AlignHCenter, true);
    lblnome1 = label("lblnome1", twips(480, 6120, 165, 420), QString(), darkGreen,
                     designFont(sans, 13.5, true), Framed, Qt::AlignLeft, true);
    Label12 = label("Label12", twips(120, 7560, 2295, 375), QStringLiteral("Il record  è di "), purple,
                    designFont(sans, 18));
    lblnome = label("lblnome", twips(2400, 7560, 990, 435), QStringLiteral("nome"), blue,
                    designFont(sans, 18, true), Plain, Qt::AlignLeft, true);
    Label13 = label("Label13", twips(7680, 7560, 1455, 435), QStringLiteral("con punti"), purple,
                    designFont(sans, 18), Plain, Qt::AlignLeft, true);
    lblpunti = label("lblpunti", twips(9240, 7560, 270, 555), QStringLiteral("0"), purple,
                     designFont(sans, 24), Plain, Qt::AlignLeft, true);
    for (Label **num : {&lblNum1, &lblNum2}) {
        const bool first = num == &lblNum1;
        *num = label(first ? "lblNum1" : "lblNum2", twips(first ? 1080 : 1560, 2040, 345, 1185),
                     QString(), Qt::black, designFont(QStringLiteral("Arial"), 48, true), Framed,
                     Qt::AlignHCenter, true);
        (*num)->setAutoFillBackground(true);
        setTextColour(*num, cyan, QPalette::Window);
        (*num)->hide();
    }

    Image1 = image("Image1", twips(720, 840, 480, 480), QPixmap());
    Image1->setToolTip(QStringLiteral("Clicca sotto di me per impostare il Timer"));

    // Text boxes.
    auto textBox = [client](QLineEdit *box, const char *name, QRect place) {
        box->setParent(client);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(place);
        box->setAlignment(Qt::AlignCenter);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, QColor(0x00, 0xFF, 0xFF));
        box->setPalette(palette);
        setTextColour(box, QColor(0xFF, 0x00, 0x00), QPalette::Text);
        return box;
    };
    Text1 = textBox(new QLineEdit, "Text1", twips(2520, 360, 1215, 1005));
    Text2 = textBox(new QLineEdit, "Text2", twips(5160, 360, 1215, 975));
    txtAnswer = new AnswerBox;
    textBox(txtAnswer, "txtAnswer", twips(8640, 360, 2775, 1200));
    setTextColour(txtAnswer, QApplication::palette().color(QPalette::Text), QPalette::Text);
    txtAnswer->setMaxLength(4);
    txtAnswer->setToolTip(
        QStringLiteral("Inserisci il minimo  comune multiplo  e premi il tasto  Invio"));
    Text4 = new QLineEdit(QStringLiteral("Text1"), client);
    Text4->setObjectName(QStringLiteral("Text4"));
    Text4->setGeometry(twips(4200, 2640, 2175, 615));
    Text4->hide();

    // Buttons: Command1 first, so that cmdNext lies over it and hides it.
    Command1 = new QPushButton(QStringLiteral("Command1"), client);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips(840, 6840, 855, 615));
    Command1->setCursor(Qt::ArrowCursor);

    auto pictureButton = [client](const char *name, const QString &caption, QRect place,
                                  QColor face) {
        auto *b = new PictureButton(caption, client);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(place);
        b->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25, true));
        b->setAutoDefault(false);
        QPalette palette = b->palette();
        palette.setColor(QPalette::Button, face);
        b->setPalette(palette);
        return b;
    };
    cmdNext = pictureButton("cmdNext", QStringLiteral("&Nuovo calcolo"), twips(480, 6600, 1455, 855),
                            QColor(0x00, 0xFF, 0xFF));
    cmdNext->setToolTip(QStringLiteral("Go"));
    cmdNext->setCursor(iconPointer());
    cmdNext->setEnabled(false);

    cmdExit = pictureButton("cmdExit", QStringLiteral("E&xit"), twips(8400, 6600, 1455, 855),
                            QColor(0xC0, 0x00, 0xC0));
    cmdExit->setToolTip(QStringLiteral("Ti prego resta ancora, forse riuscirai a battere il record "));
    cmdExit->setCursor(Qt::ArrowCursor);

    // Tab order by tab index: cmdExit 0, cmdNext 2, txtAnswer 7, Command1 14,
    // Text1 27, Text2 28, and round again.
    setTabOrder(cmdExit, cmdNext);
    setTabOrder(cmdNext, txtAnswer);
    setTabOrder(txtAnswer, Command1);
    setTabOrder(Command1, Text1);
    setTabOrder(Text1, Text2);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(1000);
    Timer1->start();
}

void TavolaWindow::buildMenuBar()
{
    QMenuBar *bar = menuBar();
    bar->setCursor(Qt::ArrowCursor);
    // Credits: the game's name and the people who made it.
    INFOMAZIONI = bar->addMenu(QStringLiteral("Minimo comune multiplo"));
    INFOMAZIONI->setObjectName(QStringLiteral("INFOMAZIONI"));
    Ciao = INFOMAZIONI->addAction(QStringLiteral("Un gioco per allenarsi con il minimo comune multiplo"));
    Ciao->setObjectName(QStringLiteral("Ciao"));
    copyr = bar->addMenu(QStringLiteral("Realizzato dagli sviluppatori di minimo"));
    copyr->setObjectName(QStringLiteral("copyr"));
    copy = copyr->addAction(QStringLiteral("Programma libero, scritto dagli sviluppatori di minimo"));
    copy->setObjectName(QStringLiteral("copy"));
    grazie = bar->addAction(QStringLiteral("Buon divertimento!"));
    grazie->setObjectName(QStringLiteral("grazie"));
    Next = bar->addAction(QStringLiteral("NUOVO GIOCO"));
    Next->setObjectName(QStringLiteral("Next"));
}

// The one door from the window to its game for what the player does: keys,
// clicks and menu choices, whatever brought them (a delayed click of an
// access key, a shortcut, a queued event). Nothing goes through while one
// of the game's boxes is open or once an end of the game has begun.
template <typename Handler>
void TavolaWindow::input(Handler &&handler)
{
    if (m_game && m_game->takesInput())
        m_game->run(std::forward<Handler>(handler));
}

void TavolaWindow::bindEvents()
{
    connect(cmdNext, &QPushButton::clicked, this, [this] { input([this] { m_game->cmdNext_Click(); }); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { input([this] { m_game->cmdExit_Click(); }); });
    connect(Next, &QAction::triggered, this, [this] { input([this] { m_game->Next_Click(); }); });
    txtAnswer->onKeyPress = [this](qint16 &code) { input([this, &code] { m_game->txtAnswer_KeyPress(code); }); };
    // The clock holds its ticks by itself while a box is open.
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (m_game)
            m_game->run([this] { m_game->Timer1_Timer(); });
    });

    // Enter is routed by the window before the focused control sees it, and
    // no key press or click reaches a control while the game takes no input.
    for (QWidget *control : {static_cast<QWidget *>(Text1), static_cast<QWidget *>(Text2),
                             static_cast<QWidget *>(txtAnswer), static_cast<QWidget *>(Command1),
                             static_cast<QWidget *>(cmdNext), static_cast<QWidget *>(cmdExit)})
        control->installEventFilter(this);
}

bool TavolaWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        if (!m_game || !m_game->takesInput())
            return true;
        break;
    default:
        return QMainWindow::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    // Enter is every key that the answer box would take for Enter (code 13):
    // Return and the keypad's Enter whatever modifiers ride on them, and
    // Ctrl+M. Left to the box while cmdNext is enabled, any of them would
    // judge the same answer again.
    if (AnswerBox::characterCode(static_cast<QKeyEvent *>(event)) != 13)
        return false;
    // A focused button is pressed by Enter. Otherwise, while enabled, the
    // default button cmdNext takes it; while disabled, the focused control.
    if (auto *button = qobject_cast<QPushButton *>(watched)) {
        button->click();
        return true;
    }
    if (cmdNext->isEnabled()) {
        cmdNext->click();
        return true;
    }
    return false;
}

void TavolaWindow::showEvent(QShowEvent *event)
{
    if (!m_dressed)
        putOnPictures();
    QMainWindow::showEvent(event);
}

// The pictures, and the large fonts of the text boxes, go on when the window
// first comes on the screen: until then nobody sees them, and the name
// prompt, the first thing on the screen, does not wait for them to be
// decoded and loaded.
void TavolaWindow::putOnPictures()
{
    m_dressed = true;
    Text1->setFont(designFont(QStringLiteral("Arial"), 48));
    Text2->setFont(designFont(QStringLiteral("Arial"), 48));
    txtAnswer->setFont(designFont(QStringLiteral("Arial"), 48, true));
    setWindowIcon(pictures().windowIcon);
    setCursor(pictures().cursor);
    cmdNext->setPictures(pictures().next, pictures().nextDisabled, pictures().nextPressed);
    cmdExit->setPictures(pictures().exit, pictures().exit, pictures().exit);
    Image1->setPixmap(pictures().small);
    Image2->setPixmap(backdropPixmap());
}

void TavolaWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const bool minimized = isMinimized();
    if (minimized == m_minimized)
        return;
    m_minimized = minimized;
    if (m_game)
        m_game->run([this] { m_game->Form_Resize(); });
}

void TavolaWindow::closeEvent(QCloseEvent *event)
{
    // Closed by the system's own means: the program ends at once. Not while
    // one of the game's boxes waits for an answer, though: the box holds the
    // window, as it holds every other input.
    if (m_game && !m_game->takesInput()) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_game)
        m_game->run([this] { m_game->Form_SystemClose(); });
}

void TavolaWindow::detach()
{
    m_game = nullptr;
    Timer1->stop();
    setEnabled(false);
    hide();
}

int TavolaWindow::windowStateCode() const
{
    if (windowState() & Qt::WindowMinimized)
        return 1;
    if (windowState() & Qt::WindowMaximized)
        return 2;
    return 0;
}

QColor TavolaWindow::backColor() const
{
    return m_client->colour;
}

void TavolaWindow::setBackColor(const QColor &colour)
{
    // Nothing is drawn again: the backdrop covers the whole client area.
    m_client->colour = colour;
}
