#ifndef ZELEMAILLISTVALIDATOR_P_H
#define ZELEMAILLISTVALIDATOR_P_H

#include "zelemaillistvalidator.h"

#include "zeltokens_p.h"

class ZelEmailListValidatorPrivate
{
public:
    explicit ZelEmailListValidatorPrivate(ZelEmailListValidator *parent)
        : q(parent)
    {
    }

    // An entry, whitespace left out at both ends.
    struct Entry {
        int start = 0;
        int length = 0;
        bool valid = false;
    };
    // The entries of @p input; an empty last entry after a separator is left out.
    QList<Entry> entries(const QString &input) const;
    static bool isAddressEntry(QStringView entry);

    ZelEmailListValidator *const q;
    QString separators = QStringLiteral(",;");
};

#endif // ZELEMAILLISTVALIDATOR_P_H
