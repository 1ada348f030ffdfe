#pragma once

#include "platform/platform.h"

#include <QList>
#include <QQueue>
#include <QString>

#include <functional>

// The outside world as a test scripts it: boxes answer from a queue and are
// recorded, the generator gives preset values, the record directory is a
// temporary one and the end of the program is only noted.
class ScriptedPlatform : public Platform
{
public:
    struct Box {
        QString kind; // "msg" or "input"
        QString prompt;
        int style = 0;
        QString title;
    };

    // What the next box answers, and what happens while it is open.
    struct Answer {
        int button = vbOK;
        QString text;
        std::function<void()> whileOpen;
    };

    void answer(int button, std::function<void()> whileOpen = {})
    {
        answers.enqueue({button, QString(), std::move(whileOpen)});
    }
    void type(const QString &text, std::function<void()> whileOpen = {})
    {
        answers.enqueue({vbOK, text, std::move(whileOpen)});
    }
    // Answers the name prompt and the greeting of a game start.
    void startAs(const QString &name)
    {
        type(name);
        answer(vbOK);
    }

    void Randomize() override { ++reseeds; }
    double Rnd() override { return randomValues.isEmpty() ? 0.5 : randomValues.dequeue(); }
    QString windowsDirectory() override
    {
        ++directoryCalls;
        ensureDirectory(directory);
        return directory;
    }
    QString shortDate() override { return date; }

    QList<Box> boxes;
    QQueue<Answer> answers;
    QQueue<double> randomValues;
    QString directory;
    QString date = QStringLiteral("14/12/2026");
    int reseeds = 0;
    int directoryCalls = 0;
    int unscripted = 0; // boxes that found no answer waiting
    QList<int> exitStatuses;

protected:
    int showMessageBox(const QString &prompt, int style, const QString &title) override
    {
        boxes.append({QStringLiteral("msg"), prompt, style, title});
        Answer next = take(style == vbOKOnly || style == vbCritical ? vbOK : vbNo);
        if (next.whileOpen)
            next.whileOpen();
        return next.button;
    }
    QString showInputBox(const QString &prompt, const QString &title) override
    {
        boxes.append({QStringLiteral("input"), prompt, 0, title});
        Answer next = take(vbOK);
        if (next.whileOpen)
            next.whileOpen();
        return next.text;
    }
    void quit(int status) override { exitStatuses.append(status); }

private:
    Answer take(int fallback)
    {
        if (!answers.isEmpty())
            return answers.dequeue();
        ++unscripted;
        return {fallback, QString(), {}};
    }
};
