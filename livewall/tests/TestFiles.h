#pragma once
// Files the wall's tests read and write: settings files, and the recordings a test left behind
// with their descriptions.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <filesystem>

namespace livevideo::testing_files {

inline QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The recordings under a folder (the .mkv files), by name.
inline QStringList recordingsIn(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*.mkv")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

// A recording's <file>.json; empty when there is none (yet).
inline QJsonObject descriptionOf(const QString& recording)
{
    QFile file(recording + QStringLiteral(".json"));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

inline QJsonObject descriptionOf(const std::filesystem::path& recording)
{
    return descriptionOf(QFile::decodeName(QByteArray::fromStdString(recording.string())));
}

// A time of a description (UTC, ISO 8601 with milliseconds).
inline QDateTime timeOf(const QJsonValue& v)
{
    return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
}

} // namespace livevideo::testing_files
