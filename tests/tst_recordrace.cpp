// The record on a machine shared by many players at once: links swapped in
// while the game saves, saves killed halfway, copies saving together, and a
// player who cannot write the record directory. The saves run for real, in
// this process or in copies of the recordsaver program.

#include "testmain.h"

#include "board/label.h"
#include "game/recordstore.h"
#include "recordfiles.h"
#include "platform/failure.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <memory>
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


// Another player of the machine, as fast as a thread can go: at every name a
// save uses, a link to someone else's file is renamed in, then a plain file,
// over and over.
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

private:
    void run()
    {
        const char *const names[] = {"minimo.txt", "nminimo.txt", kScoreTempName, kHolderTempName,
                                     kCommitMarkName};
        while (!m_stop) {
            for (const char *name : names) {
                ::symlinkat(m_target.constData(), m_directory, ".link");
                if (::renameat(m_directory, ".link", m_directory, name) == 0)
                    ++m_swaps;
                const int fd = ::openat(m_directory, ".plain", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
                if (fd >= 0) {
                    ::write(fd, "0\r\n", 3);
                    ::close(fd);
                    ::renameat(m_directory, ".plain", m_directory, name);
                }
            }
        }
    }

    int m_directory;
    QByteArray m_target;
    std::atomic<bool> m_stop{false};
    long m_swaps = 0;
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
};

void TestRecordRace::initTestCase()
{
    QVERIFY2(QFileInfo(kSaver).isExecutable(), qPrintable(kSaver));
}

// Whenever the link comes, the save either goes through or refuses; the file
// it points at, and the directory it lies in, never change.
void TestRecordRace::linkSwappedInDuringSavesIsNeverFollowed()
{
    QTemporaryDir records;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("passwd"));
    writeFile(target, "root:x:0:0\n");
    writeFile(records.filePath(kScoreFile), "0\r\n");
    writeFile(records.filePath(kHolderFile), "Bea\r\n");

    int saved = 0;
    int refused = 0;
    LinkSwapper swapper(records.path(), target);
    for (int score = 1; score <= 300; ++score) {
        try {
            saved += saveRecord(records.path(), QString::number(score), QStringLiteral("Anna")) ? 1 : 0;
        } catch (const Failure &) {
            ++refused;
        }
    }
    swapper.stop();
    qInfo("%d saved, %d refused, %ld links swapped in", saved, refused, swapper.swaps());

    QCOMPARE(bytesOf(target), QByteArray("root:x:0:0\n"));
    QCOMPARE(entriesOf(elsewhere.path()), QStringList({QStringLiteral("passwd")}));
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

MINIMO_TEST_MAIN(TestRecordRace)
#include "tst_recordrace.moc"
