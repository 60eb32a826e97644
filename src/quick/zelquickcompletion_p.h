/*
 * Keeps the engine by value beside a pointer back to its owner, so the engine lives exactly as
 * long as this private object.
 */
#ifndef ZELQUICKCOMPLETION_P_H
#define ZELQUICKCOMPLETION_P_H

#include "zelcompletion.h"

class ZelQuickCompletion;

class ZelQuickCompletionPrivate
{
public:
    explicit ZelQuickCompletionPrivate(ZelQuickCompletion *owner)
        : q_ptr(owner)
    {
    }

    ZelQuickCompletion *const q_ptr;
    ZelCompletion completion;
    Q_DECLARE_PUBLIC(ZelQuickCompletion)
};

#endif // ZELQUICKCOMPLETION_P_H
