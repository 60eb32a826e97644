// Short texts for the match tests, and a match's kind as one letter.

#ifndef MATCHTEXT_H
#define MATCHTEXT_H

#include <zelmatch.h>

#include <QStringList>

#include <initializer_list>

inline QString S(const char *s)
{
    return QString::fromUtf8(s);
}

inline QStringList L(std::initializer_list<const char *> list)
{
    QStringList l;
    for (const char *s : list) {
        l.append(S(s));
    }
    return l;
}

/** "E" exact, "P" prefix, "W" word start, "S" substring, "F" fuzzy, "T" typo. */
inline QString kindTag(const ZelMatch &m)
{
    if (m.isExact()) {
        return S("E");
    }
    switch (m.kind()) {
    case ZelMatch::Prefix:
        return S("P");
    case ZelMatch::WordStart:
        return S("W");
    case ZelMatch::Substring:
        return S("S");
    case ZelMatch::Fuzzy:
        return S("F");
    case ZelMatch::Typo:
        return S("T");
    case ZelMatch::NoMatch:
        break;
    }
    return S("?");
}

#endif
