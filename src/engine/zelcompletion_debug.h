#ifndef ZELCOMPLETION_DEBUG_H
#define ZELCOMPLETION_DEBUG_H

#include <QLoggingCategory>

// The library's one logging category, "orv.completion". It shows information
// messages and above; debug messages need a logging rule.
Q_DECLARE_LOGGING_CATEGORY(ZEL_COMPLETION_LOG)

#endif // ZELCOMPLETION_DEBUG_H
