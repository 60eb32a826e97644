#ifndef ZELTYPOINDEX_P_H
#define ZELTYPOINDEX_P_H

#include "zelcompletion_export.h"

#include <QStringView>

#include <cstdint>
#include <vector>

/**
 * Finds the items that start with a typed text after at most one edit:
 * two neighbouring characters swapped, one missing, one extra or one wrong
 * (an optimal string alignment distance of at most 1 between the text and
 * some prefix of the item). Characters are code points, so a surrogate pair
 * is one character.
 *
 * The index is the items sorted by their folded text. Every edit of the
 * text names the prefix that an item must start with; for a wrong or a
 * missing character the candidates for that character are the distinct
 * characters found at that position among the items that share the text
 * before it, found by binary search as well. A search costs about
 * (text length x distinct characters at a position x log items) string
 * comparisons plus the matches.
 *
 * The texts stay with the owner; it hands them out through a function.
 */
class ZELCOMPLETION_AUTOTEST_EXPORT ZelTypoIndex
{
public:
    /** The folded text of @p entry, handed out by the owner. */
    using TextOf = QStringView (*)(const void *owner, quint32 entry);

    /** Texts shorter than this many code points look for no edits: nearly everything is one edit away from them. */
    static constexpr int MinLength = 3;

    /** Sorts @p entries by their texts. */
    void build(std::vector<quint32> entries, TextOf textOf, const void *owner);
    void clear();
    bool isBuilt() const
    {
        return m_built;
    }
    /** The highest entry indexed plus one; the owner checks later ones itself. */
    quint32 indexedEnd() const
    {
        return m_end;
    }
    void setIndexedEnd(quint32 end)
    {
        m_end = end;
    }
    size_t memoryBytes() const
    {
        return m_sorted.capacity() * sizeof(quint32);
    }

    /**
     * Appends to @p out every indexed entry within one edit of @p query
     * (code points), a plain prefix match included; an entry may come more
     * than once.
     */
    void search(const std::vector<char32_t> &query, TextOf textOf, const void *owner, std::vector<quint32> &out) const;

    /**
     * Whether some prefix of @p item is within one edit of @p query; fills
     * @p positions, when given, with the item's code point positions that
     * matched a typed character, and @p cost, when given, with editCost()
     * of the likeliest such edit.
     */
    static bool matches(const std::vector<char32_t> &query, QStringView item, std::vector<int> *positions = nullptr,
                        int *cost = nullptr);

    /** The kinds of one edit, as matches() finds them. */
    enum EditKind {
        NoEdit,
        Swapped,
        Missing,
        Extra,
        Wrong
    };

    /**
     * How unlikely a typing mistake is, lower being likelier: two
     * neighbours swapped or a letter left out are the commonest slips, then
     * a doubled letter, then a key next to the right one; any other letter
     * typed is the least likely. A mistake in the first letter costs more,
     * since people rarely get that one wrong. @p at is the code point of
     * the text where the edit is; @p typed is the character typed there
     * (Extra, Wrong), @p intended the item's (Missing, Wrong), @p before and
     * @p after the typed characters around an extra one (0 for none), or the
     * item's around a missing one.
     */
    static int editCost(EditKind kind, int at, char32_t typed, char32_t intended, char32_t before, char32_t after);

    /** Whether @p a and @p b are different letters on neighbouring keys of a QWERTY keyboard (case aside). */
    static bool keyNeighbours(char32_t a, char32_t b);

    /** How well a typo match of @p typed code points fits, from the cost of its edit: higher is better. */
    static int score(size_t typed, int cost);

private:
    struct Range {
        size_t begin;
        size_t end;
    };
    Range range(QStringView prefix, Range within, TextOf textOf, const void *owner) const;
    void collectVariants(const std::vector<char32_t> &query, int at, bool replace, TextOf textOf, const void *owner,
                         std::vector<quint32> &out) const;

    std::vector<quint32> m_sorted;
    quint32 m_end = 0;
    bool m_built = false;
};

#endif // ZELTYPOINDEX_P_H
