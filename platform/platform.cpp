/*
 * Counts the game's open boxes around each modal call, gives untitled boxes the program's title,
 * keeps only the input's first line, and ends the program at most once.
 */
#include "platform/platform.h"

#include "platform/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

QString Platform::programTitle()
{
    return QStringLiteral("Minimo comune multiplo");
}

Platform::~Platform() = default;

int Platform::MsgBox(const QString &prompt, int style, const QString &title)
{
    // The guard lowers the count however showMessageBox returns, even by an exception, so boxOpen
    // holds only while a box waits.
    ++m_openBoxes;
    auto closed = qScopeGuard([this] { --m_openBoxes; });
    return showMessageBox(prompt, style, title.isEmpty() ? programTitle() : title);
}

QString Platform::InputBox(const QString &prompt, const QString &title)
{
    ++m_openBoxes;
    auto closed = qScopeGuard([this] { --m_openBoxes; });
    // The text is cut at its first line break, so "a\r\nb" gives "a".
    return firstLine(showInputBox(prompt, title.isEmpty() ? programTitle() : title));
}

QString firstLine(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text[i].unicode()) {
        case u'\n':
        case u'\v':
        case u'\f':
        case u'\r':
        case 0x0085:
        case 0x2028:
        case 0x2029:
            return text.left(i);
        }
    }
    return text;
}

void Platform::fail(const QString &message)
{
    MsgBox(message, vbCritical);
    endProgram(1);
}

void Platform::endProgram(int status)
{
    // A second end, such as fail after endProgram, returns without calling quit again.
    if (m_ended)
        return;
    m_ended = true;
    quit(status);
}

void ensureDirectory(const QString &path)
{
    QFileInfo info(path);
    if (info.isDir())
        return;
    // A file or dangling link at the path, or a failed mkpath, is a failure.
    if (info.exists() || info.isSymLink() || !QDir().mkpath(path))
        throw Failure(QStringLiteral("Impossibile creare la cartella dei record \"%1\".")
                          .arg(QDir::toNativeSeparators(path)));
    // Every player of the machine keeps the record here.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                    | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                    | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                    | QFileDevice::ReadOther | QFileDevice::WriteOther
                                    | QFileDevice::ExeOther);
}
