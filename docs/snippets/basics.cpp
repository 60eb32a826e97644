#include <ZelCompletion>      // or <zelcompletion.h>

QString completeFruit()
{
    ZelCompletion completion;
    completion.setItems({"apple", "apricot", "banana"});
    completion.setCompletionMode(ZelCompletion::CompletionShortAuto);
    return completion.makeCompletion("a");   // "ap"
}
