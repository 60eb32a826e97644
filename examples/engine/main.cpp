// Fills a completion object with a few words and shows what every completion
// mode makes of a prefix (the first argument, "co" by default).
#include <ZelCompletion>

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace
{
void print(const char *label, const QString &value)
{
    // A null result prints as (none), while an empty but non-null one prints as a pair of quotes.
    // The temporaries behind qPrintable() live until the printf() statement ends.
    std::printf("  %-24s %s\n", label,
                value.isNull() ? "(none)" : qPrintable(QLatin1Char('"') + value + QLatin1Char('"')));
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Element 0 is the program name, so the prefix is element 1. An empty argument counts as given
    // and does not fall back to "co".
    const QString prefix = args.size() > 1 ? args.at(1) : QStringLiteral("co");

    ZelCompletion completion;
    // "Connect" differs from the default prefix in case, so setIgnoreCase() further down has an
    // item to act on.
    completion.setItems({QStringLiteral("completion"), QStringLiteral("complete"), QStringLiteral("compiler"),
                         QStringLiteral("combo"), QStringLiteral("console"), QStringLiteral("Connect"),
                         QStringLiteral("dropdown")});

    std::printf("items: %s\n", qPrintable(completion.items().join(QStringLiteral(", "))));
    std::printf("prefix: \"%s\"\n", qPrintable(prefix));

    const struct {
        ZelCompletion::CompletionMode mode;
        const char *name;
    } modes[] = {
        {ZelCompletion::CompletionNone, "CompletionNone"},
        {ZelCompletion::CompletionAuto, "CompletionAuto"},
        {ZelCompletion::CompletionShortAuto, "CompletionShortAuto"},
        {ZelCompletion::CompletionManual, "CompletionManual"},
        {ZelCompletion::CompletionDropdown, "CompletionDropdown"},
        {ZelCompletion::CompletionDropdownAuto, "CompletionDropdownAuto"},
    };
    for (const auto &m : modes) {
        completion.setCompletionMode(m.mode);
        // A fresh text each time, so that CompletionManual completes rather
        // than lists.
        completion.makeCompletion(QString());
        print(m.name, completion.makeCompletion(prefix));
    }

    completion.setCompletionMode(ZelCompletion::CompletionDropdown);
    // The argument-less allMatches() and nextMatch() calls below are given no text, so they depend
    // on this completion having been made for the prefix.
    completion.makeCompletion(prefix);
    std::printf("all matches: %s\n", qPrintable(completion.allMatches().join(QStringLiteral(", "))));
    std::printf("rotation:");
    // Always three steps, however many matches there are; these bypass print(), so a null result
    // shows as "" here.
    for (int i = 0; i < 3; ++i) {
        std::printf(" \"%s\"", qPrintable(completion.nextMatch()));
    }
    std::printf("\n");
    // From here on the text is passed explicitly, so the output does not hang on the completion
    // made before the setting changed.
    completion.setIgnoreCase(true);
    std::printf("all matches, ignoring case: %s\n",
                qPrintable(completion.allMatches(prefix).join(QStringLiteral(", "))));
    std::printf("items containing \"on\": %s\n",
                qPrintable(completion.substringCompletion(QStringLiteral("on")).join(QStringLiteral(", "))));
    return 0;
}
