#include "game/recordstore.h"

#include "platform/ansi.h"
#include "platform/failure.h"
#include "platform/numbers.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void refuseOpen(const QString &path, int error, const QString &what)
{
    if (error == ELOOP)
        throw Failure(QStringLiteral("Il file dei record \"%1\" è un collegamento simbolico: "
                                     "il gioco non lo segue.").arg(shown(path)));
    throw Failure(QStringLiteral("Impossibile %1 il file dei record \"%2\": %3.")
                      .arg(what, shown(path), systemReason(error)));
}

[[noreturn]] void refuseNotPlain(const QString &path)
{
    throw Failure(QStringLiteral("\"%1\" non è un file normale: il gioco non vi tiene il record.")
                      .arg(shown(path)));
}

// Opens a record file without following a link and without waiting on
// anything that is not a plain file.
int openRecordFile(const QString &path, int flags, const QString &what)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A directory or a fifo fails to open for writing with a reason of
        // its own that tells the player nothing: name what stands there.
        const int error = errno;
        struct stat info {};
        if (error != ELOOP && ::lstat(name.constData(), &info) == 0) {
            if (S_ISLNK(info.st_mode))
                refuseOpen(path, ELOOP, what);
            if (!S_ISREG(info.st_mode))
                refuseNotPlain(path);
        }
        refuseOpen(path, error, what);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        refuseNotPlain(path);
    }
    return fd;
}

// Checks what stands at a record file's place before it is replaced.
bool existingPlainFile(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    if (S_ISLNK(info.st_mode))
        refuseOpen(path, ELOOP, QString());
    if (!S_ISREG(info.st_mode))
        refuseNotPlain(path);
    return true;
}

QByteArray readBytes(const QString &path)
{
    const QString what = QStringLiteral("leggere");
    int fd = openRecordFile(path, O_RDONLY, what);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        refuseOpen(path, EIO, what);
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Failure(QStringLiteral("Impossibile leggere il file dei record \"%1\": %2.")
                          .arg(shown(path), file.errorString()));
    return bytes;
}

[[noreturn]] void saveFailed(const QString &path, const QString &reason)
{
    throw Failure(QStringLiteral("Impossibile salvare il record nel file \"%1\": %2. "
                                 "I file dei record sono rimasti come prima.")
                      .arg(shown(path), reason));
}

// Writes the new content beside the file. A file the save creates is, like
// one the game start creates, writable by every player; an existing one keeps
// its permissions.
void prepare(QSaveFile &file, const QByteArray &bytes, bool isNew)
{
    if (!file.open(QIODevice::WriteOnly)
        || (isNew && !file.setPermissions(QFileDevice::Permissions(0x6666)))
        || file.write(bytes) != bytes.size() || !file.flush())
        saveFailed(file.fileName(), file.errorString());
}

} // namespace

QString directoryText(const QString &directory)
{
    return directory.endsWith(u'/') ? directory : directory + u'/';
}

void createRecordFile(const QString &path)
{
    const QString what = QStringLiteral("aprire in scrittura");
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
    if (fd >= 0) {
        // A new record file: every player of the machine may beat the record.
        ::fchmod(fd, 0666);
        ::close(fd);
        return;
    }
    if (errno != EEXIST)
        refuseOpen(path, errno, what);
    ::close(openRecordFile(path, O_WRONLY | O_APPEND, what));
}

QString readWholeFile(const QString &path)
{
    return fromAnsi(readBytes(path));
}

bool isNewRecord(const QString &recordCaption, const QString &scoreCaption)
{
    const double record = leadingNumber(recordCaption);
    const double score = strictNumber(scoreCaption);
    return record < score;
}

QByteArray recordBytes(const QString &text)
{
    return toAnsi(text) + "\r\n";
}

void saveRecord(const QString &directory, const QString &score, const QString &name)
{
    const QString scorePath = directoryText(directory) + kScoreFile;
    const QString holderPath = directoryText(directory) + kHolderFile;

    // Nothing is replaced until both files are written in full beside the
    // old ones; should the second replacement fail, the first is undone.
    const bool hadScore = existingPlainFile(scorePath);
    const bool hadHolder = existingPlainFile(holderPath);
    const QByteArray oldScore = hadScore ? readBytes(scorePath) : QByteArray();

    QSaveFile scoreFile(scorePath);
    QSaveFile holderFile(holderPath);
    prepare(scoreFile, recordBytes(score), !hadScore);
    prepare(holderFile, recordBytes(name), !hadHolder);
    if (!scoreFile.commit())
        saveFailed(scorePath, scoreFile.errorString());
    if (!holderFile.commit()) {
        const QString reason = holderFile.errorString();
        if (hadScore) {
            QSaveFile undo(scorePath);
            if (undo.open(QIODevice::WriteOnly) && undo.write(oldScore) == oldScore.size())
                undo.commit();
        } else {
            QFile::remove(scorePath);
        }
        saveFailed(holderPath, reason);
    }
}
