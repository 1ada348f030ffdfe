#include "game/recordstore.h"

#include "game/filecalls.h"
#include "platform/ansi.h"
#include "platform/failure.h"
#include "platform/numbers.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A save never opens a record file by its name for writing while it can put a
// new file in its place: it writes the new score and the new name whole under
// fresh names of its own, marks the pair as committed, and only then renames
// the two files over the old ones. A rename replaces whatever stands at the
// name, a link included, and never writes through it. Every step goes through
// one descriptor of the record directory, locked for the whole save, so
// nothing is looked up by path twice and two copies of the game never save at
// once. The directory is shared by every player of the machine: nothing a
// player leaves there can take a name a save needs, and what a mark names is
// put in place only when it holds what the mark says, with one name, and only
// over the pair the mark replaces.

using files::Descriptor;

namespace {

std::function<int(RecordStep)> g_fault;
// How long a save waits for another copy's save to end, and how long a start
// does: a start that waits shows no window meanwhile, so it gives up sooner.
std::chrono::milliseconds g_lockWait = std::chrono::seconds(10);
const std::chrono::milliseconds kStartLockWait = std::chrono::seconds(3);

// The longest file a save writes, with room to spare: a name the name prompt
// takes whole, in the Western code page, and its line end. A pending file
// longer than this was not written by the game.
constexpr qsizetype kPendingBound = 64 * 1024;
// A mark names two files and four digests in a few hundred bytes.
constexpr qsizetype kMarkBound = 1024;
constexpr int kRandomLength = 12;

// The permissions of a record file: every player of the machine may beat the
// record. The mark is only read by others.
constexpr mode_t kRecordMode = 0666;
constexpr mode_t kMarkMode = 0644;

// Runs the system call of one step, unless a test makes the step fail; the
// call returns 0 or an error number.
template <typename Call>
int runStep(RecordStep step, Call call)
{
    if (g_fault) {
        if (const int error = g_fault(step))
            return error;
    }
    return call();
}

// What the directory's permissions refuse this player, rather than a fault.
bool isRefusal(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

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

QString manyNamesRefusal(const QString &path)
{
    return QStringLiteral("Il file dei record \"%1\" ha anche un altro nome (un collegamento fisico): "
                          "il gioco non lo legge e non vi scrive.")
        .arg(shown(path));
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
        .arg(shown(withoutFinalSlash(directory)), systemReason(error));
}

QString saveProblem(const QString &path, int error)
{
    return QStringLiteral("Impossibile salvare il record nel file \"%1\": %2.")
        .arg(shown(path), systemReason(error));
}

// What the two files hold after a save that failed, in the failure's message:
// the old text, the text of the save, or possibly a part of it.
enum class Held { Old, New, Unknown };

// Whose save it was: this one's, or an earlier one that this save found not
// finished and could not finish either.
enum class Whose { This, Earlier };

QString heldText(Held score, Held holder, bool pending, Whose whose)
{
    const bool earlier = whose == Whose::Earlier;
    QString text;
    if (score == Held::Old && holder == Held::Old) {
        text = QStringLiteral("I file dei record sono rimasti come prima.");
    } else {
        const auto part = [&](Held held, const QString &oldText, const QString &newText, const QString &earlierText) {
            if (held == Held::Unknown)
                return QStringLiteral("potrebbe essere stato scritto solo in parte");
            return held == Held::Old ? oldText : earlier ? earlierText : newText;
        };
        text = QStringLiteral("Ora il file del punteggio %1 e il file del nome %2.")
                   .arg(part(score, QStringLiteral("contiene ancora il vecchio punteggio"),
                             QStringLiteral("contiene il nuovo punteggio"),
                             QStringLiteral("contiene il punteggio di quel salvataggio")),
                        part(holder, QStringLiteral("contiene ancora il vecchio nome"),
                             QStringLiteral("contiene il nuovo nome"),
                             QStringLiteral("contiene il nome di quel salvataggio")));
    }
    if (earlier)
        text = QStringLiteral("Un salvataggio precedente del record non è stato completato. ") + text
            + QStringLiteral(" Il tuo record non è stato salvato.");
    if (pending)
        text += earlier ? QStringLiteral(" Alla prossima partenza il gioco proverà a completare il salvataggio "
                                         "precedente.")
                        : QStringLiteral(" Alla prossima partenza il gioco proverà a completare il salvataggio.");
    return text;
}

[[noreturn]] void saveFailed(const QString &problem, Held score, Held holder, bool pending = false,
                             Whose whose = Whose::This)
{
    throw Failure(problem + u' ' + heldText(score, holder, pending, whose));
}

struct Opened {
    Descriptor fd;
    struct stat info {};
    int error = 0;   // why it could not be opened: ENOENT when missing
    QString refusal; // the same, for the player
};

// Opens a record file in the directory (a descriptor, or AT_FDCWD for a full
// name) without following a link and without waiting on anything that is not
// a plain file, and only when it has no other name. It never creates the
// file.
Opened openRecordFile(int directory, const QString &path, const QByteArray &name, int flags,
                      const QString &what)
{
    Opened opened;
    opened.error = files::openIn(directory, name, flags, 0, opened.fd);
    if (opened.error != 0) {
        // A directory or a fifo fails to open for writing with a reason of
        // its own that tells the player nothing: name what stands there.
        struct stat info {};
        if (opened.error != ELOOP && files::statIn(directory, name, info) == 0) {
            if (S_ISLNK(info.st_mode))
                opened.refusal = linkRefusal(path);
            else if (!S_ISREG(info.st_mode))
                opened.refusal = notPlainRefusal(path);
        }
        if (opened.refusal.isEmpty())
            opened.refusal = openRefusal(path, opened.error, what);
        return opened;
    }
    if (const int error = files::statOf(opened.fd.get(), opened.info)) {
        opened.fd.close();
        opened.error = error;
        opened.refusal = openRefusal(path, error, what);
    } else if (!S_ISREG(opened.info.st_mode)) {
        opened.fd.close();
        opened.error = EINVAL;
        opened.refusal = notPlainRefusal(path);
    } else if (opened.info.st_nlink != 1) {
        // A second name may lie outside the directory, on someone's own file.
        opened.fd.close();
        opened.error = EMLINK;
        opened.refusal = manyNamesRefusal(path);
    }
    return opened;
}

// What a file holds, as a mark records it: its length and the digest of its
// first kPendingBound bytes. A missing file has none.
struct Fingerprint {
    qint64 size = -1;
    QByteArray digest;

    static Fingerprint of(qint64 size, const QByteArray &bytes)
    {
        return {size, QCryptographicHash::hash(bytes.left(kPendingBound), QCryptographicHash::Sha256).toHex()};
    }
    static Fingerprint of(const QByteArray &bytes) { return of(bytes.size(), bytes); }

    bool operator==(const Fingerprint &) const = default;

    QByteArray text() const { return size < 0 ? QByteArray("-") : QByteArray::number(size) + ':' + digest; }

    static std::optional<Fingerprint> parse(const QByteArray &text)
    {
        if (text == "-")
            return Fingerprint{};
        const qsizetype colon = text.indexOf(':');
        bool ok = false;
        const qint64 size = text.left(colon).toLongLong(&ok);
        const QByteArray digest = text.mid(colon + 1);
        if (colon < 0 || !ok || size < 0 || digest.size() != 64
            || !std::all_of(digest.begin(), digest.end(), [](char c) { return std::isxdigit(uchar(c)); }))
            return std::nullopt;
        return Fingerprint{size, digest.toLower()};
    }
};

// A record file as it stands: what it holds and its fingerprint. Read up to
// one byte beyond kPendingBound, so a longer file is known not to be whole.
struct Current {
    QByteArray bytes;
    Fingerprint print; // size -1: missing
    bool whole = true; // bytes is every byte of the file

    // The text to put back should a rewrite in place fail.
    std::optional<QByteArray> restorable() const
    {
        return whole && print.size >= 0 ? std::optional<QByteArray>(bytes) : std::nullopt;
    }
};

// One of the two record files, with the names and steps of its save.
struct RecordFile {
    QString path;
    QByteArray name;
    RecordStep create, chmod, write, sync, install, rewrite, restore;
};

RecordFile scoreFileIn(const QString &directory)
{
    return {directory + kScoreFile,          QFile::encodeName(kScoreFile), RecordStep::CreateScoreTemp,
            RecordStep::ChmodScoreTemp,      RecordStep::WriteScoreTemp,    RecordStep::SyncScoreTemp,
            RecordStep::InstallScore,        RecordStep::RewriteScore,      RecordStep::RestoreScore};
}

RecordFile holderFileIn(const QString &directory)
{
    return {directory + kHolderFile,         QFile::encodeName(kHolderFile), RecordStep::CreateHolderTemp,
            RecordStep::ChmodHolderTemp,     RecordStep::WriteHolderTemp,    RecordStep::SyncHolderTemp,
            RecordStep::InstallHolder,       RecordStep::RewriteHolder,      RecordStep::RestoreHolder};
}

// Reads a record file as it stands; a missing one is no error.
std::optional<Current> readCurrent(int directory, const RecordFile &file, QString &refusal)
{
    Current current;
    Opened opened = openRecordFile(directory, file.path, file.name, O_RDONLY, QStringLiteral("leggere"));
    if (opened.error == ENOENT)
        return current;
    if (!opened.fd.isOpen()) {
        refusal = opened.refusal;
        return std::nullopt;
    }
    if (const int error = files::readUpTo(opened.fd.get(), kPendingBound + 1, current.bytes)) {
        refusal = openRefusal(file.path, error, QStringLiteral("leggere"));
        return std::nullopt;
    }
    current.print = Fingerprint::of(opened.info.st_size, current.bytes);
    current.whole = current.bytes.size() <= kPendingBound && current.bytes.size() == opened.info.st_size;
    return current;
}

// The save's own names: the prefix, twelve letters and digits, the suffix.
QByteArray freshName(const char *suffix)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name(kSaveNamePrefix);
    for (int i = 0; i < kRandomLength; ++i)
        name += letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)];
    return name + suffix;
}

bool isSaveName(const QByteArray &name, const char *suffix)
{
    const QByteArray prefix(kSaveNamePrefix);
    if (name.size() != prefix.size() + kRandomLength + qsizetype(std::strlen(suffix)) || !name.startsWith(prefix)
        || !name.endsWith(suffix))
        return false;
    const QByteArray random = name.mid(prefix.size(), kRandomLength);
    return std::all_of(random.begin(), random.end(), [](char c) { return std::isalnum(uchar(c)); });
}

// Creates a file under a fresh name of the save's own, never one that stands
// already: another player's file at a name only makes it pick another.
int createFresh(int directory, const char *suffix, RecordStep step, QByteArray &name, Descriptor &fd)
{
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        name = freshName(suffix);
        error = runStep(step, [&] {
            return files::openIn(directory, name, O_WRONLY | O_CREAT | O_EXCL, 0600, fd);
        });
    }
    if (error != 0)
        name.clear();
    return error;
}

struct Written {
    QByteArray name;      // the file's name in the directory, once whole
    int error = 0;        // 0 when the file is whole
    bool refused = false; // the directory took no new file
    QString problem;      // for the player
};

// Writes bytes whole into a new file of the save beside the record file,
// readable and writable by every player, and synced to the disk.
Written writePending(int directory, const QString &directoryPath, const RecordFile &file, const QByteArray &bytes)
{
    Written written;
    Descriptor fd;
    QByteArray name;
    if (const int error = createFresh(directory, kPendingSuffix, file.create, name, fd)) {
        written.error = error;
        written.refused = isRefusal(error);
        written.problem = QStringLiteral("Impossibile salvare il record nel file \"%1\": impossibile creare un "
                                         "file nuovo nella cartella \"%2\": %3.")
                              .arg(shown(file.path), shown(withoutFinalSlash(directoryPath)), systemReason(error));
        return written;
    }
    int error = runStep(file.chmod, [&] { return files::chmodOf(fd.get(), kRecordMode); });
    if (error == 0)
        error = runStep(file.write, [&] { return files::writeAll(fd.get(), bytes); });
    if (error == 0)
        error = runStep(file.sync, [&] { return files::syncOf(fd.get()); });
    if (error != 0) {
        files::removeIn(directory, name);
        written.error = error;
        written.problem = saveProblem(file.path, error);
        return written;
    }
    written.name = name;
    return written;
}

// How a write into a record file went: done, the file as it was before, or
// the file possibly changed in part.
struct Outcome {
    enum { Done, Untouched, Damaged } result = Done;
    QString problem; // for the player, when not done
};

// Rewrites an existing record file in place, through a descriptor that is a
// plain file with one name, reached without a link. The new bytes go over
// the old ones before the rest is cut off, so a score file cut short by a
// kill still reads the old score or the new one.
Outcome rewriteInPlace(int directory, const RecordFile &file, const QByteArray &bytes, RecordStep step)
{
    if (const int error = runStep(step, [] { return 0; }))
        return {Outcome::Untouched, saveProblem(file.path, error)};
    Opened opened = openRecordFile(directory, file.path, file.name, O_WRONLY, QStringLiteral("aprire in scrittura"));
    if (!opened.fd.isOpen())
        return {Outcome::Untouched, opened.refusal};
    const int fd = opened.fd.get();
    int error = files::writeAll(fd, bytes);
    if (error == 0)
        error = runStep(RecordStep::TruncateInPlace, [&] { return files::truncateTo(fd, off_t(bytes.size())); });
    if (error == 0)
        error = runStep(RecordStep::SyncInPlace, [&] { return files::syncOf(fd); });
    if (error != 0)
        return {Outcome::Damaged, saveProblem(file.path, error)};
    return {};
}

// Rewrites in place; should that stop halfway, the old text goes back when it
// is known whole.
Outcome rewriteOrRestore(int directory, const RecordFile &file, const QByteArray &bytes,
                         const std::optional<QByteArray> &old)
{
    Outcome outcome = rewriteInPlace(directory, file, bytes, file.rewrite);
    if (outcome.result == Outcome::Damaged && old
        && rewriteInPlace(directory, file, *old, file.restore).result == Outcome::Done)
        outcome.result = Outcome::Untouched;
    return outcome;
}

// Puts bytes in place of the record file. A pending file of this player's
// that holds them is renamed over it; without one, a new one is written
// first. Where the directory lets this player put no file in place of this
// one (a directory with the sticky bit, where only the owner of a file may
// replace it), or takes no new file, the record file is rewritten in place
// with the same bytes, whole.
Outcome putInPlace(int directory, const QString &directoryPath, const RecordFile &file, const QByteArray &bytes,
                   const std::optional<QByteArray> &old, QByteArray pending = {})
{
    QByteArray written;
    if (pending.isEmpty()) {
        const Written fresh = writePending(directory, directoryPath, file, bytes);
        if (fresh.refused)
            return rewriteOrRestore(directory, file, bytes, old);
        if (fresh.error != 0)
            return {Outcome::Untouched, fresh.problem};
        pending = written = fresh.name;
    }
    const int error = runStep(file.install, [&] { return files::renameIn(directory, pending, file.name); });
    if (error == 0)
        return {};
    Outcome outcome{Outcome::Untouched, saveProblem(file.path, error)};
    if (error == EACCES || error == EPERM)
        outcome = rewriteOrRestore(directory, file, bytes, old);
    if (outcome.result == Outcome::Done || !written.isEmpty())
        files::removeIn(directory, pending);
    return outcome;
}

// A mark: the pending file and the fingerprints of each record file, the new
// one and the one it replaces.
struct Mark {
    struct Entry {
        QByteArray pending;
        Fingerprint after;
        Fingerprint before;
    } score, holder;

    QByteArray text() const
    {
        QByteArray text = "minimo-commit 1\n";
        for (const Entry *entry : {&score, &holder})
            text += entry->pending + ' ' + entry->after.text() + ' ' + entry->before.text() + '\n';
        return text;
    }

    static std::optional<Mark> parse(const QByteArray &text)
    {
        const QList<QByteArray> lines = text.split('\n');
        if (lines.size() != 4 || lines[0] != "minimo-commit 1" || !lines[3].isEmpty())
            return std::nullopt;
        Mark mark;
        Entry *entries[] = {&mark.score, &mark.holder};
        for (int i = 0; i < 2; ++i) {
            const QList<QByteArray> fields = lines[i + 1].split(' ');
            if (fields.size() != 3 || !isSaveName(fields[0], kPendingSuffix))
                return std::nullopt;
            const auto after = Fingerprint::parse(fields[1]);
            const auto before = Fingerprint::parse(fields[2]);
            if (!after || !before || after->size < 0 || after->size > kPendingBound)
                return std::nullopt;
            *entries[i] = {fields[0], *after, *before};
        }
        return mark;
    }
};

// Writes the mark whole under a fresh name, readable by every player.
int writeMark(int directory, const Mark &mark, QByteArray &name)
{
    Descriptor fd;
    int error = createFresh(directory, kMarkSuffix, RecordStep::Commit, name, fd);
    if (error != 0)
        return error;
    error = runStep(RecordStep::WriteMark, [&] { return files::writeAll(fd.get(), mark.text()); });
    if (error == 0)
        error = runStep(RecordStep::ChmodMark, [&] { return files::chmodOf(fd.get(), kMarkMode); });
    if (error == 0)
        error = runStep(RecordStep::SyncMark, [&] { return files::syncOf(fd.get()); });
    if (error != 0) {
        files::removeIn(directory, name);
        name.clear();
    }
    return error;
}

// Reads a file that a mark or a listing names: a plain file with one name, at
// most limit bytes long.
std::optional<QByteArray> readSmallFile(int directory, const QByteArray &name, qsizetype limit,
                                        struct stat &info)
{
    const Opened opened = openRecordFile(directory, QString(), name, O_RDONLY, QString());
    QByteArray bytes;
    if (!opened.fd.isOpen() || opened.info.st_size > limit
        || files::readUpTo(opened.fd.get(), limit + 1, bytes) != 0 || bytes.size() != opened.info.st_size)
        return std::nullopt;
    info = opened.info;
    return bytes;
}

// What finding the saves left in the directory came to.
struct Recovery {
    bool stuck = false; // a committed save could not be finished, and stays
    QString problem;
    Held score = Held::Old;
    Held holder = Held::Old;
    Whose whose = Whose::Earlier;
};

// Finishes a save that a kill, a power loss or a failure cut short after it
// was committed, and clears what saves left that was not. Runs under the
// directory's lock, so no save is under way meanwhile.
//
// A mark is finished only when it and the pending files it needs are plain
// files with one name that hold exactly what the mark says, and each record
// file holds what it held before the save or already its new text. A record
// file that holds anything else means that the mark was finished already and
// a newer record saved since, where the mark could not be removed (another
// player's, in a directory with the sticky bit): it is never applied again.
// A pending file is renamed into place only when this player wrote it with
// the record's permissions; another player's is copied, so the record files
// are always open to every player.
Recovery finishInterruptedSaves(int directory, const QString &directoryPath)
{
    QList<QByteArray> names;
    if (const int error = files::namesIn(directory, names))
        return {true, directoryProblem(directoryPath, error), Held::Old, Held::Old, Whose::This};
    std::sort(names.begin(), names.end());
    const RecordFile recordFiles[] = {scoreFileIn(directoryPath), holderFileIn(directoryPath)};
    const uid_t me = ::geteuid();

    QSet<QByteArray> kept; // pending files that a mark still standing names
    const auto keep = [&](const Mark &mark) {
        kept.insert(mark.score.pending);
        kept.insert(mark.holder.pending);
    };
    // Once a mark is removed its pending files go too. Another player's mark
    // in a directory with the sticky bit stays, and so do its files.
    const auto removed = [&](int error, const Mark &mark) {
        if (error != 0) {
            keep(mark);
            return;
        }
        files::removeIn(directory, mark.score.pending);
        files::removeIn(directory, mark.holder.pending);
    };
    const auto discard = [&](const QByteArray &markName, const Mark &mark) {
        removed(files::removeIn(directory, markName), mark);
    };

    for (const QByteArray &markName : std::as_const(names)) {
        if (!isSaveName(markName, kMarkSuffix))
            continue;
        struct stat markInfo {};
        const auto markText = readSmallFile(directory, markName, kMarkBound, markInfo);
        const auto mark = markText ? Mark::parse(*markText) : std::nullopt;
        if (!mark) {
            files::removeIn(directory, markName);
            continue;
        }
        const Mark::Entry *entries[] = {&mark->score, &mark->holder};

        enum class State { Before, After, Neither } state[2];
        Current current[2];
        bool judged = true;
        for (int i = 0; i < 2; ++i) {
            QString ignored;
            const auto now = readCurrent(directory, recordFiles[i], ignored);
            if (!now) {
                judged = false; // the record file itself is refused
                break;
            }
            current[i] = *now;
            state[i] = current[i].print == entries[i]->after ? State::After
                : current[i].print == entries[i]->before     ? State::Before
                                                             : State::Neither;
        }
        if (!judged) {
            keep(*mark);
            continue;
        }
        if (state[0] == State::Neither || state[1] == State::Neither
            || (state[0] == State::After && state[1] == State::After)) {
            // Finished, and maybe replaced since by a newer record.
            discard(markName, *mark);
            continue;
        }

        // The pending files still needed, checked against the mark.
        QByteArray bytes[2];
        bool ours[2] = {false, false};
        bool genuine = true;
        for (int i = 0; i < 2 && genuine; ++i) {
            if (state[i] != State::Before)
                continue;
            struct stat info {};
            const auto held = readSmallFile(directory, entries[i]->pending, kPendingBound, info);
            genuine = held && Fingerprint::of(*held) == entries[i]->after;
            if (genuine) {
                bytes[i] = *held;
                ours[i] = info.st_uid == me && (info.st_mode & 07777) == kRecordMode;
            }
        }
        if (!genuine) {
            // No save of the game's leaves a mark without its files.
            discard(markName, *mark);
            continue;
        }

        Held held[2] = {state[0] == State::After ? Held::New : Held::Old,
                        state[1] == State::After ? Held::New : Held::Old};
        for (int i = 0; i < 2; ++i) {
            if (state[i] != State::Before)
                continue;
            const Outcome outcome = putInPlace(directory, directoryPath, recordFiles[i], bytes[i],
                                               current[i].restorable(), ours[i] ? entries[i]->pending : QByteArray());
            if (outcome.result != Outcome::Done) {
                held[i] = outcome.result == Outcome::Untouched ? Held::Old : Held::Unknown;
                return {true, outcome.problem, held[0], held[1], Whose::Earlier};
            }
            held[i] = Held::New;
        }
        if (const int error = runStep(RecordStep::SyncInstalled, [&] { return files::syncOf(directory); }))
            return {true, directoryProblem(directoryPath, error), Held::New, Held::New, Whose::Earlier};
        const int error = runStep(RecordStep::Finish, [&] { return files::removeIn(directory, markName); });
        if (error != 0 && !isRefusal(error))
            return {true, directoryProblem(directoryPath, error), Held::New, Held::New, Whose::Earlier};
        removed(error, *mark);
    }

    // Pending files that no mark names: a save cut short before its mark.
    for (const QByteArray &name : std::as_const(names)) {
        if (isSaveName(name, kPendingSuffix) && !kept.contains(name))
            files::removeIn(directory, name);
    }
    return {};
}

// The record directory, opened once; every record file is reached through it.
Opened openDirectory(const QString &directory)
{
    const QString path = withoutFinalSlash(directory);
    const QByteArray name = QFile::encodeName(path);
    Opened opened;
    opened.error = files::openDirectory(name, opened.fd);
    if (opened.error == 0)
        return opened;
    struct stat info {};
    if (files::statIn(AT_FDCWD, name, info) == 0 && S_ISLNK(info.st_mode)) {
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
        const int error = files::tryLock(directory);
        if (error == 0)
            return {};
        if (error != EWOULDBLOCK)
            return QStringLiteral("Impossibile bloccare la cartella dei record \"%1\": %2.")
                .arg(shown(path), systemReason(error));
        if (deadline.hasExpired())
            return QStringLiteral("Impossibile salvare il record: un altro programma tiene bloccata "
                                  "la cartella dei record \"%1\" da più di %2 secondi.")
                .arg(shown(path))
                .arg(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The save in a directory that refuses new files: each file is rewritten in
// place, the score first. Should the name fail, the old score goes back.
void saveInPlace(int directory, const RecordFile &score, const RecordFile &holder, const QByteArray &newScore,
                 const QByteArray &newHolder, const Current &oldScore, const Current &oldHolder)
{
    const Outcome first = rewriteOrRestore(directory, score, newScore, oldScore.restorable());
    if (first.result != Outcome::Done)
        saveFailed(first.problem, first.result == Outcome::Untouched ? Held::Old : Held::Unknown, Held::Old);

    const Outcome second = rewriteOrRestore(directory, holder, newHolder, oldHolder.restorable());
    if (second.result == Outcome::Done)
        return;
    const Held holderNow = second.result == Outcome::Untouched ? Held::Old : Held::Unknown;
    // The old score goes back only beside the old name.
    Held scoreNow = Held::New;
    if (holderNow == Held::Old && oldScore.restorable()) {
        const Outcome back = rewriteInPlace(directory, score, oldScore.bytes, score.restore);
        scoreNow = back.result == Outcome::Done ? Held::Old
            : back.result == Outcome::Untouched ? Held::New
                                                : Held::Unknown;
    }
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
    Descriptor created;
    const int error = files::openIn(AT_FDCWD, name, O_WRONLY | O_APPEND | O_CREAT | O_EXCL, kRecordMode, created);
    if (error == 0) {
        // A new record file: every player of the machine may beat the record,
        // whatever this player's umask.
        const int chmodError =
            runStep(RecordStep::ChmodRecordFile, [&] { return files::chmodOf(created.get(), kRecordMode); });
        if (chmodError != 0) {
            files::removeIn(AT_FDCWD, name);
            throw Failure(QStringLiteral("Impossibile aprire a ogni giocatore il file dei record \"%1\": %2.")
                              .arg(shown(path), systemReason(chmodError)));
        }
        return;
    }
    if (error != EEXIST)
        throw Failure(openRefusal(path, error, what));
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
    if (const int error = files::readUpTo(opened.fd.get(), kRecordReadBound, bytes))
        throw Failure(openRefusal(path, error, QStringLiteral("leggere")));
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
    // A save that cannot be finished now stays for the next try; the start
    // shows the files as they stand.
    finishInterruptedSaves(opened.fd.get(), directoryText(directory));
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
    const Recovery recovery = finishInterruptedSaves(dir, directoryPath);
    if (recovery.stuck)
        saveFailed(recovery.problem, recovery.score, recovery.holder, recovery.whose == Whose::Earlier,
                   recovery.whose);

    // Under the lock, the record as it stands now: another copy may have
    // saved a higher score since this game read it.
    QString refusal;
    const auto oldScore = readCurrent(dir, scoreFile, refusal);
    if (!oldScore)
        saveFailed(refusal, Held::Old, Held::Old);
    const auto oldHolder = readCurrent(dir, holderFile, refusal);
    if (!oldHolder)
        saveFailed(refusal, Held::Old, Held::Old);
    if (!isNewRecord(fromAnsi(oldScore->bytes.left(kRecordReadBound)), score))
        return false;

    const QByteArray newScore = recordBytes(score);
    const QByteArray newHolder = recordBytes(name);
    Written scoreTemp = writePending(dir, directoryPath, scoreFile, newScore);
    Written holderTemp;
    if (scoreTemp.error == 0)
        holderTemp = writePending(dir, directoryPath, holderFile, newHolder);
    const auto removeTemps = [&] {
        for (const Written *temp : {&scoreTemp, &holderTemp}) {
            if (!temp->name.isEmpty())
                files::removeIn(dir, temp->name);
        }
    };
    if (scoreTemp.error != 0 || holderTemp.error != 0) {
        removeTemps();
        const Written &failed = scoreTemp.error != 0 ? scoreTemp : holderTemp;
        if (!failed.refused)
            saveFailed(failed.problem, Held::Old, Held::Old);
        // The directory takes no new file: the two files change in place.
        saveInPlace(dir, scoreFile, holderFile, newScore, newHolder, *oldScore, *oldHolder);
        return true;
    }

    // Both new files are whole: the mark makes them the record.
    const Mark mark{{scoreTemp.name, Fingerprint::of(newScore), oldScore->print},
                    {holderTemp.name, Fingerprint::of(newHolder), oldHolder->print}};
    QByteArray markName;
    int error = writeMark(dir, mark, markName);
    if (error == 0)
        error = runStep(RecordStep::SyncCommit, [&] { return files::syncOf(dir); });
    const auto takeBack = [&](const QString &problem) {
        // Nothing is in place yet: the save is taken back whole. A mark that
        // stays is finished by the next start.
        if (!markName.isEmpty()
            && runStep(RecordStep::Uncommit, [&] { return files::removeIn(dir, markName); }) != 0)
            saveFailed(problem, Held::Old, Held::Old, true);
        removeTemps();
        saveFailed(problem, Held::Old, Held::Old);
    };
    if (error != 0)
        takeBack(directoryProblem(directoryPath, error));

    const Outcome first = putInPlace(dir, directoryPath, scoreFile, newScore, oldScore->restorable(), scoreTemp.name);
    if (first.result == Outcome::Untouched)
        takeBack(first.problem);
    if (first.result == Outcome::Damaged) {
        // The score file holds neither score: no start can finish this save.
        files::removeIn(dir, markName);
        removeTemps();
        saveFailed(first.problem, Held::Unknown, Held::Old);
    }
    // From here on the save only goes forward; the mark and the file not yet
    // in place stay for the next start to finish.
    const Outcome second =
        putInPlace(dir, directoryPath, holderFile, newHolder, oldHolder->restorable(), holderTemp.name);
    if (second.result == Outcome::Untouched)
        saveFailed(second.problem, Held::New, Held::Old, true);
    if (second.result == Outcome::Damaged) {
        files::removeIn(dir, markName);
        removeTemps();
        saveFailed(second.problem, Held::New, Held::Unknown);
    }

    // Once both renames last, the mark is no longer needed.
    error = runStep(RecordStep::SyncInstalled, [&] { return files::syncOf(dir); });
    if (error == 0)
        error = runStep(RecordStep::Finish, [&] { return files::removeIn(dir, markName); });
    if (error != 0)
        saveFailed(directoryProblem(directoryPath, error), Held::New, Held::New, true);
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
