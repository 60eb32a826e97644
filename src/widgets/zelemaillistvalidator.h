#ifndef ZELEMAILLISTVALIDATOR_H
#define ZELEMAILLISTVALIDATOR_H

#include "zelcompletion_export.h"

#include <QString>
#include <QStringList>
#include <QValidator>

#include <memory>

class ZelEmailListValidatorPrivate;

/**
 * @brief A validator for inputs that take a list of e-mail addresses.
 *
 * The entries are separated by any of the characters of separators()
 * (",;" by default: comma and semicolon); a separator inside double quotes
 * belongs to its entry. Each entry, without surrounding whitespace, is an
 * address that ZelEmailValidator accepts, or a display name followed by
 * such an address in angle brackets ("Name, Other" <x\@example.org>).
 *
 * The list is Acceptable when it holds at least one address and every entry
 * is one; an empty last entry (after a trailing separator) does not count.
 * One wrong or empty entry makes the list Intermediate, and so does an
 * empty text. The list is never Invalid: blanks separate entries and
 * belong to display names, so every key may be typed. fixup() trims the
 * entries, drops the empty ones and joins them with the first separator
 * and a space. invalidTokenIndex() and invalidTokenRange() tell which entry
 * is wrong, for example to mark it in the field.
 */
class ZELCOMPLETION_EXPORT ZelEmailListValidator : public QValidator
{
    Q_OBJECT
    /// The characters that separate entries. Default: ",;".
    Q_PROPERTY(QString separators READ separators WRITE setSeparators)
public:
    /// A validator owned by @p parent, separating entries by commas and semicolons.
    explicit ZelEmailListValidator(QObject *parent = nullptr);
    /// Destroys the validator.
    ~ZelEmailListValidator() override;

    /**
     * Sets the characters that separate entries. Quotes, backslashes and
     * surrogate halves are left out; an empty result gives back ",;".
     */
    void setSeparators(const QString &separators);
    /// Returns the characters that separate entries.
    QString separators() const;

    /// Classifies @p input as described above; changes neither @p input nor @p pos.
    State validate(QString &input, int &pos) const override;
    /// Trims the entries of @p input, drops empty ones and joins them again.
    void fixup(QString &input) const override;

    /**
     * Returns the index of the first entry of @p input that is not an
     * address, counting from 0 and including empty entries, or -1 when
     * every entry is one. An empty last entry is not counted, nor is an
     * empty entry that a blank separator ends.
     */
    int invalidTokenIndex(const QString &input) const;

    /**
     * Finds the first entry of @p input that is not an address and sets
     * @p start and @p length to its place in @p input (UTF-16 code units,
     * surrounding whitespace left out; an empty entry has length 0).
     * Returns false, leaving both alone, when every entry is an address.
     */
    bool invalidTokenRange(const QString &input, int &start, int &length) const;

    /// Returns the entries of @p input that are addresses, trimmed, in order.
    QStringList addresses(const QString &input) const;

private:
    std::unique_ptr<ZelEmailListValidatorPrivate> const d_ptr;
    Q_DECLARE_PRIVATE(ZelEmailListValidator)
    Q_DISABLE_COPY(ZelEmailListValidator)
};

#endif // ZELEMAILLISTVALIDATOR_H
