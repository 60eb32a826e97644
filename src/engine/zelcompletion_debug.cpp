/*
 * Gives the logging category declared in the header its one definition.
 */
#include "zelcompletion_debug.h"

Q_LOGGING_CATEGORY(ZEL_COMPLETION_LOG, "orv.completion", QtInfoMsg)
