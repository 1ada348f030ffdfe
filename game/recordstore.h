#pragma once

#include <QByteArray>
#include <QString>

// The record kept on the machine: the best score in the score file and the
// name of the player who reached it in the holder file, each as one text and
// CR LF in the Western Windows code page. The directory is shared by every
// player of the machine, so a record file is never followed through a
// symbolic link and must be a plain file.

inline const QString kScoreFile = QStringLiteral("minimo.txt");
inline const QString kHolderFile = QStringLiteral("nminimo.txt");

// The directory as the record file names are joined to it: ending with
// exactly one "/".
QString directoryText(const QString &directory);

// Makes sure the file exists: created empty when missing (writable by every
// player), left as it is otherwise. It must be open for writing either way.
void createRecordFile(const QString &path);

// The whole file, line ends included.
QString readWholeFile(const QString &path);

// True only when the score beats the stored record: the record caption read
// leniently, the score caption strictly.
bool isNewRecord(const QString &recordCaption, const QString &scoreCaption);

// What a record file holds for a text.
QByteArray recordBytes(const QString &text);

// Writes the score file, then the holder file, each whole. A save that fails
// leaves both files as they were and is a failure.
void saveRecord(const QString &directory, const QString &score, const QString &name);
