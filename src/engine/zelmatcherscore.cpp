// Ranking signals of the matcher beyond the alignment's own score.
#include "zelmatcher_p.h"

#include <algorithm>

#ifndef ZEL_TUNE_VOWEL
#define ZEL_TUNE_VOWEL 1
#endif
#ifndef ZEL_TUNE_OTHER
#define ZEL_TUNE_OTHER 16
#endif

namespace
{
// Per code point of the item that was not typed: of two items that fit
// alike, the shorter is more of what was meant. Vowels cost less, because
// abbreviations leave them out first ("xlphn" is "xylophone" rather than
// "xylophonist").
constexpr int PenaltyUnmatchedVowel = ZEL_TUNE_VOWEL;
constexpr int PenaltyUnmatchedOther = ZEL_TUNE_OTHER;

bool isVowel(char16_t c)
{
    switch (c) {
    case u'a':
    case u'e':
    case u'i':
    case u'o':
    case u'u':
    case u'A':
    case u'E':
    case u'I':
    case u'O':
    case u'U':
        return true;
    default:
        return false;
    }
}

void countPoints(QStringView text, int *points, int *vowels)
{
    *points = 0;
    *vowels = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(text[i - 1].unicode())) {
            continue;
        }
        ++*points;
        *vowels += isVowel(c) ? 1 : 0;
    }
}
} // namespace

int ZelMatcher::unmatchedCost(QStringView item, QStringView query, size_t matched)
{
    int itemPoints = 0;
    int itemVowels = 0;
    int queryPoints = 0;
    int queryVowels = 0;
    countPoints(item, &itemPoints, &itemVowels);
    countPoints(query, &queryPoints, &queryVowels);
    const int unmatched = std::max(0, itemPoints - int(matched));
    // The typed vowels matched vowels of the item; the others were left out.
    const int vowels = std::min(unmatched, std::max(0, itemVowels - queryVowels));
    return PenaltyUnmatchedVowel * vowels + PenaltyUnmatchedOther * (unmatched - vowels);
}
