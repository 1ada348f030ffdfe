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
