// The question cycle of Tavola: the deal and the answer check.

#include "game/tavola.h"

#include "board/answerbox.h"
#include "board/label.h"
#include "board/module1.h"
#include "board/picturebutton.h"
#include "board/quiz.h"
#include "board/tavolawindow.h"
#include "platform/numbers.h"
#include "platform/platform.h"

#include <QLineEdit>

#include <cmath>

// Runs the game's question cycle. cmdNext_Click deals two numbers, works out their least common
// multiple and shows the question. txtAnswer_KeyPress filters the answer box's keys and, on Enter,
// judges the answer and updates the tallies. Form_Activate deals the first question. The numbers
// are read back from the text boxes that show them, and the expected answer passes through the
// hidden Text4 box as text.
void Tavola::Form_Activate()
{
    cmdNext_Click();
}

// The deal: a new question on the board.
void Tavola::cmdNext_Click()
{
    TavolaWindow *w = m_window;
    w->txtAnswer->setText(QString());
    w->lblMessage->setCaption(QString());

    m_platform.Randomize();
    firstNumber = drawNumber(m_platform.Rnd(), kFirstNumbers.lowest, kFirstNumbers.count());
    secondNumber = drawNumber(m_platform.Rnd(), kSecondNumbers.lowest, kSecondNumbers.count());
    w->Text1->setText(formatNumber(firstNumber, u"#0"));
    w->Text2->setText(formatNumber(secondNumber, u"#0"));

    firstLong = toInt32(leadingNumber(w->Text1->text()));
    secondLong = toInt32(leadingNumber(w->Text2->text()));
    // The product is taken before the divisor changes both numbers.
    const qint32 product = toInt32(std::floor(strictNumber(w->Text2->text())) * double(firstLong));
    const qint32 divisor = GreatestCommonDivisor(firstLong, secondLong);
    // The product divided by the divisor is the least common multiple: with 4 and 6, the product
    // is 24 and the divisor 2, so Text4 shows 12.
    w->Text4->setText(decimalText(product / divisor));
    correctAnswer = toInt16(leadingNumber(w->Text4->text()));

    // cmdNext stays disabled until an answer has been judged, so each question is answered before
    // the next one is dealt.
    w->cmdNext->setEnabled(false);
    w->setBackColor(questionColour(firstNumber, secondNumber));
    w->txtAnswer->setFocus();
}

// The key filter of the answer box, and the answer check on Enter.
void Tavola::txtAnswer_KeyPress(qint16 &KeyAscii)
{
    switch (filterKey(KeyAscii)) {
    case KeyAction::Pass:
        return;
    case KeyAction::Drop:
        KeyAscii = 0;
        return;
    case KeyAction::Check:
        break;
    }

    TavolaWindow *w = m_window;
    // An empty box is judged as 0, and the 0 stays shown in it.
    if (w->txtAnswer->text().isEmpty())
        w->txtAnswer->setText(QStringLiteral("0"));
    const Verdict verdict = judgeAnswer(w->txtAnswer->text(), correctAnswer);
    auto setMessageColour = [w](const QColor &colour) {
        QPalette palette = w->lblMessage->palette();
        palette.setColor(QPalette::WindowText, colour);
        w->lblMessage->setPalette(palette);
    };
    if (verdict.right) {
        rightCount = add16(rightCount, 1);
        setMessageColour(verdict.colour);
        w->lblMessage->setCaption(verdict.message);
    } else {
        setMessageColour(verdict.colour);
        wrongCount = add16(wrongCount, 1);
        w->lblMessage->setCaption(verdict.message);
        w->lblScore1->setCaption(formatNumber(wrongCount, u"###0"));
    }
    w->lblScore->setCaption(formatNumber(rightCount, u"####0"));
    // The total is recomputed from both counts each time rather than kept on its own.
    w->lblScore2->setCaption(formatNumber(add16(wrongCount, rightCount), u"####0"));
    w->cmdNext->setEnabled(true);
    w->cmdNext->setFocus();
}
