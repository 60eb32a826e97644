/*
    The program that the AT-SPI client (atspi_client.py) listens to: a line
    edit with completion, driven through the steps below. After each step the
    window's accessible name becomes "step:<name>", and the program waits for
    a line on its standard input before the next one, so that the client can
    check the events of every step on their own.
*/

#include <zelcompletion.h>
#include <zelcompletionbox.h>
#include <zellineedit.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new ZelLineEdit(&window);
    edit->setAccessibleName(QStringLiteral("city"));
    layout->addWidget(edit);
    window.resize(300, 60);
    window.setAccessibleName(QStringLiteral("step:start"));
    window.show();
    window.activateWindow();
    edit->setFocus();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return 2;
    }

    // Fifteen cities with "ca", one of them with "cam".
    QStringList cities;
    for (const QChar letter : QStringLiteral("abcdefghijklno")) {
        cities << QStringLiteral("ca%1ville").arg(letter);
    }
    cities << QStringLiteral("cambridge");
    edit->completionObject()->setItems(cities);
    edit->setCompletionMode(ZelCompletion::CompletionDropdown);

    const QList<QPair<QString, std::function<void()>>> steps{
        {QStringLiteral("ready"), [] {}},
        {QStringLiteral("popup"),
         [&] {
             QTest::keyClicks(edit, QStringLiteral("ca"));
         }},
        {QStringLiteral("down"),
         [&] {
             QTest::keyClick(edit, Qt::Key_Down);
             QTest::keyClick(edit, Qt::Key_Down);
             QTest::keyClick(edit, Qt::Key_Down);
         }},
        {QStringLiteral("pagedown"),
         [&] {
             QTest::keyClick(edit, Qt::Key_PageDown);
         }},
        {QStringLiteral("quiet"),
         [&] {
             edit->setAccessibilityAnnouncements(false);
             QTest::keyClick(edit, Qt::Key_Up);
         }},
        {QStringLiteral("closed"),
         [&] {
             edit->setAccessibilityAnnouncements(true);
             QTest::keyClick(edit, Qt::Key_Escape);
         }},
        {QStringLiteral("inline"),
         [&] {
             edit->clear();
             edit->setCompletionMode(ZelCompletion::CompletionAuto);
             QTest::keyClicks(edit, QStringLiteral("cam"));
         }},
        {QStringLiteral("accept"),
         [&] {
             QTest::keyClick(edit, Qt::Key_End);
         }},
    };

    int next = 0;
    const std::function<void()> runStep = [&] {
        if (next >= steps.size()) {
            app.quit();
            return;
        }
        const auto &step = steps.at(next++);
        step.second();
        // Lets the row changes settle (the count is spoken once per burst).
        QTest::qWait(50);
        window.setAccessibleName(QStringLiteral("step:") + step.first);
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            app.quit();
            return;
        }
        QTimer::singleShot(0, &app, runStep);
    });
    // The first step waits for the client too: it has seen the program
    // appear on the accessibility bus by then.
    return app.exec();
}
