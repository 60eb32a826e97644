#include <ZelCompletion>

// Host names with how often each was used: colons stay part of the text.
void fillHosts(ZelCompletion *completion)
{
    completion->setOrder(ZelCompletion::Weighted);
    ZelWeightedList hosts;
    hosts.append(12, "localhost:8080");
    hosts.append(3, "localhost:5432");
    hosts.append(7, "[::1]:8080");
    completion->setWeightedItems(hosts);
    // completion->allMatches("local") == {"localhost:8080", "localhost:5432"}
}
