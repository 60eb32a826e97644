#ifndef ZELEMAILVALIDATOR_H
#define ZELEMAILVALIDATOR_H

#include "zelcompletion_export.h"

#include <QValidator>

/**
 * @brief A validator for inputs that take one e-mail address.
 *
 * A text that ZelEmailAddress::isValidSimpleAddress() accepts is
 * Acceptable. Any other text that contains whitespace is Invalid, so that
 * whitespace cannot be typed into an address; everything else is
 * Intermediate, so typing can go on. fixup() removes surrounding
 * whitespace. The validator keeps no state.
 */
class ZELCOMPLETION_EXPORT ZelEmailValidator : public QValidator
{
    Q_OBJECT
public:
    /// A validator owned by @p parent.
    explicit ZelEmailValidator(QObject *parent = nullptr);
    /// Destroys the validator.
    ~ZelEmailValidator() override;

    /// Classifies @p input as described above; changes neither @p input nor @p pos.
    State validate(QString &input, int &pos) const override;
    /// Replaces @p input by its trimmed form; inner whitespace stays.
    void fixup(QString &input) const override;
};

#endif // ZELEMAILVALIDATOR_H
