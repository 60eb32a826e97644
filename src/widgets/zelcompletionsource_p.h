/*
 * Holds the display settings behind a pointer, so adding one leaves the public class's size
 * unchanged.
 */
#ifndef ZELCOMPLETIONSOURCE_P_H
#define ZELCOMPLETIONSOURCE_P_H

#include "zelcompletionsource.h"

class ZelCompletionSourcePrivate
{
public:
    int requestDelay = 0;
    bool searchingRowShown = false;
    bool noMatchesRowShown = false;
    bool localItemsMerged = false;
};

#endif // ZELCOMPLETIONSOURCE_P_H
