#include "game/recordstore.h"

#include "platform/ansi.h"
#include "platform/failure.h"
#include "platform/numbers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// A save never opens a record file by its name for writing while it can put a
// new file in its place: it writes the new score and the new name whole under
// names of its own, marks the pair as committed, and only then renames the two
// files over the old ones. A rename replaces whatever stands at the name, a
// link included, and never writes through it. Every step goes through one
// descriptor of the record directory, locked for the whole save, so nothing is
// looked up by path twice and two copies of the game never save at once.

namespace {

std::function<int(RecordStep)> g_fault;
// How long a save waits for another copy's save to end, and how long a start
// does: a start that waits shows no window meanwhile, so it gives up sooner.
std::chrono::milliseconds g_lockWait = std::chrono::seconds(10);
const std::chrono::milliseconds kStartLockWait = std::chrono::seconds(3);

// Runs the system call of one step, unless a test makes the step fail.
template <typename Call>
int runStep(RecordStep step, Call call)
{
    if (g_fault) {
        if (const int error = g_fault(step)) {
            errno = error;
            return -1;
        }
    }
    return call();
}

bool isRefusal(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(Descriptor &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
};

// A directory's name without a final "/", which would follow a link.
QString withoutFinalSlash(QString path)
{
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString linkRefusal(const QString &path)
{
    return QStringLiteral("Il file dei record \"%1\" è un collegamento simbolico: il gioco non lo segue.")
        .arg(shown(path));
}

QString notPlainRefusal(const QString &path)
{
    return QStringLiteral("\"%1\" non è un file normale: il gioco non vi tiene il record.").arg(shown(path));
}

QString openRefusal(const QString &path, int error, const QString &what)
{
    if (error == ELOOP)
        return linkRefusal(path);
    return QStringLiteral("Impossibile %1 il file dei record \"%2\": %3.")
        .arg(what, shown(path), systemReason(error));
}

QString directoryProblem(const QString &directory, int error)
{
    return QStringLiteral("Impossibile salvare il record nella cartella \"%1\": %2.")
        .arg(shown(directory), systemReason(error));
}

QString saveProblem(const QString &path, int error)
{
    return QStringLiteral("Impossibile salvare il record nel file \"%1\": %2.")
        .arg(shown(path), systemReason(error));
}

// What the two files hold after a save that failed, in the failure's message.
enum class Held { Old, New, Unknown };

QString heldText(Held score, Held holder, bool pending = false)
{
    QString text;
    if (score == Held::Old && holder == Held::Old) {
        text = QStringLiteral("I file dei record sono rimasti come prima.");
    } else {
        const QString scoreText = score == Held::Old ? QStringLiteral("contiene ancora il vecchio punteggio")
            : score == Held::New ? QStringLiteral("contiene il nuovo punteggio")
                                 : QStringLiteral("potrebbe essere stato scritto solo in parte");
        const QString holderText = holder == Held::Old ? QStringLiteral("contiene ancora il vecchio nome")
            : holder == Held::New ? QStringLiteral("contiene il nuovo nome")
                                  : QStringLiteral("potrebbe essere stato scritto solo in parte");
        text = QStringLiteral("Ora il file del punteggio %1 e il file del nome %2.").arg(scoreText, holderText);
    }
    if (pending)
        text += QStringLiteral(" Alla prossima partenza il gioco proverà a completare il salvataggio.");
    return text;
}

[[noreturn]] void saveFailed(const QString &problem, Held score, Held holder, bool pending = false)
{
    throw Failure(problem + u' ' + heldText(score, holder, pending));
}

struct Opened {
    Descriptor fd;
    int error = 0;   // why it could not be opened: ENOENT when missing
    QString refusal; // the same, for the player
};

// Opens a record file in the directory (a descriptor, or AT_FDCWD for a full
// name) without following a link and without waiting on anything that is not
// a plain file. It never creates the file.
Opened openRecordFile(int directory, const QString &path, const QByteArray &name, int flags,
                      const QString &what)
{
    Opened opened;
    const int fd = ::openat(directory, name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A directory or a fifo fails to open for writing with a reason of
        // its own that tells the player nothing: name what stands there.
        opened.error = errno;
        struct stat info {};
        if (opened.error != ELOOP && ::fstatat(directory, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(info.st_mode))
                opened.refusal = linkRefusal(path);
            else if (!S_ISREG(info.st_mode))
                opened.refusal = notPlainRefusal(path);
        }
        if (opened.refusal.isEmpty())
            opened.refusal = openRefusal(path, opened.error, what);
        return opened;
    }
    opened.fd = Descriptor(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        opened.fd = Descriptor();
        opened.error = EINVAL;
        opened.refusal = notPlainRefusal(path);
    }
    return opened;
}

// The first bytes of an open file, at most limit of them; nothing after them
// is read. False on a read error, with errno set.
bool readUpTo(int fd, qsizetype limit, QByteArray &bytes)
{
    bytes = QByteArray(limit, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(limit - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return true;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        done += n;
    }
    return true;
}

// One of the two record files, with the names and steps of its save.
struct RecordFile {
    QString path;
    QByteArray name;
    const char *temp;
    RecordStep create, write, install, rewrite, restore;
};

RecordFile scoreFileIn(const QString &directory)
{
    return {directory + kScoreFile, QFile::encodeName(kScoreFile), kScoreTempName, RecordStep::CreateScoreTemp,
            RecordStep::WriteScoreTemp, RecordStep::InstallScore, RecordStep::RewriteScore,
            RecordStep::RestoreScore};
}

RecordFile holderFileIn(const QString &directory)
{
    return {directory + kHolderFile, QFile::encodeName(kHolderFile), kHolderTempName, RecordStep::CreateHolderTemp,
            RecordStep::WriteHolderTemp, RecordStep::InstallHolder, RecordStep::RewriteHolder,
            RecordStep::RestoreHolder};
}

// How a write into an existing file went.
struct Outcome {
    enum { Done, Untouched, Damaged } result = Done;
    QString problem; // for the player, when not done
};

// Rewrites an existing record file in place, through a descriptor that is a
// plain file reached without a link. The new bytes go over the old ones
// before the rest is cut off, so a score file cut short by a kill still reads
// the old score or the new one.
Outcome rewriteInPlace(int directory, const RecordFile &file, const QByteArray &bytes, RecordStep step)
{
    if (runStep(step, [] { return 0; }) != 0)
        return {Outcome::Untouched, saveProblem(file.path, errno)};
    Opened opened = openRecordFile(directory, file.path, file.name, O_WRONLY,
                                   QStringLiteral("aprire in scrittura"));
    if (!opened.fd.isOpen())
        return {Outcome::Untouched, opened.refusal};
    const int fd = opened.fd.get();
    if (!writeAll(fd, bytes) || ::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0)
        return {Outcome::Damaged, saveProblem(file.path, errno)};
    return {};
}

// Puts a file written under its own name in place of the record file. Where
// the directory refuses the rename (a directory with the sticky bit, where
// only the owner of a file may replace it), the file is copied in place.
Outcome install(int directory, const RecordFile &file)
{
    if (runStep(file.install, [&] { return ::renameat(directory, file.temp, directory, file.name.constData()); })
        == 0)
        return {};
    const int error = errno;
    if (error != EACCES && error != EPERM)
        return {Outcome::Untouched, saveProblem(file.path, error)};
    Opened temp = openRecordFile(directory, file.path, file.temp, O_RDONLY, QStringLiteral("leggere"));
    QByteArray bytes;
    if (!temp.fd.isOpen() || !readUpTo(temp.fd.get(), kRecordReadBound, bytes))
        return {Outcome::Untouched, saveProblem(file.path, error)};
    Outcome outcome = rewriteInPlace(directory, file, bytes, file.rewrite);
    if (outcome.result == Outcome::Done)
        ::unlinkat(directory, file.temp, 0);
    return outcome;
}

void removeTemps(int directory)
{
    ::unlinkat(directory, kScoreTempName, 0);
    ::unlinkat(directory, kHolderTempName, 0);
}

// A save cut short by a kill or a power loss: a committed one is finished, one
// that was not committed is thrown away. Anything but a plain file at the
// save's own names was planted there and is never put in place. A step that
// fails leaves the mark for the next try.
void finishInterruptedSave(int directory)
{
    struct stat info {};
    const bool marked = ::fstatat(directory, kCommitMarkName, &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (marked && S_ISREG(info.st_mode)) {
        for (const RecordFile &file : {scoreFileIn(QString()), holderFileIn(QString())}) {
            struct stat temp {};
            if (::fstatat(directory, file.temp, &temp, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // already in place
            if (!S_ISREG(temp.st_mode))
                ::unlinkat(directory, file.temp, 0);
            else if (install(directory, file).result != Outcome::Done)
                return;
        }
        if (::fsync(directory) == 0)
            runStep(RecordStep::Finish, [&] { return ::unlinkat(directory, kCommitMarkName, 0); });
        return;
    }
    if (marked)
        ::unlinkat(directory, kCommitMarkName, 0);
    removeTemps(directory);
}

// The record directory, opened once; every record file is reached through it.
Opened openDirectory(const QString &directory)
{
    const QString path = withoutFinalSlash(directory);
    const QByteArray name = QFile::encodeName(path);
    Opened opened;
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        opened.fd = Descriptor(fd);
        return opened;
    }
    opened.error = errno;
    struct stat info {};
    if (::lstat(name.constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
        opened.error = ELOOP;
        opened.refusal = QStringLiteral("La cartella dei record \"%1\" è un collegamento simbolico: "
                                        "il gioco non la segue.")
                             .arg(shown(path));
    } else {
        opened.refusal = QStringLiteral("Impossibile aprire la cartella dei record \"%1\": %2.")
                             .arg(shown(path), systemReason(opened.error));
    }
    return opened;
}

// Takes the directory's lock, waiting a while for another copy's save to end.
// Anyone who can read the directory can hold its lock for ever, so the wait
// has an end. Empty when locked; otherwise what went wrong, for the player.
QString lockDirectory(int directory, const QString &directoryPath, std::chrono::milliseconds wait)
{
    const QString path = withoutFinalSlash(directoryPath);
    const QDeadlineTimer deadline(wait);
    for (;;) {
        if (::flock(directory, LOCK_EX | LOCK_NB) == 0)
            return {};
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return QStringLiteral("Impossibile bloccare la cartella dei record \"%1\": %2.")
                .arg(shown(path), systemReason(errno));
        if (deadline.hasExpired())
            return QStringLiteral("Impossibile salvare il record: un altro programma tiene bloccata "
                                  "la cartella dei record \"%1\" da più di %2 secondi.")
                .arg(shown(path))
                .arg(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The permissions a new record file takes: those of the file it replaces, or
// read and write for every player of the machine.
mode_t permissionsFor(const struct stat &old, bool existed)
{
    return existed ? old.st_mode & 0777 : 0666;
}

struct Written {
    int error = 0;          // 0 when the file is whole
    bool refused = false;   // the directory took no new file
    QString problem;        // for the player
};

// Writes a file whole under the save's own name for it; a name that stands
// there already is a leftover and goes first.
Written writeTemp(int directory, const QString &directoryPath, const RecordFile &file, const QByteArray &bytes,
                  mode_t permissions)
{
    ::unlinkat(directory, file.temp, 0);
    const int fd = runStep(file.create, [&] {
        return ::openat(directory, file.temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    });
    if (fd < 0) {
        const int error = errno;
        return {error, isRefusal(error),
                QStringLiteral("Impossibile salvare il record nel file \"%1\": impossibile creare \"%2\": %3.")
                    .arg(shown(file.path), shown(directoryPath + QString::fromLatin1(file.temp)),
                         systemReason(error))};
    }
    Descriptor temp(fd);
    if (::fchmod(fd, permissions) != 0 || runStep(file.write, [&] { return writeAll(fd, bytes) ? 0 : -1; }) != 0
        || ::fsync(fd) != 0)
        return {errno, false, saveProblem(file.path, errno)};
    return {};
}

// The save in a directory that refuses new files: each file is rewritten in
// place, the score first. Should the name fail, the old score goes back.
void saveInPlace(int directory, const RecordFile &score, const RecordFile &holder, const QByteArray &newScore,
                 const QByteArray &newHolder, const QByteArray &oldScore, bool oldScoreWhole)
{
    QByteArray oldHolder;
    bool oldHolderWhole = false;
    Opened opened = openRecordFile(directory, holder.path, holder.name, O_RDONLY, QStringLiteral("leggere"));
    if (opened.fd.isOpen() && readUpTo(opened.fd.get(), kRecordReadBound + 1, oldHolder))
        oldHolderWhole = oldHolder.size() <= kRecordReadBound;

    auto restore = [&](const RecordFile &file, const QByteArray &old, bool whole, Held now) {
        if (!whole)
            return now;
        const Outcome back = rewriteInPlace(directory, file, old, file.restore);
        return back.result == Outcome::Done ? Held::Old : back.result == Outcome::Untouched ? now : Held::Unknown;
    };

    const Outcome first = rewriteInPlace(directory, score, newScore, score.rewrite);
    if (first.result == Outcome::Untouched)
        saveFailed(first.problem, Held::Old, Held::Old);
    if (first.result == Outcome::Damaged)
        saveFailed(first.problem, restore(score, oldScore, oldScoreWhole, Held::Unknown), Held::Old);

    const Outcome second = rewriteInPlace(directory, holder, newHolder, holder.rewrite);
    if (second.result == Outcome::Done)
        return;
    const Held holderNow = second.result == Outcome::Untouched
        ? Held::Old
        : restore(holder, oldHolder, oldHolderWhole, Held::Unknown);
    // The old score goes back only beside the old name.
    const Held scoreNow = holderNow == Held::Old ? restore(score, oldScore, oldScoreWhole, Held::New) : Held::New;
    saveFailed(second.problem, scoreNow, holderNow);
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
        throw Failure(openRefusal(path, errno, what));
    const Opened opened = openRecordFile(AT_FDCWD, path, name, O_WRONLY | O_APPEND, what);
    if (!opened.fd.isOpen())
        throw Failure(opened.refusal);
}

QString readWholeFile(const QString &path)
{
    const Opened opened = openRecordFile(AT_FDCWD, path, QFile::encodeName(path), O_RDONLY,
                                         QStringLiteral("leggere"));
    if (!opened.fd.isOpen())
        throw Failure(opened.refusal);
    QByteArray bytes;
    if (!readUpTo(opened.fd.get(), kRecordReadBound, bytes))
        throw Failure(openRefusal(path, errno, QStringLiteral("leggere")));
    return fromAnsi(bytes);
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

RecordStartLock::RecordStartLock(const QString &directory)
{
    Opened opened = openDirectory(directoryText(directory));
    if (opened.error == ELOOP)
        throw Failure(opened.refusal);
    // A directory that cannot be opened: the record files' own opening says
    // what is wrong. One that stays locked: the game starts all the same.
    if (!opened.fd.isOpen()
        || !lockDirectory(opened.fd.get(), directory, std::min(g_lockWait, kStartLockWait)).isEmpty())
        return;
    finishInterruptedSave(opened.fd.get());
    m_directory = opened.fd.release();
}

RecordStartLock::~RecordStartLock()
{
    if (m_directory >= 0)
        ::close(m_directory); // and the lock goes with it
}

bool saveRecord(const QString &directory, const QString &score, const QString &name)
{
    const QString directoryPath = directoryText(directory);
    const RecordFile scoreFile = scoreFileIn(directoryPath);
    const RecordFile holderFile = holderFileIn(directoryPath);

    Opened opened = openDirectory(directoryPath);
    if (!opened.fd.isOpen())
        saveFailed(opened.refusal, Held::Old, Held::Old);
    const int dir = opened.fd.get();
    const QString busy = lockDirectory(dir, directory, g_lockWait);
    if (!busy.isEmpty())
        saveFailed(busy, Held::Old, Held::Old);
    finishInterruptedSave(dir);

    // Under the lock, the record as it stands now: another copy may have
    // saved a higher score since this game read it.
    QByteArray oldScore;
    bool oldScoreWhole = true;
    struct stat scoreInfo {};
    Opened current = openRecordFile(dir, scoreFile.path, scoreFile.name, O_RDONLY, QStringLiteral("leggere"));
    const bool hadScore = current.fd.isOpen();
    if (!hadScore && current.error != ENOENT)
        saveFailed(current.refusal, Held::Old, Held::Old);
    if (hadScore) {
        if (::fstat(current.fd.get(), &scoreInfo) != 0
            || !readUpTo(current.fd.get(), kRecordReadBound + 1, oldScore))
            saveFailed(openRefusal(scoreFile.path, errno, QStringLiteral("leggere")), Held::Old, Held::Old);
        oldScoreWhole = oldScore.size() <= kRecordReadBound;
        oldScore.truncate(kRecordReadBound);
        current.fd = Descriptor();
    }
    struct stat holderInfo {};
    const bool hadHolder = ::fstatat(dir, holderFile.name.constData(), &holderInfo, AT_SYMLINK_NOFOLLOW) == 0;
    if (hadHolder && S_ISLNK(holderInfo.st_mode))
        saveFailed(linkRefusal(holderFile.path), Held::Old, Held::Old);
    if (hadHolder && !S_ISREG(holderInfo.st_mode))
        saveFailed(notPlainRefusal(holderFile.path), Held::Old, Held::Old);

    if (!isNewRecord(fromAnsi(oldScore), score))
        return false;

    // A mark still there belongs to a save that could not be finished: it must
    // not take the files this save is about to write for its own.
    ::unlinkat(dir, kCommitMarkName, 0);
    const QByteArray newScore = recordBytes(score);
    const QByteArray newHolder = recordBytes(name);
    Written written = writeTemp(dir, directoryPath, scoreFile, newScore, permissionsFor(scoreInfo, hadScore));
    if (written.error == 0)
        written = writeTemp(dir, directoryPath, holderFile, newHolder, permissionsFor(holderInfo, hadHolder));
    if (written.error != 0) {
        removeTemps(dir);
        if (!written.refused)
            saveFailed(written.problem, Held::Old, Held::Old);
        // The directory takes no new file: the two files change in place.
        saveInPlace(dir, scoreFile, holderFile, newScore, newHolder, oldScore, oldScoreWhole);
        return true;
    }

    // Both new files are whole: the mark makes them the record.
    int mark = -1;
    if (::fsync(dir) != 0
        || (mark = runStep(RecordStep::Commit, [&] {
                return ::openat(dir, kCommitMarkName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            })) < 0) {
        const int error = errno;
        removeTemps(dir);
        saveFailed(directoryProblem(directory, error), Held::Old, Held::Old);
    }
    ::close(mark);
    if (::fsync(dir) != 0) {
        const int error = errno;
        // The mark may not last: take it back, as if nothing was committed.
        if (runStep(RecordStep::Uncommit, [&] { return ::unlinkat(dir, kCommitMarkName, 0); }) != 0)
            saveFailed(directoryProblem(directory, error), Held::Old, Held::Old, true);
        removeTemps(dir);
        saveFailed(directoryProblem(directory, error), Held::Old, Held::Old);
    }

    const Outcome first = install(dir, scoreFile);
    if (first.result == Outcome::Untouched) {
        // Nothing is in place yet: the save is taken back whole.
        if (runStep(RecordStep::Uncommit, [&] { return ::unlinkat(dir, kCommitMarkName, 0); }) != 0)
            saveFailed(first.problem, Held::Old, Held::Old, true);
        ::fsync(dir);
        removeTemps(dir);
        saveFailed(first.problem, Held::Old, Held::Old);
    }
    // From here on the save only goes forward; the mark and the file not yet
    // in place stay for the next start to finish.
    if (first.result == Outcome::Damaged)
        saveFailed(first.problem, Held::Unknown, Held::Old, true);
    const Outcome second = install(dir, holderFile);
    if (second.result != Outcome::Done)
        saveFailed(second.problem, Held::New,
                   second.result == Outcome::Untouched ? Held::Old : Held::Unknown, true);

    // Once both renames last, the mark is no longer needed; a mark left
    // behind with no file to put in place is harmless.
    if (::fsync(dir) == 0)
        runStep(RecordStep::Finish, [&] { return ::unlinkat(dir, kCommitMarkName, 0); });
    return true;
}

void setRecordFault(std::function<int(RecordStep)> fault)
{
    g_fault = std::move(fault);
}

void setRecordLockWait(std::chrono::milliseconds wait)
{
    g_lockWait = wait;
}
