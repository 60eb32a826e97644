#ifndef ZELSERVICES_P_H
#define ZELSERVICES_P_H

#include "zelcompletion_export.h"

/// Hooks for the unit tests of the services.
namespace ZelServicesTesting
{
/**
 * Forgets what the once-per-process reads of the standard shortcuts and of
 * the action restrictions found (including setShortcut() bindings), so
 * that the next call reads the files again.
 */
ZELCOMPLETION_AUTOTEST_EXPORT void resetCaches();
}

void zelResetStandardShortcuts();
// Counts the changes of the standard shortcut bindings, for caches of them.
ZELCOMPLETION_AUTOTEST_EXPORT int zelStandardShortcutRevision();
void zelResetAuthorizations();

#endif // ZELSERVICES_P_H
