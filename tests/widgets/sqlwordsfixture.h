// A real SQLite file of generated words, shared by the SQL source's test and
// its benchmark: table words(word TEXT, note TEXT, weight INTEGER), indexed
// by word.
#pragma once

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <vector>

// Writes @p rows words into a new SQLite file at @p path and returns them
// sorted; an empty list if the file could not be written.
inline std::vector<QString> writeWordsDatabase(const QString &path, int rows)
{
    std::vector<QString> words;
    words.reserve(size_t(rows));
    QRandomGenerator random(20261225);
    // Characters that a careless LIKE or string-built query would misread.
    const QStringList tricky{QStringLiteral("%"),  QStringLiteral("_"), QStringLiteral("'"), QStringLiteral("\""),
                             QStringLiteral("\\"), QStringLiteral("é"), QStringLiteral(";")};
    for (int i = 0; i < rows; ++i) {
        QString word;
        const int length = random.bounded(2, 10);
        for (int c = 0; c < length; ++c) {
            word += QChar(u'a' + random.bounded(26));
        }
        if (i % 997 == 0) {
            word.insert(random.bounded(word.size() + 1), tricky.at(random.bounded(tricky.size())));
        }
        words.push_back(word);
    }
    const QString connection = QStringLiteral("words-writer");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("PRAGMA journal_mode=OFF")) && q.exec(QStringLiteral("PRAGMA synchronous=OFF"))
                && q.exec(QStringLiteral("CREATE TABLE words (word TEXT NOT NULL, note TEXT, weight INTEGER)"))
                && db.transaction() && q.prepare(QStringLiteral("INSERT INTO words VALUES (?, ?, ?)"));
            for (int i = 0; ok && i < rows; ++i) {
                q.bindValue(0, words[size_t(i)]);
                q.bindValue(1, QStringLiteral("row %1").arg(i));
                q.bindValue(2, i % 100);
                ok = q.exec();
            }
            ok = ok && db.commit() && q.exec(QStringLiteral("CREATE INDEX words_word ON words (word)"));
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (!ok) {
        return {};
    }
    std::sort(words.begin(), words.end());
    return words;
}

// The first @p limit words that start with @p prefix, in the database's
// order (byte order of UTF-8, which is code point order).
inline QStringList wordsStartingWith(const std::vector<QString> &sorted, const QString &prefix, int limit)
{
    QStringList found;
    for (auto it = std::lower_bound(sorted.begin(), sorted.end(), prefix);
         it != sorted.end() && it->startsWith(prefix) && found.size() < limit; ++it) {
        found << *it;
    }
    return found;
}
