// The record on a machine shared by many players at once: links swapped in
// while the game saves, saves killed halfway, copies saving together, and a
// player who cannot write the record directory. The saves run for real, in
// this process or in copies of the recordsaver program.

#include "testmain.h"

#include "board/label.h"
#include "game/recordstore.h"
#include "recordfiles.h"
#include "platform/failure.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kSaver = QStringLiteral(RECORDSAVER);

// Long enough for a copy of the program to start on a machine under load;
// no test relies on anything happening sooner.
const int kPatience = 60000;

ino_t inodeOf(const QString &path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_ino;
}


// The names a save touches: the record files, and those of its own that
// stand in the directory now.
QList<QByteArray> namesASaveTouches(int directory)
{
    QList<QByteArray> names = {"minimo.txt", "nminimo.txt"};
    const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DIR *listing = fd >= 0 ? ::fdopendir(fd) : nullptr) {
        while (const dirent *entry = ::readdir(listing)) {
            if (std::strncmp(entry->d_name, kSaveNamePrefix, std::strlen(kSaveNamePrefix)) == 0)
                names.append(entry->d_name);
        }
        ::closedir(listing);
    } else if (fd >= 0) {
        ::close(fd);
    }
    return names;
}

// Another player of the machine, as fast as a thread can go: at every name a
// save touches, the record files' and the save's own as soon as they show,
// a link to someone else's file is renamed in, then a plain file, over and
// over.
class LinkSwapper
{
public:
    LinkSwapper(const QString &directory, const QString &target)
        : m_directory(::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
        , m_target(QFile::encodeName(target))
        , m_thread([this] { run(); })
    {
    }
    ~LinkSwapper() { stop(); }

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_directory >= 0)
            ::close(m_directory);
        m_directory = -1;
    }

    long swaps() const { return m_swaps; }

    // Whether a link stands at a name a save touches, right now.
    bool linkStands() const
    {
        for (const QByteArray &name : namesASaveTouches(m_directory)) {
            struct stat info {};
            if (::fstatat(m_directory, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
                return true;
        }
        return false;
    }

private:
    void run()
    {
        while (!m_stop) {
            for (const QByteArray &name : namesASaveTouches(m_directory)) {
                ::symlinkat(m_target.constData(), m_directory, ".link");
                if (::renameat(m_directory, ".link", m_directory, name.constData()) == 0)
                    ++m_swaps;
                const int fd = ::openat(m_directory, ".plain", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
                if (fd >= 0) {
                    ::write(fd, "0\r\n", 3);
                    ::close(fd);
                    ::renameat(m_directory, ".plain", m_directory, name.constData());
                }
            }
        }
    }

    int m_directory;
    QByteArray m_target;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_swaps{0};
    std::thread m_thread;
};

// A copy of the recordsaver program.
struct Saver {
    QProcess process;

    explicit Saver(const QStringList &arguments)
    {
        process.setProgram(kSaver);
        process.setArguments(arguments);
        process.start();
    }
    ~Saver()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kPatience);
        }
    }

    bool waitUntilReady()
    {
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(kPatience))
                return false;
        }
        return process.readLine() == "ready\n";
    }
    QString errors() { return QString::fromLocal8Bit(process.readAllStandardError()); }
};

// The record as the next game start shows it: the start first finishes or
// drops a save that was cut short.
QPair<QByteArray, QByteArray> recordAtNextStart(const QString &directory)
{
    { const RecordStartLock start(directory); }
    return {bytesOf(QDir(directory).filePath(kScoreFile)), bytesOf(QDir(directory).filePath(kHolderFile))};
}

// Players of the machine, by their user and group numbers: nobody, and two
// accounts that the machine need not know.
constexpr int kNobody = 65534;
constexpr int kStranger = 4242;
constexpr int kThirdPlayer = 4243;

QStringList as(int player, const QStringList &arguments)
{
    return QStringList{QStringLiteral("--as"), QString::number(player)} + arguments;
}

QStringList killedAt(RecordStep step, const QString &directory, const QString &score, const QString &name)
{
    return {QStringLiteral("killat"), QString::number(int(step)), directory, score, name};
}

// Runs a copy of the recordsaver program to its end: its exit status, or -1
// when it was killed; its messages go to errors.
int runSaver(const QStringList &arguments, QString &errors)
{
    Saver saver(arguments);
    if (!saver.process.waitForFinished(kPatience))
        return -2;
    errors = saver.errors();
    return saver.process.exitStatus() == QProcess::NormalExit ? saver.process.exitCode() : -1;
}

void setOwner(const QString &path, int player)
{
    QCOMPARE(::lchown(QFile::encodeName(path).constData(), uid_t(player), gid_t(player)), 0);
}

void setMode(const QString &path, mode_t mode)
{
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// A record directory that root made for every player, with this mode, and
// a record of 7 for Bea in files of root's open to all.
struct SharedRecords {
    QTemporaryDir base;
    QString path = base.filePath(QStringLiteral("records"));

    explicit SharedRecords(mode_t mode)
    {
        QVERIFY(QDir().mkdir(path));
        setMode(base.path(), 0755);
        setMode(path, mode);
        writeFile(file(kScoreFile), "7\r\n");
        writeFile(file(kHolderFile), "Bea\r\n");
        setMode(file(kScoreFile), 0666);
        setMode(file(kHolderFile), 0666);
    }
    QString file(const QString &name) const { return QDir(path).filePath(name); }
};

} // namespace

Q_DECLARE_METATYPE(RecordStep)

class TestRecordRace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void linkSwappedInDuringSavesIsNeverFollowed();
    void killedSaveLeavesOldOrNewPairAtNextStart_data();
    void killedSaveLeavesOldOrNewPairAtNextStart();
    void killsAtRandomMomentsNeverLeaveAMixedPair();
    void copiesSavingAtOnceKeepTheHighestPair();
    void directoryOnlyRootMayWriteGetsFilesRewrittenInPlace();
    void strangersLeftoversNeverStopASaveInAStickyDirectory();
    void hardLinkedRecordFileIsNeverWrittenOrRead();
    void strangersCommittedSaveIsPutInPlaceOpenToEveryPlayer();
    void anotherPlayersFinishedSaveIsNeverAppliedAgain();
};

void TestRecordRace::initTestCase()
{
    QVERIFY2(QFileInfo(kSaver).isExecutable(), qPrintable(kSaver));
}

// Whenever the link comes, the save either goes through or refuses; the file
// it points at, and the directory it lies in, never change. The saves go on
// until enough of them have met a link after their first look at the record
// files, when the links can only be renamed over or removed.
void TestRecordRace::linkSwappedInDuringSavesIsNeverFollowed()
{
    QTemporaryDir records;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("passwd"));
    writeFile(target, "root:x:0:0\n");
    writeFile(records.filePath(kScoreFile), "0\r\n");
    writeFile(records.filePath(kHolderFile), "Bea\r\n");

    int saves = 0;
    int saved = 0;
    int refused = 0;
    int metALink = 0;
    bool linkMet = false;
    LinkSwapper swapper(records.path(), target);
    setRecordFault([&](RecordStep) {
        linkMet = linkMet || swapper.linkStands();
        std::this_thread::yield();
        return 0;
    });
    auto noFaults = qScopeGuard([] { setRecordFault({}); });
    QDeadlineTimer deadline(std::chrono::seconds(45));
    for (int score = 1; (saves < 300 || metALink < 10) && !deadline.hasExpired(); ++score) {
        linkMet = false;
        try {
            saved += saveRecord(records.path(), QString::number(score), QStringLiteral("Anna")) ? 1 : 0;
        } catch (const Failure &) {
            ++refused;
        }
        ++saves;
        metALink += linkMet ? 1 : 0;
    }
    swapper.stop();
    qInfo("%d saves: %d saved, %d refused, %d met a link; %ld links swapped in", saves, saved, refused,
          metALink, swapper.swaps());

    QCOMPARE(bytesOf(target), QByteArray("root:x:0:0\n"));
    QCOMPARE(entriesOf(elsewhere.path()), QStringList({QStringLiteral("passwd")}));
    // The race was run: links came, and saves went on through them.
    QVERIFY2(metALink >= 10, qPrintable(QString::number(metALink)));
    QVERIFY(swapper.swaps() > 0);
    QVERIFY(saved > 0);
}

// A copy of the game killed at each step of its save: the next start shows
// the old pair or the new one, never half of each, and leaves nothing behind.
void TestRecordRace::killedSaveLeavesOldOrNewPairAtNextStart_data()
{
    QTest::addColumn<RecordStep>("step");
    QTest::addColumn<bool>("newPair");
    QTest::addRow("before_the_new_score_file") << RecordStep::CreateScoreTemp << false;
    QTest::addRow("while_writing_the_new_name") << RecordStep::WriteHolderTemp << false;
    QTest::addRow("before_the_commit_mark") << RecordStep::Commit << false;
    QTest::addRow("after_the_commit_mark") << RecordStep::InstallScore << true;
    QTest::addRow("between_the_two_renames") << RecordStep::InstallHolder << true;
    QTest::addRow("before_the_mark_goes") << RecordStep::Finish << true;
}

void TestRecordRace::killedSaveLeavesOldOrNewPairAtNextStart()
{
    QFETCH(RecordStep, step);
    QFETCH(bool, newPair);
    Game game;
    writeFile(game.recordPath(kScoreFile), "7\r\n");
    writeFile(game.recordPath(kHolderFile), "Bea\r\n");

    Saver saver({QStringLiteral("killat"), QString::number(int(step)), game.records.path(), QStringLiteral("12"),
                 QStringLiteral("Anna")});
    QVERIFY(saver.process.waitForFinished(kPatience));
    QCOMPARE(saver.process.exitStatus(), QProcess::CrashExit);

    game.show(QStringLiteral("Carla"));
    QCOMPARE(game.w()->lblpunti->caption(), newPair ? QStringLiteral("12\r\n") : QStringLiteral("7\r\n"));
    QCOMPARE(game.w()->lblnome->caption(), newPair ? QStringLiteral("Anna\r\n") : QStringLiteral("Bea\r\n"));
    QCOMPARE(entriesOf(game.records.path()), kJustTheRecordFiles);
}

// A copy that saves one record after another is killed at a random moment,
// many times over; after each kill the next start shows a pair that was saved
// together, never a lower one than before.
void TestRecordRace::killsAtRandomMomentsNeverLeaveAMixedPair()
{
    QTemporaryDir records;
    writeFile(records.filePath(kScoreFile), "0\r\n");
    writeFile(records.filePath(kHolderFile), "Giocatore 0\r\n");
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    qInfo("seed %u", seed);

    long last = 0;
    for (int round = 0; round < 40; ++round) {
        Saver saver({QStringLiteral("loop"), records.path(), QString::number(last + 1)});
        QVERIFY2(saver.waitUntilReady(), qPrintable(saver.errors()));
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(4000)));
        saver.process.kill();
        QVERIFY(saver.process.waitForFinished(kPatience));
        QVERIFY2(saver.process.exitStatus() == QProcess::CrashExit, qPrintable(saver.errors()));

        const auto [score, holder] = recordAtNextStart(records.path());
        QVERIFY2(score.endsWith("\r\n"), score.constData());
        const long n = score.chopped(2).toLong();
        QCOMPARE(holder, QStringLiteral("Giocatore %1\r\n").arg(n).toLatin1());
        QVERIFY2(n > last, qPrintable(QStringLiteral("%1 after %2").arg(n).arg(last)));
        QCOMPARE(entriesOf(records.path()), kJustTheRecordFiles);
        last = n;
    }
}

// Eight copies that all read an empty record save their scores at the same
// moment: the highest score stays, with its own name.
void TestRecordRace::copiesSavingAtOnceKeepTheHighestPair()
{
    for (int round = 0; round < 4; ++round) {
        QTemporaryDir records;
        writeFile(records.filePath(kScoreFile), QByteArray());
        writeFile(records.filePath(kHolderFile), QByteArray());

        QList<int> scores = {3, 8, 1, 6, 2, 7, 4, 5};
        std::rotate(scores.begin(), scores.begin() + round, scores.end());
        std::vector<std::unique_ptr<Saver>> savers;
        for (int score : scores)
            savers.push_back(std::make_unique<Saver>(QStringList{
                QStringLiteral("--wait-go"), QStringLiteral("save"), records.path(), QString::number(score),
                QStringLiteral("Giocatore %1").arg(score)}));
        for (auto &saver : savers)
            QVERIFY2(saver->waitUntilReady(), qPrintable(saver->errors()));
        for (auto &saver : savers) {
            saver->process.write("go\n");
            saver->process.closeWriteChannel();
        }
        for (int i = 0; i < int(savers.size()); ++i) {
            Saver &saver = *savers[size_t(i)];
            QVERIFY(saver.process.waitForFinished(kPatience));
            QCOMPARE(saver.process.exitStatus(), QProcess::NormalExit);
            // Saved, or beaten meanwhile by a higher score; the highest is saved.
            const int status = saver.process.exitCode();
            QVERIFY2(status == 0 || (status == 3 && scores[i] != 8), qPrintable(saver.errors()));
        }

        QCOMPARE(bytesOf(records.filePath(kScoreFile)), QByteArray("8\r\n"));
        QCOMPARE(bytesOf(records.filePath(kHolderFile)), QByteArray("Giocatore 8\r\n"));
        QCOMPARE(entriesOf(records.path()), kJustTheRecordFiles);
    }
}

// The record directory belongs to root with mode 0755, the files are open to
// all: a player saves by rewriting both files in place, and a lower score
// after it still writes nothing.
void TestRecordRace::directoryOnlyRootMayWriteGetsFilesRewrittenInPlace()
{
    QTemporaryDir base;
    const QString records = base.filePath(QStringLiteral("records"));
    QVERIFY(QDir().mkdir(records));
    const QString scorePath = QDir(records).filePath(kScoreFile);
    const QString holderPath = QDir(records).filePath(kHolderFile);
    writeFile(scorePath, "7\r\n");
    writeFile(holderPath, "Massimiliano\r\n");
    for (const QString &file : {scorePath, holderPath})
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0666), 0);
    QCOMPARE(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    // Root can write anywhere: the save runs as nobody. Anyone else cannot
    // write a directory of mode 0555, not even its owner.
    const bool asRoot = ::geteuid() == 0;
    QCOMPARE(::chmod(QFile::encodeName(records).constData(), asRoot ? 0755 : 0555), 0);
    auto writable = qScopeGuard([&] { ::chmod(QFile::encodeName(records).constData(), 0755); });
    const ino_t scoreInode = inodeOf(scorePath);
    const ino_t holderInode = inodeOf(holderPath);

    {
        Saver saver({QStringLiteral("--as-nobody"), QStringLiteral("save"), records, QStringLiteral("12"),
                     QStringLiteral("Anna")});
        QVERIFY(saver.process.waitForFinished(kPatience));
        QVERIFY2(saver.process.exitCode() == 0, qPrintable(saver.errors()));
    }
    QCOMPARE(bytesOf(scorePath), QByteArray("12\r\n"));
    QCOMPARE(bytesOf(holderPath), QByteArray("Anna\r\n"));
    QCOMPARE(inodeOf(scorePath), scoreInode);
    QCOMPARE(inodeOf(holderPath), holderInode);

    {
        Saver saver({QStringLiteral("--as-nobody"), QStringLiteral("save"), records, QStringLiteral("9"),
                     QStringLiteral("Bob")});
        QVERIFY(saver.process.waitForFinished(kPatience));
        QVERIFY2(saver.process.exitCode() == 3, qPrintable(saver.errors()));
    }
    QCOMPARE(bytesOf(scorePath), QByteArray("12\r\n"));
    QCOMPARE(bytesOf(holderPath), QByteArray("Anna\r\n"));
    QCOMPARE(entriesOf(records), kJustTheRecordFiles);
}

// In a directory with the sticky bit, where nobody may remove another
// player's files, another player's leftovers stand at names a save could
// take: an old save of theirs cut short, and files at the names the game
// once used and at names of the save's own kind. They stop no save.
void TestRecordRace::strangersLeftoversNeverStopASaveInAStickyDirectory()
{
    if (::geteuid() != 0)
        QSKIP("only root can act as other players");
    SharedRecords shared(01777);
    QString errors;
    QCOMPARE(runSaver(as(kStranger, killedAt(RecordStep::Commit, shared.path, "9", "Eve")), errors), -1);
    for (const QString &name : {QStringLiteral(".minimo.commit"), QStringLiteral(".minimo.txt.new"),
                                QStringLiteral(".nminimo.txt.new"), guessedSaveName(kMarkSuffix),
                                guessedSaveName(kPendingSuffix)}) {
        if (!QFileInfo::exists(shared.file(name)))
            writeFile(shared.file(name), QByteArray());
        setOwner(shared.file(name), kStranger);
    }

    for (const QString &score : {QStringLiteral("12"), QStringLiteral("13")})
        QVERIFY2(runSaver(as(kNobody, {QStringLiteral("save"), shared.path, score, QStringLiteral("Anna")}),
                          errors) == 0,
                 qPrintable(errors));
    QCOMPARE(bytesOf(shared.file(kScoreFile)), QByteArray("13\r\n"));
    QCOMPARE(bytesOf(shared.file(kHolderFile)), QByteArray("Anna\r\n"));
}

// Someone links a player's own private file to the score file's name in a
// directory where only root may create files, so that the player's save
// would rewrite it in place. The game neither writes nor reads a file with a
// second name, and says why.
void TestRecordRace::hardLinkedRecordFileIsNeverWrittenOrRead()
{
    if (::geteuid() != 0)
        QSKIP("only root can act as other players");
    SharedRecords shared(0755);
    const QString secret = shared.base.filePath(QStringLiteral("private.txt"));
    writeFile(secret, "my secret\n");
    setOwner(secret, kNobody);
    setMode(secret, 0600);
    QVERIFY(QFile::remove(shared.file(kScoreFile)));
    QCOMPARE(::link(QFile::encodeName(secret).constData(), QFile::encodeName(shared.file(kScoreFile)).constData()),
             0);

    QString errors;
    QCOMPARE(runSaver(as(kNobody, {QStringLiteral("save"), shared.path, QStringLiteral("12"), QStringLiteral("Anna")}),
                      errors),
             1);
    QVERIFY2(errors.contains(QStringLiteral("ha anche un altro nome")), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("I file dei record sono rimasti come prima.")), qPrintable(errors));
    QCOMPARE(runSaver(as(kNobody, {QStringLiteral("start"), shared.path}), errors), 1);
    QVERIFY2(errors.contains(QStringLiteral("ha anche un altro nome")), qPrintable(errors));

    QCOMPARE(bytesOf(secret), QByteArray("my secret\n"));
    QCOMPARE(bytesOf(shared.file(kHolderFile)), QByteArray("Bea\r\n"));
}

// Another player's save, cut short after its mark, left with the
// permissions of an ordinary umask (0644): the next start puts the pair in
// place open to every player, so that a third player still starts.
void TestRecordRace::strangersCommittedSaveIsPutInPlaceOpenToEveryPlayer()
{
    if (::geteuid() != 0)
        QSKIP("only root can act as other players");
    SharedRecords shared(0777);
    QString errors;
    QCOMPARE(runSaver(as(kStranger, killedAt(RecordStep::InstallScore, shared.path, "12", "Anna")), errors), -1);
    for (const QString &name : entriesOf(shared.path)) {
        if (!kJustTheRecordFiles.contains(name))
            setMode(shared.file(name), 0644);
    }

    QVERIFY2(runSaver(as(kNobody, {QStringLiteral("start"), shared.path}), errors) == 0, qPrintable(errors));
    QCOMPARE(bytesOf(shared.file(kScoreFile)), QByteArray("12\r\n"));
    QCOMPARE(bytesOf(shared.file(kHolderFile)), QByteArray("Anna\r\n"));
    for (const QString &name : kJustTheRecordFiles) {
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(shared.file(name)).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), 0666);
    }
    QVERIFY2(runSaver(as(kThirdPlayer, {QStringLiteral("start"), shared.path}), errors) == 0, qPrintable(errors));
    QCOMPARE(entriesOf(shared.path), kJustTheRecordFiles);
}

// In a directory with the sticky bit, another player's save cut short after
// its mark is finished by the next start, which cannot remove the mark. A
// newer record saved since is never replaced by that save again.
void TestRecordRace::anotherPlayersFinishedSaveIsNeverAppliedAgain()
{
    if (::geteuid() != 0)
        QSKIP("only root can act as other players");
    SharedRecords shared(01777);
    QString errors;
    QCOMPARE(runSaver(as(kStranger, killedAt(RecordStep::InstallScore, shared.path, "12", "Anna")), errors), -1);

    QVERIFY2(runSaver(as(kNobody, {QStringLiteral("start"), shared.path}), errors) == 0, qPrintable(errors));
    QCOMPARE(bytesOf(shared.file(kScoreFile)), QByteArray("12\r\n"));
    QCOMPARE(bytesOf(shared.file(kHolderFile)), QByteArray("Anna\r\n"));

    QVERIFY2(runSaver(as(kNobody, {QStringLiteral("save"), shared.path, QStringLiteral("20"), QStringLiteral("Zeno")}),
                      errors) == 0,
             qPrintable(errors));
    for (int player : {kNobody, kThirdPlayer})
        QVERIFY2(runSaver(as(player, {QStringLiteral("start"), shared.path}), errors) == 0, qPrintable(errors));
    QCOMPARE(bytesOf(shared.file(kScoreFile)), QByteArray("20\r\n"));
    QCOMPARE(bytesOf(shared.file(kHolderFile)), QByteArray("Zeno\r\n"));
}

MINIMO_TEST_MAIN(TestRecordRace)
#include "tst_recordrace.moc"
