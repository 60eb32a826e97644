#ifndef ZELEMAILADDRESS_H
#define ZELEMAILADDRESS_H

#include "zelcompletion_export.h"

#include <QString>

/**
 * @brief Checks of e-mail address texts.
 */
class ZELCOMPLETION_EXPORT ZelEmailAddress
{
public:
    /// Only static functions; not instantiated.
    ZelEmailAddress() = delete;

    /**
     * Whether @p address is exactly one bare address "local@domain".
     *
     * The local part is a dot-atom (letters including non-ASCII ones,
     * digits and !\#$%&'*+-/=?^_`{|}~, with dots between, never leading,
     * trailing or doubled) or a quoted string, which may hold spaces and
     * backslash-escaped characters. The domain is a dot-separated list of
     * labels made of letters (non-ASCII included), digits and inner hyphens,
     * at most 63 characters each (a single label such as "localhost" is
     * allowed), or an address literal "[192.168.0.1]" or "[IPv6:...]". The
     * local part holds at most 64 UTF-16 code units, the whole address at
     * most 254. Display names, angle brackets, comments and surrounding
     * whitespace are refused. Runs in time linear in the text's length.
     */
    static bool isValidSimpleAddress(const QString &address);
};

#endif // ZELEMAILADDRESS_H
