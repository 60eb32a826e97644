// Ranking signals of the matcher beyond the alignment's own score.
#include "zelmatcher_p.h"

#include <algorithm>

namespace
{
// Per code point of the item that was not typed: of two items that fit
// alike, the shorter is more of what was meant. Vowels cost less, because
// abbreviations leave them out first ("xlphn" is "xylophone" rather than
// "xylophonist").
constexpr int PenaltyUnmatchedVowel = 1;
constexpr int PenaltyUnmatchedOther = 16;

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

bool isPlainVowel(char32_t c)
{
    return c < 0x10000 && isVowel(char16_t(c));
}

bool isLatinLetter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

// "y" sounds as a vowel unless a vowel follows it ("gym", "happy", but
// "yellow", "beyond").
bool soundsAsVowel(char32_t c, char32_t next)
{
    if (c == U'y' || c == U'Y') {
        return !isPlainVowel(next);
    }
    return isPlainVowel(c);
}

// Two consonants that can start a syllable together.
bool isOnset(char32_t a, char32_t b)
{
    auto lower = [](char32_t c) {
        return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
    };
    a = lower(a);
    b = lower(b);
    if (a == b) {
        return false;
    }
    switch (b) {
    case U'h':
        return a == U'c' || a == U'g' || a == U'p' || a == U's' || a == U't' || a == U'w';
    case U'l':
        return a == U'b' || a == U'c' || a == U'f' || a == U'g' || a == U'p' || a == U's';
    case U'r':
        return a == U'b' || a == U'c' || a == U'd' || a == U'f' || a == U'g' || a == U'p' || a == U't' || a == U'w';
    default:
        return a == U's' && (b == U'c' || b == U'k' || b == U'm' || b == U'n' || b == U'p' || b == U't' || b == U'w');
    }
}

// Code points and vowels of @p text: with @p sounding, only the letters
// that sound as vowels (a "y" may), else the five plain ones and "y".
void countPoints(QStringView text, bool sounding, int *points, int *vowels)
{
    *points = 0;
    *vowels = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(text[i - 1].unicode())) {
            continue;
        }
        ++*points;
        // A vowel is one unit; what follows only matters when it is one.
        const bool vowel = sounding ? soundsAsVowel(c, i + 1 < text.size() ? text[i + 1].unicode() : 0) : isVowel(c);
        *vowels += vowel ? 1 : 0;
    }
}

// @p sounding: a "y" that sounds as a vowel counts as one.
int unmatchedCostOf(QStringView item, QStringView query, size_t matched, bool sounding)
{
    int itemPoints = 0;
    int itemVowels = 0;
    int queryPoints = 0;
    int queryVowels = 0;
    countPoints(item, sounding, &itemPoints, &itemVowels);
    countPoints(query, sounding, &queryPoints, &queryVowels);
    const int unmatched = std::max(0, itemPoints - int(matched));
    // The typed vowels matched vowels of the item; the others were left out.
    const int vowels = std::min(unmatched, std::max(0, itemVowels - queryVowels));
    return PenaltyUnmatchedVowel * vowels + PenaltyUnmatchedOther * (unmatched - vowels);
}
} // namespace

int ZelMatcher::unmatchedCost(QStringView item, QStringView query, size_t matched)
{
    return unmatchedCostOf(item, query, matched, false);
}

int ZelMatcher::unmatchedCost(QStringView item, QStringView query, size_t matched, quint8 tier)
{
    if (tier == TierWordStart) {
        // The rest of each word was not typed, rather than left out of an
        // abbreviation: every letter costs alike.
        int itemPoints = 0;
        int itemVowels = 0;
        countPoints(item, false, &itemPoints, &itemVowels);
        return PenaltyUnmatchedOther * std::max(0, itemPoints - int(matched));
    }
    return unmatchedCostOf(item, query, matched, tier == TierFuzzy);
}

void ZelMatcher::syllableStarts(const std::vector<char32_t> &points, const std::vector<bool> &wordStarts,
                                std::vector<bool> &starts)
{
    const size_t n = points.size();
    starts.assign(wordStarts.begin(), wordStarts.begin() + qsizetype(std::min(n, wordStarts.size())));
    starts.resize(n, false);
    auto vowelAt = [&](size_t i) {
        return i < n && soundsAsVowel(points[i], i + 1 < n ? points[i + 1] : 0);
    };
    auto consonantAt = [&](size_t i) {
        return i < n && isLatinLetter(points[i]) && !vowelAt(i);
    };
    // From each vowel, over the consonants after it: when another vowel
    // follows them, its syllable starts at the last consonant or two.
    size_t i = 0;
    while (i < n) {
        if (!vowelAt(i)) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (consonantAt(end)) {
            ++end;
        }
        const size_t run = end - (i + 1);
        if (run > 0 && vowelAt(end)) {
            starts[run >= 2 && isOnset(points[end - 2], points[end - 1]) ? end - 2 : end - 1] = true;
        }
        i = end;
    }
}
