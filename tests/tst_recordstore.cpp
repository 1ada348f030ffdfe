#include "testmain.h"

#include "board/label.h"
#include "board/picturebutton.h"
#include "game/recordstore.h"
#include "recordfiles.h"
#include "platform/failure.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kRecordMessage = QStringLiteral("Ok ho registrato il tuo record, C A M P I O N E\"");

struct stat statOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        info.st_mode = 0;
    return info;
}

int permissionsOf(const QString &path)
{
    return int(statOf(path).st_mode & 07777);
}

// The failure's message, or an empty text when the operation went through.
QString failureOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const Failure &failure) {
        return failure.message().isEmpty() ? QStringLiteral("<no message>") : failure.message();
    }
    return {};
}

// Runs an operation with the file size limit at 8 bytes, which holds for
// root too: "12\r\n" fits in a file, "Massimiliano\r\n" does not.
void withFileSizeLimit(const std::function<void()> &operation)
{
    rlimit old {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 8;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    auto restore = qScopeGuard([&] {
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    });
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    operation();
}

// What can stand where a record file should be, besides the file itself: a
// second name of someone's file elsewhere included.
enum class Intruder { Directory, Fifo, LinkToFile, DanglingLink, HardLinkToFile };

// Puts the intruder at path; a link points at target, which a link to a file
// creates with the given bytes.
void plant(Intruder intruder, const QString &path, const QString &target, const QByteArray &targetBytes)
{
    QFile::remove(path);
    switch (intruder) {
    case Intruder::Directory:
        QVERIFY(QDir().mkdir(path));
        break;
    case Intruder::Fifo:
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
        break;
    case Intruder::LinkToFile:
        writeFile(target, targetBytes);
        QVERIFY(QFile::link(target, path));
        break;
    case Intruder::DanglingLink:
        QVERIFY(QFile::link(target, path));
        break;
    case Intruder::HardLinkToFile:
        writeFile(target, targetBytes);
        QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
        break;
    }
}

bool isLink(Intruder intruder)
{
    return intruder == Intruder::LinkToFile || intruder == Intruder::DanglingLink;
}

void addIntruderRows(const char *operation)
{
    QTest::addRow("%s_directory", operation) << Intruder::Directory;
    QTest::addRow("%s_fifo", operation) << Intruder::Fifo;
    QTest::addRow("%s_link_to_file", operation) << Intruder::LinkToFile;
    QTest::addRow("%s_dangling_link", operation) << Intruder::DanglingLink;
    QTest::addRow("%s_hard_link_to_file", operation) << Intruder::HardLinkToFile;
}

// The message says why: a link is named as a link, a file with another name
// as such, anything else as not a plain file.
void checkRefusal(const QString &message, Intruder intruder)
{
    QVERIFY2(!message.isEmpty(), "the operation went through");
    if (intruder == Intruder::HardLinkToFile)
        QVERIFY2(message.contains(QStringLiteral("ha anche un altro nome")), qPrintable(message));
    else if (isLink(intruder))
        QVERIFY2(message.contains(QStringLiteral("collegamento simbolico")), qPrintable(message));
    else
        QVERIFY2(message.contains(QStringLiteral("non è un file normale")), qPrintable(message));
}

// The link's target, or its absence, is as the test left it.
void checkTargetUntouched(Intruder intruder, const QString &target, const QByteArray &targetBytes)
{
    if (intruder == Intruder::LinkToFile || intruder == Intruder::HardLinkToFile)
        QCOMPARE(bytesOf(target), targetBytes);
    if (intruder == Intruder::DanglingLink)
        QVERIFY(!QFileInfo::exists(target));
}

// Bytes that this thread has read from files so far.
qint64 bytesReadByThisThread()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A file of this size that takes no room on the disk: any player can make one.
void makeSparse(const QString &path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
}

using Faults = QMap<RecordStep, int>;

// Makes the given steps of a save fail with their error numbers, as the
// system would, until the end of the scope.
struct InjectedFaults {
    explicit InjectedFaults(const Faults &faults)
    {
        setRecordFault([faults](RecordStep step) { return faults.value(step, 0); });
    }
    explicit InjectedFaults(std::function<int(RecordStep)> fault) { setRecordFault(std::move(fault)); }
    ~InjectedFaults() { setRecordFault({}); }
};

// Thrown by the fault seam to stop a save where it stands, as a kill would:
// its descriptors close, and the lock goes with them.
struct CutShort {};

void saveCutShortAt(const QString &directory, RecordStep step, const QString &score, const QString &name)
{
    InjectedFaults injected([step](RecordStep reached) -> int {
        if (reached == step)
            throw CutShort();
        return 0;
    });
    try {
        saveRecord(directory, score, name);
        QFAIL("the save never reached the step");
    } catch (const CutShort &) {
    }
}


// The messages' last words, saying what the files hold after a failed save.
const QString kBothAsBefore = QStringLiteral("I file dei record sono rimasti come prima.");
const QString kNewScoreOldName = QStringLiteral("Ora il file del punteggio contiene il nuovo punteggio "
                                                "e il file del nome contiene ancora il vecchio nome.");
const QString kNewScoreNewName = QStringLiteral("Ora il file del punteggio contiene il nuovo punteggio "
                                                "e il file del nome contiene il nuovo nome.");
const QString kScoreMaybePartial = QStringLiteral("Ora il file del punteggio potrebbe essere stato scritto solo "
                                                  "in parte e il file del nome contiene ancora il vecchio nome.");
const QString kNextStartFinishes =
    QStringLiteral(" Alla prossima partenza il gioco proverà a completare il salvataggio.");

// Holds the record directory's lock as another program could, for ever.
struct LockHeldElsewhere {
    int fd;
    explicit LockHeldElsewhere(const QString &directory)
        : fd(::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    }
    ~LockHeldElsewhere() { ::close(fd); }
};

struct ShortLockWait {
    ShortLockWait() { setRecordLockWait(std::chrono::milliseconds(100)); }
    ~ShortLockWait() { setRecordLockWait(std::chrono::seconds(10)); }
};

} // namespace

Q_DECLARE_METATYPE(Intruder)
Q_DECLARE_METATYPE(Faults)
Q_DECLARE_METATYPE(RecordStep)

class Testrecordstore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // The pure record functions.
    void directoryTextEndsWithOneSeparator_data();
    void directoryTextEndsWithOneSeparator();
    void recordBytesAreTextThenCrLfInWestern1252_data();
    void recordBytesAreTextThenCrLfInWestern1252();
    void readGivesEveryCharacterOfTheFile_data();
    void readGivesEveryCharacterOfTheFile();
    void readOfMissingFileFails();
    void recordTestNeedsScoreAboveStoredRecord_data();
    void recordTestNeedsScoreAboveStoredRecord();
    void createMakesMissingFileEmptyForEveryPlayer();
    void createThatCannotOpenTheFileToAllLeavesNone();
    void createLeavesExistingFileAsItIs();
    void saveWritesBothFilesWhole_data();
    void saveWritesBothFilesWhole();
    void createRefusesWhatIsNotPlainFile_data();
    void createRefusesWhatIsNotPlainFile();
    void readRefusesWhatIsNotPlainFile_data();
    void readRefusesWhatIsNotPlainFile();
    void refusedSaveLeavesBothFilesAsTheyWere_data();
    void refusedSaveLeavesBothFilesAsTheyWere();
    void holderWriteFailureKeepsOldScore();
    void readStopsAtItsBound_data();
    void readStopsAtItsBound();
    void lowerScoreSavedAfterHigherOneWritesNothing();
    void saveWaitsForTheLockThenGivesUpWithFilesAsBefore();
    void saveNeverWritesThroughLinksAtItsOwnNames();
    void namesSomeoneOccupiesNeverStopASave_data();
    void namesSomeoneOccupiesNeverStopASave();
    void directoryRefusingNewFilesGetsFilesRewrittenInPlace_data();
    void directoryRefusingNewFilesGetsFilesRewrittenInPlace();
    void rewriteInPlaceNeverFollowsWhatIsPlantedMeanwhile_data();
    void rewriteInPlaceNeverFollowsWhatIsPlantedMeanwhile();
    void rewriteInPlaceCutShortPutsOldFilesBack();
    void failedSaveSaysWhatTheFilesHold_data();
    void failedSaveSaysWhatTheFilesHold();
    void startFinishesCommittedSaveAndDropsUncommittedOne_data();
    void startFinishesCommittedSaveAndDropsUncommittedOne();
    void startNeverInstallsWhatIsPlantedAtTheSaveNames_data();
    void startNeverInstallsWhatIsPlantedAtTheSaveNames();
    void unfinishedCommittedSaveIsNeverThrownAway_data();
    void unfinishedCommittedSaveIsNeverThrownAway();
    void finishedSaveIsNeverAppliedAgain();
    void renamesRefusedCarryTheWholeNameInPlace();
    void linkInPlaceOfTheDirectoryIsNeverFollowed();

    // The record through the game.
    void firstStartCreatesEmptyRecordFiles();
    void startShowsStoredRecordWithItsLineEnds();
    void startCreatesMissingHolderFileAlone();
    void newRecordIsStoredBeforeItsMessage_data();
    void newRecordIsStoredBeforeItsMessage();
    void savedRecordIsOnShowAtNextStart();
    void equalScoreIsNoRecordAndWritesNothing();
    void scoreFileWithoutNumberIsBeatenByAnyScore();
    void directoryAtHolderPlaceStopsSaveWithFilesAsTheyWere();
    void linkAtRecordPlaceStopsStartBeforeWindowShows_data();
    void linkAtRecordPlaceStopsStartBeforeWindowShows();
    void uncreatableDirectoryStopsStartBeforeWindowShows();
    void pastedNameKeepsOnlyItsFirstLine();
    void recordBeatenMeanwhileByAnotherCopyIsKeptWithoutMessage();
    void hugeRecordFilesAreReadOnlyUpToTheBound();
    void failedSaveBoxSaysWhatTheFilesHoldAndNextStartFinishes();
    void lockHeldElsewhereDelaysButNeverHangsTheGame();
};

void Testrecordstore::initTestCase()
{
    // The usual mask of a player's session: a new record file must still come
    // out writable by everyone.
    ::umask(022);
}

void Testrecordstore::directoryTextEndsWithOneSeparator_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("expected");
    QTest::addRow("plain") << "/var/games/minimo" << "/var/games/minimo/";
    QTest::addRow("already_ending_with_one") << "/var/games/minimo/" << "/var/games/minimo/";
    QTest::addRow("root") << "/" << "/";
}

void Testrecordstore::directoryTextEndsWithOneSeparator()
{
    QFETCH(QString, directory);
    QFETCH(QString, expected);
    QCOMPARE(directoryText(directory), expected);
    QCOMPARE(directoryText(directory) + kScoreFile, expected + QStringLiteral("minimo.txt"));
}

void Testrecordstore::recordBytesAreTextThenCrLfInWestern1252_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("score_12") << "12" << QByteArray("12\r\n");
    QTest::addRow("design_score_0") << "0" << QByteArray("0\r\n");
    QTest::addRow("four_letter_name") << "Anna" << QByteArray("Anna\r\n");
    QTest::addRow("empty_name") << "" << QByteArray("\r\n");
    QTest::addRow("blanks_kept") << "  Ugo " << QByteArray("  Ugo \r\n");
    QTest::addRow("e_grave_is_232") << QStringLiteral("Mosè") << QByteArray("Mos\xE8\r\n");
    QTest::addRow("euro_is_128") << QStringLiteral("€uro") << QByteArray("\x80uro\r\n");
    QTest::addRow("outside_code_page") << QStringLiteral("Łukasz") << QByteArray("?ukasz\r\n");
    QTest::addRow("two_outside_around_one_inside")
        << QStringLiteral("Łódź") << QByteArray("?\xF3" "d?\r\n");
    QTest::addRow("surrogate_pair_is_one_character")
        << QStringLiteral("Ada \U0001F600") << QByteArray("Ada ?\r\n");
}

void Testrecordstore::recordBytesAreTextThenCrLfInWestern1252()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(recordBytes(text), bytes);
}

void Testrecordstore::readGivesEveryCharacterOfTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addRow("empty") << QByteArray() << "";
    QTest::addRow("saved_score") << QByteArray("12\r\n") << "12\r\n";
    QTest::addRow("saved_empty_name") << QByteArray("\r\n") << "\r\n";
    QTest::addRow("byte_232") << QByteArray("Mos\xE8\r\n") << QStringLiteral("Mosè\r\n");
    QTest::addRow("edited_by_hand") << QByteArray("abc\r\nsecond line\n") << "abc\r\nsecond line\n";
}

void Testrecordstore::readGivesEveryCharacterOfTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = dir.filePath(kScoreFile);
    writeFile(path, bytes);
    QCOMPARE(readWholeFile(path), text);
}

void Testrecordstore::readOfMissingFileFails()
{
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(Failure, readWholeFile(dir.filePath(kHolderFile)));
}

void Testrecordstore::recordTestNeedsScoreAboveStoredRecord_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("score");
    QTest::addColumn<bool>("isRecord");
    QTest::addRow("first_start_score_0") << "" << "0" << false;
    QTest::addRow("first_start_score_1") << "" << "1" << true;
    QTest::addRow("equal_read_back_with_line_end") << "12\r\n" << "12" << false;
    QTest::addRow("one_more_than_read_back") << "12\r\n" << "13" << true;
    QTest::addRow("one_less_than_read_back") << "12\r\n" << "11" << false;
    QTest::addRow("leading_blanks_do_not_count") << "  12\r\n" << "12" << false;
    QTest::addRow("not_a_number_is_0_beaten_by_1") << "abc" << "1" << true;
    QTest::addRow("not_a_number_is_0_not_beaten_by_0") << "abc\r\n" << "0" << false;
    QTest::addRow("compared_as_numbers_not_texts") << "9\r\n" << "10" << true;
    QTest::addRow("too_small_to_hold_reads_0") << "1e-400\r\n" << "1" << true;
    QTest::addRow("too_small_below_zero_reads_0") << "-1e-400\r\n" << "1" << true;
    QTest::addRow("too_large_stays_unbeatable") << "1e400\r\n" << "32767" << false;
}

void Testrecordstore::recordTestNeedsScoreAboveStoredRecord()
{
    QFETCH(QString, record);
    QFETCH(QString, score);
    QFETCH(bool, isRecord);
    QCOMPARE(isNewRecord(record, score), isRecord);
}

void Testrecordstore::createMakesMissingFileEmptyForEveryPlayer()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kScoreFile);
    createRecordFile(path);
    QCOMPARE(bytesOf(path), QByteArray());
    // Shared by every player of the machine, despite the session's mask.
    QCOMPARE(permissionsOf(path), 0666);
}

// A record file that could not be opened to every player would stop their
// games: the start says so, and leaves no file behind.
void Testrecordstore::createThatCannotOpenTheFileToAllLeavesNone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kScoreFile);
    InjectedFaults injected(Faults{{RecordStep::ChmodRecordFile, EIO}});

    const QString message = failureOf([&] { createRecordFile(path); });

    QCOMPARE(message, QStringLiteral("Impossibile aprire a ogni giocatore il file dei record \"%1\": %2.")
                          .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(EIO))));
    QVERIFY(!QFileInfo::exists(path));
}

void Testrecordstore::createLeavesExistingFileAsItIs()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kHolderFile);
    writeFile(path, "Anna\r\n");
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    createRecordFile(path);
    QCOMPARE(bytesOf(path), QByteArray("Anna\r\n"));
    QCOMPARE(permissionsOf(path), 0600);
}

void Testrecordstore::saveWritesBothFilesWhole_data()
{
    QTest::addColumn<QByteArray>("oldScore"); // "<missing>" for no file
    QTest::addColumn<QByteArray>("oldHolder");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("newScore");
    QTest::addColumn<QByteArray>("newHolder");
    QTest::addRow("into_empty_files") << QByteArray() << QByteArray() << "12" << "Anna"
                                      << QByteArray("12\r\n") << QByteArray("Anna\r\n");
    QTest::addRow("longer_record_replaced_by_shorter")
        << QByteArray("9\r\n") << QByteArray("Massimiliano\r\n") << "10" << ""
        << QByteArray("10\r\n") << QByteArray("\r\n");
    QTest::addRow("holder_file_missing") << QByteArray("3\r\n") << QByteArray("<missing>") << "4"
                                         << "Mosè" << QByteArray("4\r\n") << QByteArray("Mos\xE8\r\n");
    QTest::addRow("both_files_missing") << QByteArray("<missing>") << QByteArray("<missing>") << "1"
                                        << "Ugo" << QByteArray("1\r\n") << QByteArray("Ugo\r\n");
}

void Testrecordstore::saveWritesBothFilesWhole()
{
    QFETCH(QByteArray, oldScore);
    QFETCH(QByteArray, oldHolder);
    QFETCH(QString, score);
    QFETCH(QString, name);
    QFETCH(QByteArray, newScore);
    QFETCH(QByteArray, newHolder);
    QTemporaryDir dir;
    const QString scorePath = dir.filePath(kScoreFile);
    const QString holderPath = dir.filePath(kHolderFile);
    if (oldScore != "<missing>") {
        writeFile(scorePath, oldScore);
        QVERIFY(QFile::setPermissions(scorePath, QFileDevice::Permissions(0x6666)));
    }
    if (oldHolder != "<missing>") {
        writeFile(holderPath, oldHolder);
        QVERIFY(QFile::setPermissions(holderPath, QFileDevice::Permissions(0x6666)));
    }

    saveRecord(dir.path(), score, name);

    QCOMPARE(bytesOf(scorePath), newScore);
    QCOMPARE(bytesOf(holderPath), newHolder);
    // The next player must be able to beat the record, whoever saved it.
    QCOMPARE(permissionsOf(scorePath), 0666);
    QCOMPARE(permissionsOf(holderPath), 0666);
    // No leftovers of the writing beside the two files.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({kScoreFile, kHolderFile}));
}

void Testrecordstore::createRefusesWhatIsNotPlainFile_data()
{
    QTest::addColumn<Intruder>("intruder");
    addIntruderRows("create");
}

void Testrecordstore::createRefusesWhatIsNotPlainFile()
{
    QFETCH(Intruder, intruder);
    QTemporaryDir dir;
    const QString path = dir.filePath(kScoreFile);
    const QString target = dir.filePath(QStringLiteral("elsewhere.txt"));
    plant(intruder, path, target, "precious\n");

    checkRefusal(failureOf([&] { createRecordFile(path); }), intruder);
    checkTargetUntouched(intruder, target, "precious\n");
}

void Testrecordstore::readRefusesWhatIsNotPlainFile_data()
{
    QTest::addColumn<Intruder>("intruder");
    addIntruderRows("read");
}

void Testrecordstore::readRefusesWhatIsNotPlainFile()
{
    QFETCH(Intruder, intruder);
    QTemporaryDir dir;
    const QString path = dir.filePath(kHolderFile);
    const QString target = dir.filePath(QStringLiteral("elsewhere.txt"));
    plant(intruder, path, target, "Eve\r\n");

    // A fifo must not keep the game waiting for a writer.
    checkRefusal(failureOf([&] { readWholeFile(path); }), intruder);
    checkTargetUntouched(intruder, target, "Eve\r\n");
}

void Testrecordstore::refusedSaveLeavesBothFilesAsTheyWere_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<Intruder>("intruder");
    for (const QString &place : {kScoreFile, kHolderFile}) {
        const QByteArray which = place == kScoreFile ? "score" : "holder";
        QTest::addRow("%s_directory", which.constData()) << place << Intruder::Directory;
        QTest::addRow("%s_fifo", which.constData()) << place << Intruder::Fifo;
        QTest::addRow("%s_link_to_file", which.constData()) << place << Intruder::LinkToFile;
        QTest::addRow("%s_dangling_link", which.constData()) << place << Intruder::DanglingLink;
        QTest::addRow("%s_hard_link_to_file", which.constData()) << place << Intruder::HardLinkToFile;
    }
}

void Testrecordstore::refusedSaveLeavesBothFilesAsTheyWere()
{
    QFETCH(QString, place);
    QFETCH(Intruder, intruder);
    QTemporaryDir dir;
    const QString scorePath = dir.filePath(kScoreFile);
    const QString holderPath = dir.filePath(kHolderFile);
    const QString target = dir.filePath(QStringLiteral("elsewhere.txt"));
    writeFile(scorePath, "7\r\n");
    writeFile(holderPath, "Bea\r\n");
    plant(intruder, dir.filePath(place), target, "precious\n");
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);

    checkRefusal(failureOf([&] { saveRecord(dir.path(), QStringLiteral("12"), QStringLiteral("Anna")); }),
                 intruder);

    const QString other = place == kScoreFile ? holderPath : scorePath;
    QCOMPARE(bytesOf(other), place == kScoreFile ? QByteArray("Bea\r\n") : QByteArray("7\r\n"));
    QCOMPARE(statOf(dir.filePath(place)).st_mode & S_IFMT,
             intruder == Intruder::Directory        ? mode_t(S_IFDIR)
             : intruder == Intruder::Fifo           ? mode_t(S_IFIFO)
             : intruder == Intruder::HardLinkToFile ? mode_t(S_IFREG)
                                                    : mode_t(S_IFLNK));
    checkTargetUntouched(intruder, target, "precious\n");
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             before);
}

// A holder file that cannot be written while the score file can: the file
// size limit holds for root too, so the name's longer line fails to write.
void Testrecordstore::holderWriteFailureKeepsOldScore()
{
    QTemporaryDir dir;
    const QString scorePath = dir.filePath(kScoreFile);
    const QString holderPath = dir.filePath(kHolderFile);
    writeFile(scorePath, "7\r\n");
    writeFile(holderPath, "Bea\r\n");

    const QString message = failureOf([&] {
        withFileSizeLimit([&] { saveRecord(dir.path(), QStringLiteral("12"), QStringLiteral("Massimiliano")); });
    });

    QVERIFY2(!message.isEmpty(), "the save went through");
    QVERIFY2(message.contains(QDir::toNativeSeparators(holderPath)), qPrintable(message));
    QCOMPARE(bytesOf(scorePath), QByteArray("7\r\n"));
    QCOMPARE(bytesOf(holderPath), QByteArray("Bea\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({kScoreFile, kHolderFile}));
}

// Whatever a file holds, only its first bytes are read: a huge file, sparse
// or not, costs the game no time and no memory.
void Testrecordstore::readStopsAtItsBound_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("sparse");
    QTest::addRow("one_mebibyte_of_digits") << (qint64(1) << 20) << false;
    QTest::addRow("three_gigabytes_sparse") << qint64(3) * 1000 * 1000 * 1000 << true;
}

void Testrecordstore::readStopsAtItsBound()
{
    QFETCH(qint64, size);
    QFETCH(bool, sparse);
    QTemporaryDir dir;
    const QString path = dir.filePath(kScoreFile);
    if (sparse)
        makeSparse(path, size);
    else
        writeFile(path, QByteArray(size, '9'));

    const qint64 before = bytesReadByThisThread();
    const QString text = readWholeFile(path);
    const qint64 read = bytesReadByThisThread() - before;

    QCOMPARE(text.size(), kRecordReadBound);
    QCOMPARE(text, QString(kRecordReadBound, sparse ? QChar(0) : QChar(u'9')));
    QVERIFY2(before >= 0 && read < 4 * kRecordReadBound, qPrintable(QString::number(read)));
}

// Copy A saved 2 for Alice; copy B, which read the old record when its game
// started, then ends with 1 for Bob: the 2 stays.
void Testrecordstore::lowerScoreSavedAfterHigherOneWritesNothing()
{
    QTemporaryDir dir;
    QVERIFY(saveRecord(dir.path(), QStringLiteral("2"), QStringLiteral("Alice")));
    const ino_t scoreInode = statOf(dir.filePath(kScoreFile)).st_ino;

    QVERIFY(!saveRecord(dir.path(), QStringLiteral("1"), QStringLiteral("Bob")));
    QVERIFY(!saveRecord(dir.path(), QStringLiteral("2"), QStringLiteral("Carla")));

    QCOMPARE(bytesOf(dir.filePath(kScoreFile)), QByteArray("2\r\n"));
    QCOMPARE(bytesOf(dir.filePath(kHolderFile)), QByteArray("Alice\r\n"));
    QCOMPARE(statOf(dir.filePath(kScoreFile)).st_ino, scoreInode);
    QCOMPARE(entriesOf(dir.path()), kJustTheRecordFiles);
}

// Anyone who can read the directory can hold its lock: the save waits a
// while, then says so, and writes nothing.
void Testrecordstore::saveWaitsForTheLockThenGivesUpWithFilesAsBefore()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(kScoreFile), "7\r\n");
    writeFile(dir.filePath(kHolderFile), "Bea\r\n");
    ShortLockWait shortWait;
    LockHeldElsewhere lock(dir.path());

    const QString message =
        failureOf([&] { saveRecord(dir.path(), QStringLiteral("12"), QStringLiteral("Anna")); });

    QVERIFY2(message.contains(QStringLiteral("tiene bloccata la cartella dei record")), qPrintable(message));
    QVERIFY2(message.endsWith(kBothAsBefore), qPrintable(message));
    QCOMPARE(bytesOf(dir.filePath(kScoreFile)), QByteArray("7\r\n"));
    QCOMPARE(bytesOf(dir.filePath(kHolderFile)), QByteArray("Bea\r\n"));
    QCOMPARE(entriesOf(dir.path()), kJustTheRecordFiles);
}

// Another player may put links at names a save could give its files: the
// save never takes them, and nothing they point at changes. Those that stand
// at the save's own kind of name are cleared away.
void Testrecordstore::saveNeverWritesThroughLinksAtItsOwnNames()
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    writeFile(dir.filePath(kScoreFile), "7\r\n");
    writeFile(dir.filePath(kHolderFile), "Bea\r\n");
    const QString target = elsewhere.filePath(QStringLiteral("passwd"));
    writeFile(target, "root:x:0:0\n");
    for (const QString &name : {guessedSaveName(kPendingSuffix, 'A'), guessedSaveName(kPendingSuffix, 'B'),
                                guessedSaveName(kMarkSuffix)})
        QVERIFY(QFile::link(target, dir.filePath(name)));

    QVERIFY(saveRecord(dir.path(), QStringLiteral("12"), QStringLiteral("Anna")));

    QCOMPARE(bytesOf(dir.filePath(kScoreFile)), QByteArray("12\r\n"));
    QCOMPARE(bytesOf(dir.filePath(kHolderFile)), QByteArray("Anna\r\n"));
    QCOMPARE(bytesOf(target), QByteArray("root:x:0:0\n"));
    QCOMPARE(entriesOf(elsewhere.path()), QStringList({QStringLiteral("passwd")}));
    QCOMPARE(entriesOf(dir.path()), kJustTheRecordFiles);
}

// Nothing another player leaves in the directory takes a name that a save
// needs: not a directory with something in it, which nobody else can take
// away, at the names the game once used or at one of its own kind, nor a
// file that only looks like a mark.
void Testrecordstore::namesSomeoneOccupiesNeverStopASave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("directory"); // a directory holding a file, or an empty file
    for (const char *name : {".minimo.txt.new", ".nminimo.txt.new", ".minimo.commit"}) {
        QTest::addRow("directory_at_%s", name) << QString::fromLatin1(name) << true;
        QTest::addRow("empty_file_at_%s", name) << QString::fromLatin1(name) << false;
    }
    QTest::addRow("directory_at_a_new_file_name") << guessedSaveName(kPendingSuffix) << true;
    QTest::addRow("directory_at_a_mark_name") << guessedSaveName(kMarkSuffix) << true;
    QTest::addRow("empty_file_at_a_mark_name") << guessedSaveName(kMarkSuffix) << false;
}

void Testrecordstore::namesSomeoneOccupiesNeverStopASave()
{
    QFETCH(QString, name);
    QFETCH(bool, directory);
    QTemporaryDir dir;
    writeFile(dir.filePath(kScoreFile), "7\r\n");
    writeFile(dir.filePath(kHolderFile), "Bea\r\n");
    const QString planted = dir.filePath(name);
    if (directory) {
        QVERIFY(QDir().mkdir(planted));
        writeFile(QDir(planted).filePath(QStringLiteral("inside")), "mine\n");
    } else {
        writeFile(planted, QByteArray());
    }

    for (const QString &score : {QStringLiteral("12"), QStringLiteral("13")})
        QCOMPARE(failureOf([&] { QVERIFY(saveRecord(dir.path(), score, QStringLiteral("Anna"))); }), QString());

    QCOMPARE(bytesOf(dir.filePath(kScoreFile)), QByteArray("13\r\n"));
    QCOMPARE(bytesOf(dir.filePath(kHolderFile)), QByteArray("Anna\r\n"));
    if (directory)
        QCOMPARE(bytesOf(QDir(planted).filePath(QStringLiteral("inside"))), QByteArray("mine\n"));
}

// A directory that takes no new file (root's, 0755, with files open to all),
// or one that lets no player replace another's file: each file is rewritten
// in place, so it keeps its inode and its permissions.
void Testrecordstore::directoryRefusingNewFilesGetsFilesRewrittenInPlace_data()
{
    QTest::addColumn<Faults>("faults");
    QTest::addRow("new_score_file_refused") << Faults{{RecordStep::CreateScoreTemp, EACCES}};
    QTest::addRow("new_holder_file_refused") << Faults{{RecordStep::CreateHolderTemp, EACCES}};
    QTest::addRow("read_only_place_for_new_files") << Faults{{RecordStep::CreateScoreTemp, EPERM}};
    QTest::addRow("renames_refused")
        << Faults{{RecordStep::InstallScore, EPERM}, {RecordStep::InstallHolder, EPERM}};
    QTest::addRow("second_rename_refused") << Faults{{RecordStep::InstallHolder, EACCES}};
}

void Testrecordstore::directoryRefusingNewFilesGetsFilesRewrittenInPlace()
{
    QFETCH(Faults, faults);
    QTemporaryDir dir;
    const QString scorePath = dir.filePath(kScoreFile);
    const QString holderPath = dir.filePath(kHolderFile);
    writeFile(scorePath, "7\r\n");
    writeFile(holderPath, "Massimiliano\r\n");
    QVERIFY(QFile::setPermissions(scorePath, QFileDevice::Permissions(0x6666)));
    QVERIFY(QFile::setPermissions(holderPath, QFileDevice::Permissions(0x6644)));
    const ino_t scoreInode = statOf(scorePath).st_ino;
    const ino_t holderInode = statOf(holderPath).st_ino;

    {
        InjectedFaults injected(faults);
        QVERIFY(saveRecord(dir.path(), QStringLiteral("12"), QStringLiteral("Anna")));
    }

    QCOMPARE(bytesOf(scorePath), QByteArray("12\r\n"));
    QCOMPARE(bytesOf(holderPath), QByteArray("Anna\r\n"));
    const bool bothInPlace = !faults.contains(RecordStep::InstallHolder) || faults.size() > 1;
    if (bothInPlace)
        QCOMPARE(statOf(scorePath).st_ino, scoreInode);
    QCOMPARE(statOf(holderPath).st_ino, holderInode);
    QCOMPARE(permissionsOf(scorePath), 0666);
    QCOMPARE(permissionsOf(holderPath), 0644);
    QCOMPARE(entriesOf(dir.path()), kJustTheRecordFiles);
}

// Between the two files, someone puts something else at the holder's name:
// the rewrite opens nothing but a plain file reached without a link, and the
// old score goes back.
void Testrecordstore::rewriteInPlaceNeverFollowsWhatIsPlantedMeanwhile_data()
{
    QTest::addColumn<Intruder>("intruder");
    addIntruderRows("rewrite");
}

void Testrecordstore::rewriteInPlaceNeverFollowsWhatIsPlantedMeanwhile()
{
    QFETCH(Intruder, intruder);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString scorePath = dir.filePath(kScoreFile);
    const QString holderPath = dir.filePath(kHolderFile);
    const QString target = elsewhere.filePath(QStringLiteral("homework.txt"));
    writeFile(scorePath, "7\r\n");
    writeFile(holderPath, "Bea\r\n");

    QString message;
    {
        InjectedFaults injected([&](RecordStep step) {
            if (step == RecordStep::RewriteHolder)
                plant(intruder, holderPath, target, "my homework\n");
            return step == RecordStep::CreateScoreTemp ? EACCES : 0;
        });
        message = failureOf([&] { saveRecord(dir.path(), QStringLiteral("12"), QStringLiteral("Anna")); });
    }

    checkRefusal(message, intruder);
    QVERIFY2(message.endsWith(kBothAsBefore), qPrintable(message));
    QCOMPARE(bytesOf(scorePath), QByteArray("7\r\n"));
    checkTargetUntouched(intruder, target, "my homework\n");
}

// A rewrite in place that stops halfway (the file size limit holds for root
// too): both old files go back, and the message says so.
void Testrecordstore::rewriteInPlaceCutShortPutsOldFilesBack()
{
    QTemporaryDir dir;
    const QString scorePath = dir.filePath(kScoreFile);
    const QString holderPath = dir.filePath(kHolderFile);
    writeFile(scorePath, "7\r\n");
    writeFile(holderPath, "Bea\r\n");

    InjectedFaults injected(Faults{{RecordStep::CreateScoreTemp, EACCES}});
    const QString message = failureOf([&] {
        withFileSizeLimit([&] { saveRecord(dir.path(), QStringLiteral("12"), QStringLiteral("Massimiliano")); });
    });

    QVERIFY2(message.contains(QDir::toNativeSeparators(holderPath)), qPrintable(message));
    QVERIFY2(message.endsWith(kBothAsBefore), qPrintable(message));
    QCOMPARE(bytesOf(scorePath), QByteArray("7\r\n"));
    QCOMPARE(bytesOf(holderPath), QByteArray("Bea\r\n"));
}

// Each failure of a save, and of its undo, with what the files hold then and
// after the next game start.
void Testrecordstore::failedSaveSaysWhatTheFilesHold_data()
{
    QTest::addColumn<Faults>("faults");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QByteArray>("score");
    QTest::addColumn<QByteArray>("holder");
    QTest::addColumn<QByteArray>("scoreAtNextStart");
    QTest::addColumn<QByteArray>("holderAtNextStart");

    const QByteArray oldScore = "7\r\n";
    const QByteArray oldHolder = "Bea\r\n";
    const QByteArray newScore = "12\r\n";
    const QByteArray newHolder = "Anna\r\n";
    const auto nothingChanged = [&](const char *row, const Faults &faults) {
        QTest::addRow("%s", row) << faults << kBothAsBefore << oldScore << oldHolder << oldScore << oldHolder;
    };
    // Before the mark: nothing is the record yet, and nothing is left.
    nothingChanged("new_score_file_mode_not_set", {{RecordStep::ChmodScoreTemp, EIO}});
    nothingChanged("new_score_not_synced", {{RecordStep::SyncScoreTemp, EIO}});
    nothingChanged("new_name_not_written", {{RecordStep::WriteHolderTemp, ENOSPC}});
    nothingChanged("new_name_file_mode_not_set", {{RecordStep::ChmodHolderTemp, EIO}});
    nothingChanged("new_name_not_synced", {{RecordStep::SyncHolderTemp, EIO}});
    nothingChanged("commit_mark_not_made", {{RecordStep::Commit, EIO}});
    nothingChanged("commit_mark_not_written", {{RecordStep::WriteMark, ENOSPC}});
    nothingChanged("commit_mark_mode_not_set", {{RecordStep::ChmodMark, EIO}});
    nothingChanged("commit_mark_not_synced", {{RecordStep::SyncMark, EIO}});
    // The mark may not last: it is taken back.
    nothingChanged("commit_not_synced", {{RecordStep::SyncCommit, EIO}});
    QTest::addRow("commit_not_synced_and_its_undo_fails")
        << Faults{{RecordStep::SyncCommit, EIO}, {RecordStep::Uncommit, EIO}} << kBothAsBefore + kNextStartFinishes
        << oldScore << oldHolder << newScore << newHolder;
    nothingChanged("first_rename_fails", {{RecordStep::InstallScore, EIO}});
    QTest::addRow("first_rename_and_its_undo_fail")
        << Faults{{RecordStep::InstallScore, EIO}, {RecordStep::Uncommit, EIO}}
        << kBothAsBefore + kNextStartFinishes << oldScore << oldHolder << newScore << newHolder;
    // After the first rename the save only goes forward.
    QTest::addRow("second_rename_fails")
        << Faults{{RecordStep::InstallHolder, EIO}} << kNewScoreOldName + kNextStartFinishes << newScore
        << oldHolder << newScore << newHolder;
    QTest::addRow("renames_not_synced")
        << Faults{{RecordStep::SyncInstalled, EIO}} << kNewScoreNewName + kNextStartFinishes << newScore
        << newHolder << newScore << newHolder;
    QTest::addRow("mark_not_removed")
        << Faults{{RecordStep::Finish, EIO}} << kNewScoreNewName + kNextStartFinishes << newScore << newHolder
        << newScore << newHolder;
    // In place, where the directory takes no new file.
    nothingChanged("in_place_name_fails", {{RecordStep::CreateScoreTemp, EACCES}, {RecordStep::RewriteHolder, EIO}});
    QTest::addRow("in_place_name_and_score_undo_fail")
        << Faults{{RecordStep::CreateScoreTemp, EACCES}, {RecordStep::RewriteHolder, EIO},
                  {RecordStep::RestoreScore, EIO}}
        << kNewScoreOldName << newScore << oldHolder << newScore << oldHolder;
    // "12\r\n" written over "7\r\n", then "7\r\n" back over it: neither is
    // cut to its length.
    QTest::addRow("in_place_not_cut_to_length")
        << Faults{{RecordStep::CreateScoreTemp, EACCES}, {RecordStep::TruncateInPlace, EIO}} << kScoreMaybePartial
        << QByteArray("7\r\n\n") << oldHolder << QByteArray("7\r\n\n") << oldHolder;
    QTest::addRow("in_place_not_synced")
        << Faults{{RecordStep::CreateScoreTemp, EACCES}, {RecordStep::SyncInPlace, EIO}} << kScoreMaybePartial
        << oldScore << oldHolder << oldScore << oldHolder;
    // Renames refused, as in a directory with the sticky bit: the files are
    // rewritten in place, and the mark still lets the next start finish.
    QTest::addRow("renames_refused_name_not_rewritten")
        << Faults{{RecordStep::InstallScore, EPERM}, {RecordStep::InstallHolder, EPERM},
                  {RecordStep::RewriteHolder, EIO}}
        << kNewScoreOldName + kNextStartFinishes << newScore << oldHolder << newScore << newHolder;
}

void Testrecordstore::failedSaveSaysWhatTheFilesHold()
{
    QFETCH(Faults, faults);
    QFETCH(QString, held);
    QFETCH(QByteArray, score);
    QFETCH(QByteArray, holder);
    QFETCH(QByteArray, scoreAtNextStart);
    QFETCH(QByteArray, holderAtNextStart);
    QTemporaryDir dir;
    const QString scorePath = dir.filePath(kScoreFile);
    const QString holderPath = dir.filePath(kHolderFile);
    writeFile(scorePath, "7\r\n");
    writeFile(holderPath, "Bea\r\n");

    QString message;
    {
        InjectedFaults injected(faults);
        message = failureOf([&] { saveRecord(dir.path(), QStringLiteral("12"), QStringLiteral("Anna")); });
    }
    QVERIFY2(message.endsWith(held), qPrintable(message));
    QCOMPARE(bytesOf(scorePath), score);
    QCOMPARE(bytesOf(holderPath), holder);

    { const RecordStartLock nextStart(dir.path()); }
    QCOMPARE(bytesOf(scorePath), scoreAtNextStart);
    QCOMPARE(bytesOf(holderPath), holderAtNextStart);
    QCOMPARE(entriesOf(dir.path()), kJustTheRecordFiles);
}

// What a save cut short leaves beside the record files: the next start puts
// a committed pair in place and throws away a pair that was not committed,
// also where it may not rename a file over a record file and copies instead.
void Testrecordstore::startFinishesCommittedSaveAndDropsUncommittedOne_data()
{
    QTest::addColumn<RecordStep>("cutAt");
    QTest::addColumn<bool>("renamesRefused"); // at the start
    QTest::addColumn<bool>("newPair");
    const struct {
        const char *name;
        RecordStep step;
        bool committed;
    } cuts[] = {
        {"before_the_new_score_file", RecordStep::CreateScoreTemp, false},
        {"new_name_half_written", RecordStep::WriteHolderTemp, false},
        {"new_name_not_synced", RecordStep::SyncHolderTemp, false},
        {"before_the_mark", RecordStep::Commit, false},
        {"mark_empty", RecordStep::WriteMark, false},
        {"mark_written", RecordStep::SyncCommit, true},
        {"nothing_in_place", RecordStep::InstallScore, true},
        {"score_in_place", RecordStep::InstallHolder, true},
        {"both_in_place", RecordStep::SyncInstalled, true},
        {"before_the_mark_goes", RecordStep::Finish, true},
    };
    for (const auto &cut : cuts) {
        QTest::addRow("%s", cut.name) << cut.step << false << cut.committed;
        QTest::addRow("%s_renames_refused", cut.name) << cut.step << true << cut.committed;
    }
}

void Testrecordstore::startFinishesCommittedSaveAndDropsUncommittedOne()
{
    QFETCH(RecordStep, cutAt);
    QFETCH(bool, renamesRefused);
    QFETCH(bool, newPair);
    QTemporaryDir dir;
    writeFile(dir.filePath(kScoreFile), "7\r\n");
    writeFile(dir.filePath(kHolderFile), "Bea\r\n");
    saveCutShortAt(dir.path(), cutAt, QStringLiteral("12"), QStringLiteral("Anna"));

    {
        InjectedFaults injected(renamesRefused ? Faults{{RecordStep::InstallScore, EPERM},
                                                        {RecordStep::InstallHolder, EPERM}}
                                               : Faults{});
        const RecordStartLock start(dir.path());
        QVERIFY(start.held());
    }

    QCOMPARE(bytesOf(dir.filePath(kScoreFile)), newPair ? QByteArray("12\r\n") : QByteArray("7\r\n"));
    QCOMPARE(bytesOf(dir.filePath(kHolderFile)), newPair ? QByteArray("Anna\r\n") : QByteArray("Bea\r\n"));
    QCOMPARE(entriesOf(dir.path()), kJustTheRecordFiles);
    // Put in place, the new files are open to every player.
    if (newPair && !renamesRefused) {
        QCOMPARE(permissionsOf(dir.filePath(kScoreFile)), 0666);
        QCOMPARE(permissionsOf(dir.filePath(kHolderFile)), 0666);
    }
}

// Another player may put anything in place of what a committed save left:
// of its new files, or of its mark. The start puts in place nothing that is
// not a plain file with one name holding what the mark says, follows no
// link, and copies out no one's file.
void Testrecordstore::startNeverInstallsWhatIsPlantedAtTheSaveNames_data()
{
    QTest::addColumn<QString>("place"); // "score", "holder" or "mark"
    QTest::addColumn<Intruder>("intruder");
    QTest::addColumn<bool>("renamesRefused");
    for (bool refused : {false, true}) {
        const char *how = refused ? "copied" : "renamed";
        for (const char *place : {"score", "holder"}) {
            QTest::addRow("%s_%s_link_to_file", how, place) << place << Intruder::LinkToFile << refused;
            QTest::addRow("%s_%s_dangling_link", how, place) << place << Intruder::DanglingLink << refused;
            QTest::addRow("%s_%s_fifo", how, place) << place << Intruder::Fifo << refused;
            QTest::addRow("%s_%s_directory", how, place) << place << Intruder::Directory << refused;
            QTest::addRow("%s_%s_hard_link_to_private_file", how, place)
                << place << Intruder::HardLinkToFile << refused;
            QTest::addRow("%s_%s_with_a_second_name", how, place) << place << Intruder(-1) << refused;
        }
    }
    QTest::addRow("mark_is_link_to_file") << "mark" << Intruder::LinkToFile << false;
    QTest::addRow("mark_is_dangling_link") << "mark" << Intruder::DanglingLink << false;
    QTest::addRow("mark_is_directory") << "mark" << Intruder::Directory << false;
    QTest::addRow("mark_with_a_second_name") << "mark" << Intruder(-1) << false;
}

void Testrecordstore::startNeverInstallsWhatIsPlantedAtTheSaveNames()
{
    QFETCH(QString, place);
    QFETCH(Intruder, intruder);
    QFETCH(bool, renamesRefused);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("private"));
    writeFile(dir.filePath(kScoreFile), "7\r\n");
    writeFile(dir.filePath(kHolderFile), "Bea\r\n");
    saveCutShortAt(dir.path(), RecordStep::InstallScore, QStringLiteral("12"), QStringLiteral("Anna"));
    const QString name = place == u"mark" ? saveFilesIn(dir.path(), kMarkSuffix).value(0)
        : place == u"score"               ? pendingFileHolding(dir.path(), "12\r\n")
                                          : pendingFileHolding(dir.path(), "Anna\r\n");
    QVERIFY(!name.isEmpty());
    const QString path = dir.filePath(name);
    QByteArray targetBytes = "my secret\n";
    if (intruder == Intruder(-1)) {
        // The file itself, with a second name outside: its bytes are right.
        targetBytes = bytesOf(path);
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()), 0);
    } else {
        plant(intruder, path, target, targetBytes);
    }

    {
        InjectedFaults injected(renamesRefused ? Faults{{RecordStep::InstallScore, EPERM},
                                                        {RecordStep::InstallHolder, EPERM}}
                                               : Faults{});
        const RecordStartLock start(dir.path());
    }

    QCOMPARE(bytesOf(dir.filePath(kScoreFile)), QByteArray("7\r\n"));
    QCOMPARE(bytesOf(dir.filePath(kHolderFile)), QByteArray("Bea\r\n"));
    for (const QString &file : {kScoreFile, kHolderFile}) {
        QCOMPARE(statOf(dir.filePath(file)).st_mode & S_IFMT, mode_t(S_IFREG));
        QCOMPARE(statOf(dir.filePath(file)).st_nlink, nlink_t(1));
    }
    if (intruder == Intruder(-1))
        QCOMPARE(bytesOf(target), targetBytes);
    else
        checkTargetUntouched(intruder, target, targetBytes);
    // A directory cannot be taken away; anything else left there is.
    QCOMPARE(entriesOf(dir.path()),
             intruder == Intruder::Directory ? QStringList({name, kScoreFile, kHolderFile}) : kJustTheRecordFiles);
}

// A committed save whose renames keep failing: the box says that the next
// start will finish it. When that start cannot either, a later save that
// cannot finish it stops, says what the files hold, and leaves the save as it
// found it; the next start that can finish it does.
void Testrecordstore::unfinishedCommittedSaveIsNeverThrownAway_data()
{
    QTest::addColumn<Faults>("faults");   // while the later save tries to finish it
    QTest::addColumn<QString>("held");    // what its message says of the files
    QTest::addColumn<QByteArray>("holder");
    const QString scoreOnly = QStringLiteral("Ora il file del punteggio contiene il punteggio di quel salvataggio "
                                             "e il file del nome contiene ancora il vecchio nome.");
    const QString both = QStringLiteral("Ora il file del punteggio contiene il punteggio di quel salvataggio e il "
                                        "file del nome contiene il nome di quel salvataggio.");
    QTest::addRow("its_rename_fails_again") << Faults{{RecordStep::InstallHolder, EIO}} << scoreOnly
                                            << QByteArray("Old\r\n");
    QTest::addRow("its_rewrite_in_place_fails")
        << Faults{{RecordStep::InstallHolder, EPERM}, {RecordStep::RewriteHolder, EIO}} << scoreOnly
        << QByteArray("Old\r\n");
    QTest::addRow("its_renames_do_not_last") << Faults{{RecordStep::SyncInstalled, EIO}} << both
                                             << QByteArray("Anna\r\n");
    QTest::addRow("its_mark_stays") << Faults{{RecordStep::Finish, EIO}} << both << QByteArray("Anna\r\n");
}

void Testrecordstore::unfinishedCommittedSaveIsNeverThrownAway()
{
    QFETCH(Faults, faults);
    QFETCH(QString, held);
    QFETCH(QByteArray, holder);
    QTemporaryDir dir;
    const QString scorePath = dir.filePath(kScoreFile);
    const QString holderPath = dir.filePath(kHolderFile);
    writeFile(scorePath, "0\r\n");
    writeFile(holderPath, "Old\r\n");

    QString first;
    {
        InjectedFaults injected(Faults{{RecordStep::InstallHolder, EIO}});
        first = failureOf([&] { saveRecord(dir.path(), QStringLiteral("12"), QStringLiteral("Anna")); });
        const RecordStartLock start(dir.path());
    }
    QVERIFY2(first.endsWith(kNewScoreOldName + kNextStartFinishes), qPrintable(first));
    const QStringList pending = entriesOf(dir.path());

    // Nothing of this save's own would get through either.
    QString second;
    {
        Faults all = faults;
        all.insert(RecordStep::InstallScore, EIO);
        all.insert(RecordStep::WriteScoreTemp, ENOSPC);
        InjectedFaults injected(all);
        second = failureOf([&] { saveRecord(dir.path(), QStringLiteral("20"), QStringLiteral("Zeno")); });
    }
    const QString problem = faults.contains(RecordStep::InstallHolder) || faults.contains(RecordStep::RewriteHolder)
        ? QStringLiteral("Impossibile salvare il record nel file \"%1\"").arg(QDir::toNativeSeparators(holderPath))
        : QStringLiteral("Impossibile salvare il record nella cartella \"%1\"").arg(QDir::toNativeSeparators(dir.path()));
    QCOMPARE(second,
             QStringLiteral("%1: %2. Un salvataggio precedente del record non è stato completato. %3 Il tuo record "
                            "non è stato salvato. Alla prossima partenza il gioco proverà a completare il "
                            "salvataggio precedente.")
                 .arg(problem, QString::fromLocal8Bit(std::strerror(EIO)), held));
    QCOMPARE(bytesOf(scorePath), QByteArray("12\r\n"));
    QCOMPARE(bytesOf(holderPath), holder);
    // The earlier save's mark stays, with the new name where it was not put
    // in place.
    QCOMPARE(saveFilesIn(dir.path(), kMarkSuffix).size(), 1);
    if (holder == "Old\r\n")
        QCOMPARE(entriesOf(dir.path()), pending);

    { const RecordStartLock start(dir.path()); }
    QCOMPARE(bytesOf(scorePath), QByteArray("12\r\n"));
    QCOMPARE(bytesOf(holderPath), QByteArray("Anna\r\n"));
    QCOMPARE(entriesOf(dir.path()), kJustTheRecordFiles);
}

// A save finished by a start that could not remove its mark (another
// player's, in a directory with the sticky bit) is never applied again, over
// a record saved since.
void Testrecordstore::finishedSaveIsNeverAppliedAgain()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(kScoreFile), "7\r\n");
    writeFile(dir.filePath(kHolderFile), "Bea\r\n");
    saveCutShortAt(dir.path(), RecordStep::InstallScore, QStringLiteral("12"), QStringLiteral("Anna"));
    {
        InjectedFaults injected(Faults{{RecordStep::Finish, EPERM}});
        const RecordStartLock start(dir.path());
    }
    QCOMPARE(bytesOf(dir.filePath(kHolderFile)), QByteArray("Anna\r\n"));
    QCOMPARE(saveFilesIn(dir.path(), kMarkSuffix).size(), 1);

    // Newer records, by the name the mark replaced and by the name it saved.
    for (const QString &score : {QStringLiteral("20"), QStringLiteral("21")}) {
        QVERIFY(saveRecord(dir.path(), score, score == u"20" ? QStringLiteral("Bea") : QStringLiteral("Anna")));
        const RecordStartLock start(dir.path());
        QCOMPARE(bytesOf(dir.filePath(kScoreFile)), (score + QStringLiteral("\r\n")).toLatin1());
    }
    QCOMPARE(bytesOf(dir.filePath(kHolderFile)), QByteArray("Anna\r\n"));
}

// Where the renames are refused (another player's record files in a
// directory with the sticky bit), the files are rewritten in place with all
// that the save wrote: a name of any length the name prompt takes, and its
// line end.
void Testrecordstore::renamesRefusedCarryTheWholeNameInPlace()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(kScoreFile), "7\r\n");
    writeFile(dir.filePath(kHolderFile), "Bea\r\n");
    const QString name(5000, u'M');

    InjectedFaults injected(Faults{{RecordStep::InstallScore, EPERM}, {RecordStep::InstallHolder, EPERM}});
    QVERIFY(saveRecord(dir.path(), QStringLiteral("12"), name));

    QCOMPARE(bytesOf(dir.filePath(kScoreFile)), QByteArray("12\r\n"));
    QCOMPARE(bytesOf(dir.filePath(kHolderFile)), QByteArray(5000, 'M') + "\r\n");
    QCOMPARE(entriesOf(dir.path()), kJustTheRecordFiles);
}

void Testrecordstore::firstStartCreatesEmptyRecordFiles()
{
    Game game;
    game.show(QStringLiteral("Anna"));
    QVERIFY(game.w()->isVisible());
    QCOMPARE(game.tavola.windowsDir, game.records.path() + u'/');
    for (const QString &name : {kScoreFile, kHolderFile}) {
        QCOMPARE(bytesOf(game.recordPath(name)), QByteArray());
        QCOMPARE(permissionsOf(game.recordPath(name)), 0666);
    }
    // Empty texts, not the design texts "0" and "nome".
    QCOMPARE(game.w()->lblpunti->caption(), QString());
    QCOMPARE(game.w()->lblnome->caption(), QString());
}

void Testrecordstore::startShowsStoredRecordWithItsLineEnds()
{
    Game game;
    writeFile(game.recordPath(kScoreFile), "12\r\n");
    writeFile(game.recordPath(kHolderFile), "Mos\xE8\r\n");
    game.show(QStringLiteral("Bea"));
    QCOMPARE(game.w()->lblpunti->caption(), QStringLiteral("12\r\n"));
    QCOMPARE(game.w()->lblnome->caption(), QStringLiteral("Mosè\r\n"));
    QCOMPARE(game.w()->lblnome1->caption(), QStringLiteral("Bea"));
    QCOMPARE(bytesOf(game.recordPath(kScoreFile)), QByteArray("12\r\n"));
}

void Testrecordstore::startCreatesMissingHolderFileAlone()
{
    Game game;
    writeFile(game.recordPath(kScoreFile), "7\r\n");
    game.show();
    QCOMPARE(bytesOf(game.recordPath(kScoreFile)), QByteArray("7\r\n"));
    QCOMPARE(bytesOf(game.recordPath(kHolderFile)), QByteArray());
    QCOMPARE(game.w()->lblpunti->caption(), QStringLiteral("7\r\n"));
    QCOMPARE(game.w()->lblnome->caption(), QString());

    // The record test still reads the stored 7.
    game.w()->lblScore->setCaption(QStringLiteral("7"));
    game.platform.answer(Platform::vbYes);
    QTest::mouseClick(game.w()->cmdExit, Qt::LeftButton);
    QCOMPARE(game.platform.exitStatuses, QList<int>({0}));
    QCOMPARE(bytesOf(game.recordPath(kScoreFile)), QByteArray("7\r\n"));
}

void Testrecordstore::newRecordIsStoredBeforeItsMessage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("holderBytes");
    QTest::addRow("four_letter_name") << "Anna" << QByteArray("Anna\r\n");
    QTest::addRow("empty_name") << "" << QByteArray("\r\n");
    QTest::addRow("name_with_e_grave") << QStringLiteral("Mosè") << QByteArray("Mos\xE8\r\n");
    QTest::addRow("name_outside_code_page") << QStringLiteral("Zoë Łoś") << QByteArray("Zo\xEB ?o?\r\n");
}

void Testrecordstore::newRecordIsStoredBeforeItsMessage()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, holderBytes);
    Game game;
    game.show(name);
    game.w()->lblScore->setCaption(QStringLiteral("12"));
    game.platform.boxes.clear();

    QByteArray scoreSeen;
    QByteArray holderSeen;
    game.platform.answer(Platform::vbYes);
    game.platform.answer(Platform::vbOK, [&] {
        scoreSeen = bytesOf(game.recordPath(kScoreFile));
        holderSeen = bytesOf(game.recordPath(kHolderFile));
    });
    QTest::mouseClick(game.w()->cmdExit, Qt::LeftButton);

    QCOMPARE(game.platform.boxes.size(), 2);
    const ScriptedPlatform::Box message = game.platform.boxes.at(1);
    QCOMPARE(message.kind, QStringLiteral("msg"));
    QCOMPARE(message.prompt, kRecordMessage);
    QCOMPARE(message.prompt.size(), 48);
    QCOMPARE(message.style, 0);
    QCOMPARE(message.title, QStringLiteral("Minimo comune multiplo"));
    // Both files were whole while the message was open.
    QCOMPARE(scoreSeen, QByteArray("12\r\n"));
    QCOMPARE(holderSeen, holderBytes);
    QCOMPARE(game.platform.exitStatuses, QList<int>({0}));
}

void Testrecordstore::savedRecordIsOnShowAtNextStart()
{
    QTemporaryDir records;
    {
        Game first;
        first.platform.directory = records.path();
        first.show(QStringLiteral("Mosè"));
        first.w()->lblScore->setCaption(QStringLiteral("12"));
        first.platform.answer(Platform::vbYes);
        first.platform.answer(Platform::vbOK);
        QTest::mouseClick(first.w()->cmdExit, Qt::LeftButton);
        QCOMPARE(first.platform.exitStatuses, QList<int>({0}));
    }
    Game next;
    next.platform.directory = records.path();
    next.show(QStringLiteral("Bea"));
    QCOMPARE(next.w()->lblpunti->caption(), QStringLiteral("12\r\n"));
    QCOMPARE(next.w()->lblnome->caption(), QStringLiteral("Mosè\r\n"));

    // 13 beats the 12 read back with its line end.
    next.w()->lblScore->setCaption(QStringLiteral("13"));
    next.platform.answer(Platform::vbYes);
    next.platform.answer(Platform::vbOK);
    QTest::mouseClick(next.w()->cmdExit, Qt::LeftButton);
    QCOMPARE(next.platform.boxes.last().prompt, kRecordMessage);
    QCOMPARE(bytesOf(records.filePath(kScoreFile)), QByteArray("13\r\n"));
    QCOMPARE(bytesOf(records.filePath(kHolderFile)), QByteArray("Bea\r\n"));
}

void Testrecordstore::equalScoreIsNoRecordAndWritesNothing()
{
    Game game;
    writeFile(game.recordPath(kScoreFile), "12\r\n");
    writeFile(game.recordPath(kHolderFile), "Anna\r\n");
    game.show(QStringLiteral("Bea"));
    const ino_t scoreInode = statOf(game.recordPath(kScoreFile)).st_ino;
    const ino_t holderInode = statOf(game.recordPath(kHolderFile)).st_ino;
    game.w()->lblScore->setCaption(QStringLiteral("12"));
    game.platform.boxes.clear();

    game.platform.answer(Platform::vbYes);
    QTest::mouseClick(game.w()->cmdExit, Qt::LeftButton);

    // Only the exit question: no record message.
    QCOMPARE(game.platform.boxes.size(), 1);
    QCOMPARE(game.platform.exitStatuses, QList<int>({0}));
    QCOMPARE(bytesOf(game.recordPath(kScoreFile)), QByteArray("12\r\n"));
    QCOMPARE(bytesOf(game.recordPath(kHolderFile)), QByteArray("Anna\r\n"));
    // Not even rewritten with the same bytes.
    QCOMPARE(statOf(game.recordPath(kScoreFile)).st_ino, scoreInode);
    QCOMPARE(statOf(game.recordPath(kHolderFile)).st_ino, holderInode);
}

void Testrecordstore::scoreFileWithoutNumberIsBeatenByAnyScore()
{
    Game game;
    writeFile(game.recordPath(kScoreFile), "abc");
    writeFile(game.recordPath(kHolderFile), "Bea\r\n");
    game.show(QStringLiteral("Anna"));
    QCOMPARE(game.w()->lblpunti->caption(), QStringLiteral("abc"));

    game.w()->lblScore->setCaption(QStringLiteral("1"));
    game.platform.answer(Platform::vbYes);
    game.platform.answer(Platform::vbOK);
    QTest::mouseClick(game.w()->cmdExit, Qt::LeftButton);
    QCOMPARE(game.platform.boxes.last().prompt, kRecordMessage);
    QCOMPARE(bytesOf(game.recordPath(kScoreFile)), QByteArray("1\r\n"));
    QCOMPARE(bytesOf(game.recordPath(kHolderFile)), QByteArray("Anna\r\n"));
}

void Testrecordstore::directoryAtHolderPlaceStopsSaveWithFilesAsTheyWere()
{
    Game game;
    writeFile(game.recordPath(kScoreFile), "7\r\n");
    game.show(QStringLiteral("Anna"));
    // Someone puts a directory where the holder file was during the game.
    QVERIFY(QFile::remove(game.recordPath(kHolderFile)));
    QVERIFY(QDir().mkdir(game.recordPath(kHolderFile)));
    game.w()->lblScore->setCaption(QStringLiteral("12"));
    game.platform.boxes.clear();

    game.platform.answer(Platform::vbYes);
    QTest::mouseClick(game.w()->cmdExit, Qt::LeftButton);

    QCOMPARE(game.platform.boxes.size(), 2);
    const ScriptedPlatform::Box error = game.platform.boxes.at(1);
    QCOMPARE(error.style, int(Platform::vbCritical));
    QVERIFY2(error.prompt.contains(QDir::toNativeSeparators(game.recordPath(kHolderFile))),
             qPrintable(error.prompt));
    QCOMPARE(game.platform.exitStatuses, QList<int>({1}));
    QCOMPARE(bytesOf(game.recordPath(kScoreFile)), QByteArray("7\r\n"));
    QVERIFY(QFileInfo(game.recordPath(kHolderFile)).isDir());
}

void Testrecordstore::linkAtRecordPlaceStopsStartBeforeWindowShows_data()
{
    QTest::addColumn<QString>("place");
    QTest::addRow("score_file") << kScoreFile;
    QTest::addRow("holder_file") << kHolderFile;
}

void Testrecordstore::linkAtRecordPlaceStopsStartBeforeWindowShows()
{
    QFETCH(QString, place);
    Game game;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("passwd"));
    writeFile(target, "root:x:0:0\n");
    QVERIFY(QFile::link(target, game.recordPath(place)));

    game.platform.startAs(QStringLiteral("Anna"));
    QMetaObject::invokeMethod(&game.tavola, &Tavola::Show, Qt::QueuedConnection);
    QTRY_COMPARE(game.platform.exitStatuses, QList<int>({1}));

    QCOMPARE(game.platform.boxes.size(), 3); // name, greeting, error
    const ScriptedPlatform::Box error = game.platform.boxes.at(2);
    QCOMPARE(error.style, int(Platform::vbCritical));
    QVERIFY2(error.prompt.contains(QStringLiteral("collegamento simbolico")), qPrintable(error.prompt));
    QVERIFY(!game.w() || !game.w()->isVisible());
    QCOMPARE(bytesOf(target), QByteArray("root:x:0:0\n"));
    QVERIFY(QFileInfo(game.recordPath(place)).isSymLink());
}

void Testrecordstore::uncreatableDirectoryStopsStartBeforeWindowShows()
{
    Game game;
    // A plain file where a parent directory should be: no one can create it.
    writeFile(game.recordPath(QStringLiteral("file")), "x");
    game.platform.directory = game.recordPath(QStringLiteral("file/records"));

    game.platform.startAs(QStringLiteral("Anna"));
    QMetaObject::invokeMethod(&game.tavola, &Tavola::Show, Qt::QueuedConnection);
    QTRY_COMPARE(game.platform.exitStatuses, QList<int>({1}));

    QCOMPARE(game.platform.boxes.size(), 3); // name, greeting, error
    const ScriptedPlatform::Box error = game.platform.boxes.at(2);
    QCOMPARE(error.style, int(Platform::vbCritical));
    QVERIFY2(error.prompt.contains(QDir::toNativeSeparators(game.platform.directory)),
             qPrintable(error.prompt));
    QVERIFY(!game.w() || !game.w()->isVisible());
    QCOMPARE(bytesOf(game.recordPath(QStringLiteral("file"))), QByteArray("x"));
}

// Whoever could put a link where the record directory should be: the start
// and the save refuse it, and nothing it points at changes.
void Testrecordstore::linkInPlaceOfTheDirectoryIsNeverFollowed()
{
    QTemporaryDir base;
    const QString real = base.filePath(QStringLiteral("real"));
    const QString link = base.filePath(QStringLiteral("records"));
    QVERIFY(QDir().mkdir(real));
    writeFile(QDir(real).filePath(kScoreFile), "7\r\n");
    writeFile(QDir(real).filePath(kHolderFile), "Bea\r\n");
    QVERIFY(QFile::link(real, link));

    const QString atStart = failureOf([&] { const RecordStartLock start(link); });
    const QString atSave = failureOf([&] { saveRecord(link, QStringLiteral("12"), QStringLiteral("Anna")); });

    for (const QString &message : {atStart, atSave})
        QVERIFY2(message.contains(QStringLiteral("La cartella dei record \"%1\" è un collegamento simbolico")
                                      .arg(QDir::toNativeSeparators(link))),
                 qPrintable(message));
    QVERIFY2(atSave.endsWith(kBothAsBefore), qPrintable(atSave));
    QCOMPARE(bytesOf(QDir(real).filePath(kScoreFile)), QByteArray("7\r\n"));
    QCOMPARE(bytesOf(QDir(real).filePath(kHolderFile)), QByteArray("Bea\r\n"));
    QCOMPARE(entriesOf(real), kJustTheRecordFiles);
}

// "Ann", CR LF, "Bob" pasted at the prompt: the name is Ann, in the greeting,
// on the board and in the holder file.
void Testrecordstore::pastedNameKeepsOnlyItsFirstLine()
{
    Game game;
    game.show(QStringLiteral("Ann\r\nBob"));
    QCOMPARE(game.platform.boxes.at(1).prompt, QStringLiteral(" Ann vediamo se sei un vero campione  "));
    QCOMPARE(game.w()->lblnome1->caption(), QStringLiteral("Ann"));

    game.w()->lblScore->setCaption(QStringLiteral("12"));
    game.platform.answer(Platform::vbYes);
    game.platform.answer(Platform::vbOK);
    QTest::mouseClick(game.w()->cmdExit, Qt::LeftButton);
    QCOMPARE(game.platform.boxes.last().prompt, kRecordMessage);
    QCOMPARE(bytesOf(game.recordPath(kHolderFile)), QByteArray("Ann\r\n"));
}

// Another copy of the game saved 20 for Zeno while this one played: this
// game's 12 beats the record it read at its start, but not the one on disk.
void Testrecordstore::recordBeatenMeanwhileByAnotherCopyIsKeptWithoutMessage()
{
    Game game;
    game.show(QStringLiteral("Anna"));
    QCOMPARE(game.w()->lblpunti->caption(), QString());
    QVERIFY(saveRecord(game.records.path(), QStringLiteral("20"), QStringLiteral("Zeno")));
    game.w()->lblScore->setCaption(QStringLiteral("12"));
    game.platform.boxes.clear();

    game.platform.answer(Platform::vbYes);
    QTest::mouseClick(game.w()->cmdExit, Qt::LeftButton);

    // Only the exit question: no record message, and the program ends well.
    QCOMPARE(game.platform.boxes.size(), 1);
    QCOMPARE(game.platform.unscripted, 0);
    QCOMPARE(game.platform.exitStatuses, QList<int>({0}));
    QCOMPARE(bytesOf(game.recordPath(kScoreFile)), QByteArray("20\r\n"));
    QCOMPARE(bytesOf(game.recordPath(kHolderFile)), QByteArray("Zeno\r\n"));
}

// Two sparse files of 3 GB, which any player can make: the start reads their
// first bytes only, and a record beats the nothing they hold.
void Testrecordstore::hugeRecordFilesAreReadOnlyUpToTheBound()
{
    Game game;
    const qint64 size = qint64(3) * 1000 * 1000 * 1000;
    makeSparse(game.recordPath(kScoreFile), size);
    makeSparse(game.recordPath(kHolderFile), size);

    const qint64 before = bytesReadByThisThread();
    game.show(QStringLiteral("Anna"));
    QCOMPARE(game.w()->lblpunti->caption().size(), kRecordReadBound);
    QCOMPARE(game.w()->lblnome->caption().size(), kRecordReadBound);

    game.w()->lblScore->setCaption(QStringLiteral("1"));
    game.platform.answer(Platform::vbYes);
    game.platform.answer(Platform::vbOK);
    QTest::mouseClick(game.w()->cmdExit, Qt::LeftButton);
    const qint64 read = bytesReadByThisThread() - before;

    QCOMPARE(game.platform.boxes.last().prompt, kRecordMessage);
    QCOMPARE(bytesOf(game.recordPath(kScoreFile)), QByteArray("1\r\n"));
    QCOMPARE(bytesOf(game.recordPath(kHolderFile)), QByteArray("Anna\r\n"));
    QVERIFY2(before >= 0 && read < 1024 * 1024, qPrintable(QString::number(read)));
}

// The holder file's rename fails once the score file is in place: the error
// box says so, and the next game start finishes the save before it shows the
// record.
void Testrecordstore::failedSaveBoxSaysWhatTheFilesHoldAndNextStartFinishes()
{
    QTemporaryDir records;
    writeFile(records.filePath(kScoreFile), "7\r\n");
    writeFile(records.filePath(kHolderFile), "Bea\r\n");
    {
        Game first;
        first.platform.directory = records.path();
        first.show(QStringLiteral("Anna"));
        first.w()->lblScore->setCaption(QStringLiteral("12"));
        first.platform.boxes.clear();
        InjectedFaults injected(Faults{{RecordStep::InstallHolder, EIO}});
        first.platform.answer(Platform::vbYes);
        QTest::mouseClick(first.w()->cmdExit, Qt::LeftButton);

        QCOMPARE(first.platform.boxes.size(), 2);
        const ScriptedPlatform::Box error = first.platform.boxes.at(1);
        QCOMPARE(error.style, int(Platform::vbCritical));
        QVERIFY2(error.prompt.contains(QDir::toNativeSeparators(records.filePath(kHolderFile))),
                 qPrintable(error.prompt));
        QVERIFY2(error.prompt.endsWith(kNewScoreOldName + kNextStartFinishes), qPrintable(error.prompt));
        QCOMPARE(first.platform.exitStatuses, QList<int>({1}));
        QCOMPARE(bytesOf(records.filePath(kScoreFile)), QByteArray("12\r\n"));
        QCOMPARE(bytesOf(records.filePath(kHolderFile)), QByteArray("Bea\r\n"));
    }
    Game next;
    next.platform.directory = records.path();
    next.show(QStringLiteral("Bea"));
    QCOMPARE(next.w()->lblpunti->caption(), QStringLiteral("12\r\n"));
    QCOMPARE(next.w()->lblnome->caption(), QStringLiteral("Anna\r\n"));
    QCOMPARE(entriesOf(records.path()), kJustTheRecordFiles);
}

// Someone keeps the record directory locked for ever: the start goes on after
// its wait with the record as it stands, and the save at the end gives up
// with a true message instead of hanging the game.
void Testrecordstore::lockHeldElsewhereDelaysButNeverHangsTheGame()
{
    Game game;
    writeFile(game.recordPath(kScoreFile), "7\r\n");
    writeFile(game.recordPath(kHolderFile), "Bea\r\n");
    ShortLockWait shortWait;
    LockHeldElsewhere lock(game.records.path());

    game.show(QStringLiteral("Anna"));
    QVERIFY(game.w()->isVisible());
    QCOMPARE(game.w()->lblpunti->caption(), QStringLiteral("7\r\n"));
    QCOMPARE(game.w()->lblnome->caption(), QStringLiteral("Bea\r\n"));

    game.w()->lblScore->setCaption(QStringLiteral("12"));
    game.platform.boxes.clear();
    game.platform.answer(Platform::vbYes);
    QTest::mouseClick(game.w()->cmdExit, Qt::LeftButton);

    QCOMPARE(game.platform.boxes.size(), 2);
    const ScriptedPlatform::Box error = game.platform.boxes.at(1);
    QCOMPARE(error.style, int(Platform::vbCritical));
    QVERIFY2(error.prompt.contains(QStringLiteral("tiene bloccata la cartella dei record")),
             qPrintable(error.prompt));
    QVERIFY2(error.prompt.endsWith(kBothAsBefore), qPrintable(error.prompt));
    QCOMPARE(game.platform.exitStatuses, QList<int>({1}));
    QCOMPARE(bytesOf(game.recordPath(kScoreFile)), QByteArray("7\r\n"));
}

MINIMO_TEST_MAIN(Testrecordstore)
#include "tst_recordstore.moc"
