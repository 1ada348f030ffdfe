#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

// The record kept on the machine: the best score in the score file and the
// name of the player who reached it in the holder file, each as one text and
// CR LF in the Western Windows code page. The directory is shared by every
// player of the machine, so a record file is never followed through a
// symbolic link and must be a plain file with one name: the game neither
// reads nor writes a file that someone has linked to another name.

inline const QString kScoreFile = QStringLiteral("minimo.txt");
inline const QString kHolderFile = QStringLiteral("nminimo.txt");

// How much of a record file is read: one line needs far less, and a huge file
// planted by someone must not hold up the game. The rest is neither read nor
// shown.
inline constexpr qsizetype kRecordReadBound = 4096;

// The names a save under way gives its files beside the record files: a new
// file for each record file, ".minimo-" then twelve random letters and digits
// then ".new", and the mark that both are written whole, ".minimo-", twelve
// more, then ".commit". Nobody can take them in advance. The mark names the
// two new files and what they and the record files held before (a length and
// a SHA-256 digest): from the mark on, the new pair is the record, and
// whoever takes the directory's lock next finishes putting it in place, but
// only over the pair it replaces.
inline constexpr char kSaveNamePrefix[] = ".minimo-";
inline constexpr char kPendingSuffix[] = ".new";
inline constexpr char kMarkSuffix[] = ".commit";

// The directory as the record file names are joined to it: ending with
// exactly one "/".
QString directoryText(const QString &directory);

// Makes sure the file exists: created empty when missing (writable by every
// player), left as it is otherwise. It must be open for writing either way.
void createRecordFile(const QString &path);

// The file's text, line ends included, up to kRecordReadBound bytes.
QString readWholeFile(const QString &path);

// True only when the score beats the stored record: the record caption read
// leniently, the score caption strictly.
bool isNewRecord(const QString &recordCaption, const QString &scoreCaption);

// What a record file holds for a text.
QByteArray recordBytes(const QString &text);

// Held by the game start from its first look at the record files until it has
// read them: saves of other copies of the game wait meanwhile. Taking it
// finishes a save that a killed copy or a power loss cut short after it was
// committed, and throws away one that was not, so the two files hold a pair
// that was saved together. A save it cannot finish stays for the next try.
// Should another program keep the directory locked beyond the wait, the
// start goes on without it and reads the files as they stand.
class RecordStartLock
{
public:
    explicit RecordStartLock(const QString &directory);
    ~RecordStartLock();
    RecordStartLock(const RecordStartLock &) = delete;
    RecordStartLock &operator=(const RecordStartLock &) = delete;

    bool held() const { return m_directory >= 0; }

private:
    int m_directory = -1;
};

// Saves score and name as the new record, one save at a time on the machine.
// An earlier save that was committed is finished first; one that cannot be
// finished stops this save, and stays. The record on disk is read again: a
// score that no longer beats it writes nothing, and the result is false.
// Both new files are written whole beside the old ones and put in place
// together; in a directory that refuses new files, the two files are
// rewritten in place instead. A save that fails is a failure whose message
// says what the two files hold now.
bool saveRecord(const QString &directory, const QString &score, const QString &name);

// The steps of a save, and of the start that finishes one, whose system call
// can fail.
enum class RecordStep {
    CreateScoreTemp, // creating the new score file beside the old one
    ChmodScoreTemp,  // opening it to every player
    WriteScoreTemp,
    SyncScoreTemp,
    CreateHolderTemp,
    ChmodHolderTemp,
    WriteHolderTemp,
    SyncHolderTemp,
    Commit,          // creating the mark that makes the new pair the record
    WriteMark,
    ChmodMark,       // letting every player read it
    SyncMark,
    SyncCommit,      // the directory, so that the mark lasts
    InstallScore,    // putting the new score file in place by a rename
    InstallHolder,
    SyncInstalled,   // the directory, so that both renames last
    Finish,          // removing the mark once both files are in place
    Uncommit,        // taking the mark back when nothing was put in place
    RewriteScore,    // opening the score file to rewrite it in place
    RewriteHolder,
    RestoreScore,    // opening it to put the old score back
    RestoreHolder,
    TruncateInPlace, // cutting a file rewritten in place to its new length
    SyncInPlace,
    ChmodRecordFile, // opening a record file the start creates to every player
};

// A seam for the tests: called just before each step; a result other than 0
// makes the step's system call fail with that error number.
void setRecordFault(std::function<int(RecordStep)> fault);

// A seam for the tests: how long a save waits for the directory's lock (ten
// seconds in the game; a start waits three at most).
void setRecordLockWait(std::chrono::milliseconds wait);
