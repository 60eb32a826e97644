#ifndef ZELSTARTUP_P_H
#define ZELSTARTUP_P_H

#include "zelcompletion_export.h"

#include <QLocale>
#include <QString>

/// Hooks for the unit tests of the translation start-up.
namespace ZelStartupTesting
{
/// Replaces the folder in front of "locale/" (with a trailing slash); an empty text restores the real one.
ZELCOMPLETION_AUTOTEST_EXPORT void setCatalogRoot(const QString &root);
/// The folder in front of "locale/" that the loader uses now.
ZELCOMPLETION_AUTOTEST_EXPORT QString catalogRoot();
/// Makes the loader see @p locale as the system locale; nullptr restores QLocale::system().
ZELCOMPLETION_AUTOTEST_EXPORT void setSystemLocale(const QLocale *locale);
/// Runs the start-up routine on the calling thread, as when the library is loaded there.
ZELCOMPLETION_AUTOTEST_EXPORT void runStartupRoutine();
/// How many loader objects exist right now.
ZELCOMPLETION_AUTOTEST_EXPORT int liveLoaders();
}

#endif // ZELSTARTUP_P_H
