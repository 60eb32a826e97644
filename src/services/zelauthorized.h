#ifndef ZELAUTHORIZED_H
#define ZELAUTHORIZED_H

#include "zelcompletion_export.h"

#include <QString>

/**
 * @brief Whether the user may use a feature.
 *
 * Restrictions live in group "Action Restrictions" of the shared file
 * "zelglobals": a key named after the action with a false value (false,
 * 0, no or off) denies it. Every copy of the file counts, the user's and
 * those in the system configuration folders (XDG_CONFIG_DIRS), so an
 * administrator's restriction cannot be lifted by the user's own file.
 *
 * The files are read once per process, on first use; the answers are
 * thread-safe.
 */
class ZELCOMPLETION_EXPORT ZelAuthorized
{
public:
    /// Only static functions; not instantiated.
    ZelAuthorized() = delete;

    /**
     * @return false exactly when some "zelglobals" restricts @p action;
     *         true otherwise.
     */
    static bool authorize(const QString &action);
};

#endif // ZELAUTHORIZED_H
