#ifndef ZELCOMPLETION_H
#define ZELCOMPLETION_H

#include "zelcompletion_export.h"
#include "zelcompletionmatches.h"
#include "zelmatch.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ZelCompletionPrivate;
class ZelConfigGroup;

/**
 * Stores a set of strings (items), each with a weight, and completes typed
 * text against them.
 *
 * Items live in a character tree, one node per UTF-16 code unit. A text is
 * completed with makeCompletion() according to the completion mode; all
 * matches of a text are listed by allMatches() and allWeightedMatches(), items
 * containing a text by substringCompletion(), and nextMatch() and
 * previousMatch() step through the matches of the latest text.
 *
 * Item texts:
 * - An empty item is ignored.
 * - An item that contains the character U+0000 is ignored as well (that code
 *   unit is reserved inside the tree), and removeItem() with such a text
 *   changes nothing in the tree. A typed text that contains U+0000 matches
 *   no item.
 * - Items of any length are supported; all walks over the tree are
 *   iterative.
 * - The tree works per UTF-16 code unit, but a prefix completion never ends
 *   between the two halves of a surrogate pair: when the items branch right
 *   after a high surrogate, the completion stops before it.
 *
 * Subclasses rewrite results through postProcessMatch() and the two forms of
 * postProcessMatches().
 *
 * Frecency order ranks what the user picks (see recordUse()):
 * - Every use adds 1 to the item's score; a score halves with every
 *   frecencyHalfLife() since (0 or less: scores never fade). Items never
 *   used score 0. Higher scores come first; equal scores keep Insertion
 *   order.
 * - Picking the same item X after typing the same text P
 *   frecencyPickThreshold() times in a row teaches "X for P"; a different
 *   pick after P starts again from one. A learned X comes first among the
 *   matches of P, and also of every longer text that X still matches: for
 *   a typed text the pick of its longest learned prefix that is still a
 *   match applies (learned for "ab", X stays first for "abc" while it
 *   begins with "abc", or, with other match kinds on, matches it).
 *   Texts are compared exactly, in the case they were typed.
 * - An item equal to the typed text (ignoring case with ignoreCase()) is
 *   never outranked: it comes first, the learned pick right after it.
 *   With match kinds beyond Prefix the tiers of rankedMatches() still
 *   come first: the score decides within a tier before the match score,
 *   as the weight does in Weighted order, and a learned pick comes right
 *   after the exact matches.
 * - At most frecencyItemLimit() scores are kept (the lowest score goes
 *   first, of equal ones the one used longest ago) and at most
 *   frecencyPrefixLimit() learned texts (the one picked longest ago goes
 *   first).
 * - The dropdown modes, allMatches(), allWeightedMatches(), the rotation,
 *   the repeated text of CompletionManual and substringCompletion() (by
 *   score alone) use this order; CompletionAuto completes to the first
 *   item of it; CompletionShortAuto and CompletionManual complete the
 *   longest unambiguous text, as in every order.
 * - Items are stored as in Insertion order: setItems() and insertItems()
 *   read no weights, and items() lists the plain texts. The item
 *   operations leave the scores alone (setItems() keeps them for texts
 *   that come back); forgetUses() and clearUses() drop them.
 * - The state is saved and restored with saveFrecency() and
 *   restoreFrecency(); time comes from setClock().
 *
 * All operations must run on the thread that owns the object.
 */
class ZELCOMPLETION_EXPORT ZelCompletion : public QObject
{
    Q_OBJECT
    /** The order of the items in match lists; see CompOrder. */
    Q_PROPERTY(CompOrder order READ order WRITE setOrder)
    /** How long a use takes to count half as much in Frecency order, in seconds. */
    Q_PROPERTY(qint64 frecencyHalfLife READ frecencyHalfLife WRITE setFrecencyHalfLife)
    /** How many times in a row one pick for one typed text makes it first for that text. */
    Q_PROPERTY(int frecencyPickThreshold READ frecencyPickThreshold WRITE setFrecencyPickThreshold)
    /** How many typed texts with their picks Frecency order remembers. */
    Q_PROPERTY(int frecencyPrefixLimit READ frecencyPrefixLimit WRITE setFrecencyPrefixLimit)
    /** How many item scores Frecency order remembers. */
    Q_PROPERTY(int frecencyItemLimit READ frecencyItemLimit WRITE setFrecencyItemLimit)
    /** Whether the all-matches search ignores letter case. */
    Q_PROPERTY(bool ignoreCase READ ignoreCase WRITE setIgnoreCase)
    /** The stored items; in Weighted order each reads "text:weight". */
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    /** The kinds of match that the match lists and dropdown modes find; see MatchKind. */
    Q_PROPERTY(MatchKinds matchKinds READ matchKinds WRITE setMatchKinds)
    /** What the match kinds ignore when they compare; see MatchFoldingOption. */
    Q_PROPERTY(MatchFolding matchFolding READ matchFolding WRITE setMatchFolding)

public:
    /**
     * How makeCompletion() completes a text.
     */
    enum CompletionMode {
        /** No completion: makeCompletion() returns a null string. */
        CompletionNone = 1,
        /** Longest unambiguous completion, then on to one whole item. */
        CompletionAuto,
        /** Longest unambiguous completion only. */
        CompletionShortAuto,
        /** As CompletionShortAuto; a repeated text emits all matches instead. */
        CompletionManual,
        /** The first of all matches; widgets show all of them in a list. */
        CompletionDropdown,
        /** As CompletionDropdown; widgets also complete the first match inline. */
        CompletionDropdownAuto
    };

    /**
     * The order of items in match lists and in the tree.
     */
    enum CompOrder {
        /** Code unit order in the tree; match lists go through the sorter. */
        Sorted,
        /** Order of first insertion; the default. */
        Insertion,
        /** Heaviest first; items are read and written as "text:weight". */
        Weighted,
        /** Most used first, uses fading with time, and learned picks first; see the class description. */
        Frecency
    };
    Q_ENUM(CompOrder)

    /**
     * How an item may match a typed text in the match lists, the dropdown
     * modes and the rotation. Prefix alone, the default, is prefix
     * completion as it always was. With more kinds on, matches are ranked:
     * exact matches first, then prefix, word-start, substring and fuzzy
     * matches; see rankedMatches(). Inline completion (CompletionAuto,
     * CompletionShortAuto, CompletionManual) stays prefix completion.
     */
    enum MatchKind {
        /** The item starts with the text. */
        Prefix = 0x1,
        /** Every typed word starts a word of the item, in any order ("york new" finds "New York"). */
        WordStart = 0x2,
        /** The item contains the text anywhere. */
        Substring = 0x4,
        /** The item contains the typed characters in order, scored by how well they fit. */
        Fuzzy = 0x8,
        /** All of the above. */
        AllMatchKinds = Prefix | WordStart | Substring | Fuzzy,
        /**
         * The item starts with the text after one typing mistake in it (two
         * neighbours swapped, a character missing, extra or wrong), from
         * three characters on. Ranked below every other kind. Not part of
         * AllMatchKinds: add it where wanted.
         */
        Typo = 0x10
    };
    /** A combination of MatchKind flags. */
    Q_DECLARE_FLAGS(MatchKinds, MatchKind)
    Q_FLAG(MatchKinds)

    /**
     * What the match kinds ignore when they compare a text with an item.
     * Results always carry the item's own spelling.
     */
    enum MatchFoldingOption {
        /** Exact comparison (letter case is still ignored when ignoreCase() is set). */
        NoFolding = 0x0,
        /** Letter case, by full Unicode case folding ("STRASSE" finds "Straße"). */
        FoldCase = 0x1,
        /** Diacritics and compatibility forms, by decomposition ("krakow" finds "Kraków"). */
        FoldDiacritics = 0x2
    };
    /** A combination of MatchFoldingOption flags. */
    Q_DECLARE_FLAGS(MatchFolding, MatchFoldingOption)
    Q_FLAG(MatchFolding)

    /**
     * A function that reorders a list of matches in place. It must neither
     * add nor remove strings.
     */
    using SorterFunction = std::function<void(QStringList &)>;

    /** Creates an empty completion object in CompletionDropdown mode and Insertion order. */
    ZelCompletion();

    /** Destroys the object and all its items. */
    ~ZelCompletion() override;

    /** The match that was current before the latest completion or rotation step. */
    virtual QString lastMatch() const;

    /** Sets the completion mode used by makeCompletion(). */
    virtual void setCompletionMode(CompletionMode mode);

    /** The completion mode; CompletionDropdown by default. */
    CompletionMode completionMode() const;

    /**
     * Sets the order of match lists and of tree children created from now on;
     * the matches of the latest search are dropped.
     */
    virtual void setOrder(CompOrder order);

    /** The order; Insertion by default. */
    CompOrder order() const;

    /**
     * Sets whether the all-matches search (dropdown modes, match lists,
     * rotation) ignores letter case. Prefix completion is always exact.
     */
    virtual void setIgnoreCase(bool ignoreCase);

    /** Whether letter case is ignored; false by default. */
    bool ignoreCase() const;

    /** Stores whether sounds are enabled; the engine itself plays none. */
    virtual void setSoundsEnabled(bool enable);

    /** Whether sounds are enabled; true by default. */
    bool soundsEnabled() const;

    /** Stores whether widgets should suggest completions while the user types. */
    void setShouldAutoSuggest(bool shouldAutoSuggest);

    /** Whether widgets should suggest completions; true by default. */
    bool shouldAutoSuggest() const;

    /**
     * Installs the function that orders match lists in Sorted order. An empty
     * function restores the default sorter, which collates by the default
     * locale of the moment, case-sensitively and stably.
     */
    void setSorterFunction(SorterFunction sortFunc);

    /** True when no item is stored. */
    bool isEmpty() const;

    /**
     * All items, each once, in tree order. In Weighted order each item is
     * followed by ":" and its decimal weight. Not post-processed.
     */
    QStringList items() const;

    /** Whether the latest search found more than one match. */
    bool hasMultipleMatches() const;

    /** All matches of the text given to the latest makeCompletion(). */
    QStringList allMatches();

    /** All matches of @p text; the rotation state is not touched. */
    QStringList allMatches(const QString &text);

    /** All matches of the latest text, with their weights. */
    ZelCompletionMatches allWeightedMatches();

    /** All matches of @p text, with their weights. */
    ZelCompletionMatches allWeightedMatches(const QString &text);

    /**
     * All items that contain @p text, compared without regard to letter
     * case, in the object's order. An empty text gives all items.
     */
    QStringList substringCompletion(const QString &text) const;

    /**
     * Sets the kinds of match of the match lists, the dropdown modes and the
     * rotation. No kind at all counts as Prefix. See MatchKind.
     */
    void setMatchKinds(MatchKinds kinds);

    /** The kinds of match; Prefix by default. */
    MatchKinds matchKinds() const;

    /** Sets what the match kinds ignore when they compare. See MatchFoldingOption. */
    void setMatchFolding(MatchFolding folding);

    /** What the match kinds ignore; NoFolding by default. */
    MatchFolding matchFolding() const;

    /**
     * Sets how many matches the match lists, the dropdown modes and the
     * rotation hold at most while kinds other than Prefix alone are on:
     * the best @p limit, in rank order. 0 or less: all of them. A fuzzy
     * match of a letter or two finds most items, which no list needs.
     */
    void setMatchLimit(int limit);

    /** The most matches a ranked list holds; 1000 by default. */
    int matchLimit() const;

    /**
     * The first @p limit matches of @p text (all when @p limit is negative),
     * ranked, each with its kind, score and matched ranges.
     *
     * Ranking: exact matches first, then prefix, word-start, substring and
     * fuzzy matches, then typo matches. Within a tier the object's order decides: in Insertion
     * order the order in which the items came in, in Sorted order the
     * sorter (run on each tier), in Weighted order the weight, heaviest
     * first; then the score (the characters of the item that were not typed
     * count against it, vowels less). Fuzzy matches in Insertion order go by score
     * first, then by the order the items came in. With the default match kinds the result lists
     * the matches of allMatches(text), in its order.
     *
     * Not post-processed; the rotation state is not touched.
     */
    QList<ZelMatch> rankedMatches(const QString &text, qsizetype limit = -1);

    /**
     * Sets where the time of a use comes from; an empty function means
     * QDateTime::currentDateTimeUtc().
     */
    void setClock(const std::function<QDateTime()> &clock);

    /** Sets the half-life of a use in Frecency order, in seconds; 0 or less: uses never fade. */
    void setFrecencyHalfLife(qint64 seconds);

    /** The half-life of a use, in seconds; 30 days by default. */
    qint64 frecencyHalfLife() const;

    /** Sets how many picks in a row teach a pick for a typed text (at least 1). */
    void setFrecencyPickThreshold(int count);

    /** How many picks in a row teach a pick; 3 by default. */
    int frecencyPickThreshold() const;

    /** Sets how many typed texts with their picks are remembered (at least 1); see the class description. */
    void setFrecencyPrefixLimit(int limit);

    /** How many typed texts with their picks are remembered; 500 by default. */
    int frecencyPrefixLimit() const;

    /** Sets how many item scores are remembered (at least 1); see the class description. */
    void setFrecencyItemLimit(int limit);

    /** How many item scores are remembered; 10000 by default. */
    int frecencyItemLimit() const;

    /** The Frecency score of @p item now: its uses, each halved once per half-life since. */
    double frecencyScore(const QString &item) const;

    /** Forgets the uses of @p item and every pick of it. */
    void forgetUses(const QString &item);

    /** Forgets all uses and picks. */
    void clearUses();

    /**
     * Writes the uses and picks to @p group, replacing every entry it
     * holds (give it a group of its own). Any text reads back exactly.
     * @return false when an entry could not be written (an item longer
     * than a line of the file may be is left out).
     */
    bool saveFrecency(ZelConfigGroup group) const;

    /**
     * Replaces the uses and picks with those saved in @p group. A group
     * without saved state, or saved in another version of the format,
     * changes nothing and gives false; malformed records are skipped.
     */
    bool restoreFrecency(const ZelConfigGroup &group);

public Q_SLOTS:
    /**
     * Completes @p string according to the completion mode and returns the
     * result, or a null string when there is none. Emits match() for a
     * non-empty text, multipleMatches() when several items match, and, for a
     * repeated text in CompletionManual, matches() instead.
     */
    virtual QString makeCompletion(const QString &string);

    /**
     * Records that the user picked @p picked after typing @p typed; counts
     * in Frecency order, see the class description. The widgets call it
     * when a row or an inline completion is accepted while the order is
     * Frecency. An empty @p typed or one equal to @p picked counts the use
     * and teaches no pick.
     */
    void recordUse(const QString &typed, const QString &picked);

    /** Steps back to the previous match of the latest text; emits match(). */
    QString previousMatch();

    /** Steps on to the next match of the latest text; emits match(). */
    QString nextMatch();

    /**
     * Adds the given items without removing any. In Weighted order each
     * text is read as "text:weight" (the part after the last colon, when it
     * is not at the start).
     */
    void insertItems(const QStringList &items);

    /** Replaces all items with @p itemList, read as insertItems() does. */
    virtual void setItems(const QStringList &itemList);

    /** Adds @p item once and drops the matches of the latest search. */
    void addItem(const QString &item);

    /**
     * Adds @p item with @p weight. The weight counts only in Weighted order
     * and when it is greater than 1; otherwise the item counts once. Adding a
     * stored item again adds to its weight. The matches of the latest search
     * are kept.
     */
    void addItem(const QString &item, unsigned int weight);

    /**
     * Adds each item of @p items with its weight, without removing any.
     * Unlike insertItems(), nothing is parsed: "localhost:8080" stays
     * "localhost:8080", whatever the order. The weights count as in
     * addItem(const QString &, unsigned int); a weight below 1 counts as 1.
     */
    void insertWeightedItems(const ZelWeightedList &items);
    /** Replaces all items with @p items, taken as insertWeightedItems() does. */
    void setWeightedItems(const ZelWeightedList &items);
    /**
     * All items, each once with its weight, in tree order. The texts are
     * the items as stored, without a ":weight" suffix in any order.
     */
    ZelWeightedList weightedItems() const;

    /** Removes @p item, if stored, and drops the matches of the latest search. */
    void removeItem(const QString &item);

    /** Removes all items and drops the matches of the latest search. */
    virtual void clear();

Q_SIGNALS:
    /** Emitted with the result of a completion or rotation step. */
    void match(const QString &item);

    /** Emitted with all matches when CompletionManual is asked twice for the same text. */
    void matches(const QStringList &matchlist);

    /** Emitted when a completion found more than one matching item. */
    void multipleMatches();

protected:
    /** Rewrites a single result in place before it is returned; does nothing by default. */
    virtual void postProcessMatch(QString *match) const;

    /** Rewrites a list of matches in place before it is returned; does nothing by default. */
    virtual void postProcessMatches(QStringList *matches) const;

    /** Rewrites weighted matches in place before they are returned; does nothing by default. */
    virtual void postProcessMatches(ZelCompletionMatches *matches) const;

private:
    Q_DISABLE_COPY(ZelCompletion)
    Q_DECLARE_PRIVATE(ZelCompletion)
    std::unique_ptr<ZelCompletionPrivate> const d_ptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZelCompletion::MatchKinds)
Q_DECLARE_OPERATORS_FOR_FLAGS(ZelCompletion::MatchFolding)

#endif // ZELCOMPLETION_H
