// Both header spellings must work for users of the installed package.
#include <ZelCompletion>
#include <zelcompletion.h>

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv); // Widgets come with the package.

    ZelCompletion completion;
    completion.setItems({QStringLiteral("consumer"), QStringLiteral("console")});
    completion.setCompletionMode(ZelCompletion::CompletionShortAuto);
    const QString result = completion.makeCompletion(QStringLiteral("c"));
    if (result != QLatin1String("cons")) {
        std::fprintf(stderr, "unexpected completion: %s\n", qPrintable(result));
        return 1;
    }
    std::puts("consumer: ok");
    return 0;
}
