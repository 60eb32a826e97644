// Item lists shared by the engine benchmarks.
#pragma once

#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QStringList>

namespace BenchWords
{
inline const char wordListPath[] = "/usr/share/dict/american-english-huge";

// The system's large word list, or nothing when it is not installed.
inline QStringList wordList()
{
    QFile file(QString::fromLatin1(wordListPath));
    if (file.open(QIODevice::ReadOnly)) {
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return {};
}

// Distinct pseudo-words with an English-like spread of letters, lengths
// minLength to 12, in random order; for machines without the word list and
// for lists longer than it.
inline QStringList pseudoWords(qsizetype count, quint32 seed, int minLength = 2)
{
    QRandomGenerator rng(seed);
    const QString letters = QStringLiteral("eeeeaaaaiiioooonnnrrrsssstttlllccddmmpphhggbbffyywwkvxzjq");
    QSet<QString> seen;
    QStringList words;
    words.reserve(count);
    while (words.size() < count) {
        const int length = minLength + int(rng.bounded(13 - minLength));
        QString w;
        for (int i = 0; i < length; ++i) {
            w.append(letters.at(rng.bounded(int(letters.size()))));
        }
        if (!seen.contains(w)) {
            seen.insert(w);
            words.append(w);
        }
    }
    return words;
}
} // namespace BenchWords
