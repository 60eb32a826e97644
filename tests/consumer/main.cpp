// Uses the installed package the way an application does: both header
// spellings, the engine, a widget with a moc'ed subclass of its own, and the
// catalogs found relative to the installed library.
#include <ZelCompletion>
#include <ZelEmailListValidator>
#include <ZelEmailValidator>
#include <ZelHistoryComboBox>
#include <ZelLineEdit>
#include <zelcombobox.h>
#include <zelcompletion.h>

#include <QApplication>
#include <QLocale>
#include <QTest>
#include <cstdio>

class ConsumerEdit : public ZelLineEdit
{
    Q_OBJECT
public:
    using ZelLineEdit::ZelLineEdit;
};

static int fail(const char *what, const QString &got)
{
    std::fprintf(stderr, "consumer: %s: got \"%s\"\n", what, qPrintable(got));
    return 1;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    ZelCompletion completion;
    completion.setItems({QStringLiteral("consumer"), QStringLiteral("console")});
    completion.setCompletionMode(ZelCompletion::CompletionShortAuto);
    const QString prefix = completion.makeCompletion(QStringLiteral("c"));
    if (prefix != QLatin1String("cons"))
        return fail("engine", prefix);

    ConsumerEdit edit;
    edit.setCompletionMode(ZelCompletion::CompletionAuto);
    edit.completionObject()->setItems({QStringLiteral("installed"), QStringLiteral("package")});
    edit.show();
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_P);
    if (edit.text() != QLatin1String("package"))
        return fail("line edit", edit.text());

    ZelHistoryComboBox history;
    history.addToHistory(QStringLiteral("https://example.org/"));
    ZelComboBox combo(true);
    ZelEmailValidator validator;
    int pos = 0;
    QString mail = QStringLiteral("user@example.org");
    if (validator.validate(mail, pos) != QValidator::Acceptable)
        return fail("validator", mail);
    ZelEmailListValidator listValidator;
    QString list = QStringLiteral("user@example.org, \"a, b\"@example.org");
    if (listValidator.validate(list, pos) != QValidator::Acceptable)
        return fail("list validator", list);

    // Started with a German locale, the library's catalog must have been
    // found beside the installed library and loaded with the application.
    if (QLocale::system().language() == QLocale::German) {
        const QString clear = ZelLineEdit::tr("C&lear", "@action:inmenu");
        if (clear != QLatin1String("&Leeren"))
            return fail("German catalog", clear);
    }

    std::puts("consumer: ok");
    return 0;
}

#include "main.moc"
