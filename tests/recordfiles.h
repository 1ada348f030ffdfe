#pragma once

#include "game/recordstore.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

// Reading and writing the record directory from a test, by hand.

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file's bytes, or "<missing>".
inline QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return file.readAll();
}

// What stands in the directory, hidden names included.
inline QStringList entriesOf(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

inline const QStringList kJustTheRecordFiles = {kScoreFile, kHolderFile};

// The files a save under way keeps beside the record files: its new files,
// and its marks.
inline QStringList saveFilesIn(const QString &directory, const char *suffix)
{
    QStringList found;
    for (const QString &name : entriesOf(directory)) {
        if (name.startsWith(QLatin1String(kSaveNamePrefix)) && name.endsWith(QLatin1String(suffix)))
            found.append(name);
    }
    return found;
}

// The new file of a save under way that holds these bytes, or an empty text.
inline QString pendingFileHolding(const QString &directory, const QByteArray &bytes)
{
    for (const QString &name : saveFilesIn(directory, kPendingSuffix)) {
        if (bytesOf(QDir(directory).filePath(name)) == bytes)
            return name;
    }
    return {};
}

// Names a save could give its files, taken in advance by someone else.
inline QString guessedSaveName(const char *suffix, char fill = 'A')
{
    return QLatin1String(kSaveNamePrefix) + QString(12, QLatin1Char(fill)) + QLatin1String(suffix);
}
