// Built with qmake against the installed library: the engine, a widget with
// a moc'ed subclass of its own (so moc sees the library's headers too) and
// both header spellings.
#include <ZelLineEdit>
#include <zelcompletion.h>

#include <QApplication>
#include <cstdio>

class QmakeConsumerEdit : public ZelLineEdit
{
    Q_OBJECT
public:
    using ZelLineEdit::ZelLineEdit;
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    ZelCompletion completion;
    completion.setItems({QStringLiteral("qmake"), QStringLiteral("qmake6")});
    completion.setCompletionMode(ZelCompletion::CompletionShortAuto);
    const QString match = completion.makeCompletion(QStringLiteral("q"));
    if (match != QLatin1String("qmake")) {
        std::fprintf(stderr, "qmake consumer (%s): engine: got \"%s\"\n", ZEL_CONSUMER_VARIANT, qPrintable(match));
        return 1;
    }

    QmakeConsumerEdit edit;
    edit.setCompletionMode(ZelCompletion::CompletionAuto);
    if (edit.completionMode() != ZelCompletion::CompletionAuto) {
        std::fprintf(stderr, "qmake consumer (%s): line edit mode not kept\n", ZEL_CONSUMER_VARIANT);
        return 1;
    }

    std::printf("qmake consumer (%s): ok\n", ZEL_CONSUMER_VARIANT);
    return 0;
}

#include "main.moc"
