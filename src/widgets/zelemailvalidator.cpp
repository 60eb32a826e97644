#include "zelemailvalidator.h"

#include <zelemailaddress.h>

ZelEmailValidator::ZelEmailValidator(QObject *parent)
    : QValidator(parent)
{
}

ZelEmailValidator::~ZelEmailValidator() = default;

QValidator::State ZelEmailValidator::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos)
    // The address check comes first: what it accepts stands, whatever it holds.
    if (ZelEmailAddress::isValidSimpleAddress(input))
        return Acceptable;
    for (const QChar c : std::as_const(input)) {
        if (c.isSpace())
            return Invalid;
    }
    return Intermediate;
}

void ZelEmailValidator::fixup(QString &input) const
{
    input = input.trimmed();
}
