#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

// The record kept on the machine: the best score in the score file and the
// name of the player who reached it in the holder file, each as one text and
// CR LF in the Western Windows code page. The directory is shared by every
// player of the machine, so a record file is never followed through a
// symbolic link and must be a plain file.

inline const QString kScoreFile = QStringLiteral("minimo.txt");
inline const QString kHolderFile = QStringLiteral("nminimo.txt");

// How much of a record file is read: one line needs far less, and a huge file
// planted by someone must not hold up the game. The rest is neither read nor
// shown.
inline constexpr qsizetype kRecordReadBound = 4096;

// The names a save under way uses beside the record files: the new score
// file, the new holder file, and the mark that both are written whole. From
// the mark on, the new pair is the record, and whoever takes the directory's
// lock next finishes putting it in place.
inline constexpr char kScoreTempName[] = ".minimo.txt.new";
inline constexpr char kHolderTempName[] = ".nminimo.txt.new";
inline constexpr char kCommitMarkName[] = ".minimo.commit";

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
// that was saved together. Should another program keep the directory locked
// beyond the wait, the start goes on without it and reads the files as they
// stand.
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
// The record on disk is read again first: a score that no longer beats it
// writes nothing, and the result is false. Both new files are written whole
// beside the old ones and put in place together; in a directory that refuses
// new files, the two files are rewritten in place instead. A save that fails
// is a failure whose message says what the two files hold now.
bool saveRecord(const QString &directory, const QString &score, const QString &name);

// The steps of a save and of the start's recovery that change a file or the
// directory, for the tests.
enum class RecordStep {
    CreateScoreTemp, // creating the score file's new content beside it
    CreateHolderTemp,
    WriteScoreTemp,
    WriteHolderTemp,
    Commit,          // the mark that makes the new pair the record
    InstallScore,    // putting the new score file in place
    InstallHolder,
    Uncommit,        // taking the mark back when nothing was put in place
    Finish,          // removing the mark once both files are in place
    RewriteScore,    // opening the score file to rewrite it in place
    RewriteHolder,
    RestoreScore,    // putting the old score back in place
    RestoreHolder,
};

// A seam for the tests: called just before each step; a result other than 0
// makes the step's system call fail with that error number.
void setRecordFault(std::function<int(RecordStep)> fault);

// A seam for the tests: how long a save waits for the directory's lock (ten
// seconds in the game; a start waits three at most).
void setRecordLockWait(std::chrono::milliseconds wait);
