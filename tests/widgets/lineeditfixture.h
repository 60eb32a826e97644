// Shared by the line edit tests: a shown, focused line edit in a window, as a
// user meets it, and the look of a suggested tail.
#pragma once

#include <zelcompletion.h>
#include <zelcompletionbox.h>
#include <zellineedit.h>

#include <QPalette>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

inline const QStringList fruit{QStringLiteral("apple"), QStringLiteral("apricot"), QStringLiteral("banana"),
                               QStringLiteral("blueberry"), QStringLiteral("cherry")};

// Window is QWidget, or QDialog where a test needs keys to reach a dialog.
template<typename Window>
struct LineEditFixture {
    explicit LineEditFixture(ZelCompletion::CompletionMode mode = ZelCompletion::CompletionDropdown,
                             const QStringList &items = fruit, bool withObject = true)
    {
        window = std::make_unique<Window>();
        auto *layout = new QVBoxLayout(window.get());
        edit = new ZelLineEdit(window.get());
        layout->addWidget(edit);
        window->resize(300, 60);
        window->show();
        window->activateWindow();
        edit->setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        if (withObject) {
            edit->completionObject()->setItems(items);
        }
        edit->setCompletionMode(mode);
    }

    ZelCompletionBox *box() const
    {
        return edit->completionBox(false);
    }
    bool boxVisible() const
    {
        return box() && box()->isVisible();
    }

    std::unique_ptr<Window> window;
    ZelLineEdit *edit = nullptr;
};

// A suggested tail is drawn as dimmed text on the normal background.
inline bool looksDimmed(const ZelLineEdit *edit)
{
    const QPalette p = edit->palette();
    return p.color(QPalette::Active, QPalette::Highlight) == p.color(QPalette::Active, QPalette::Base)
        && p.color(QPalette::Active, QPalette::HighlightedText) == p.color(QPalette::Disabled, QPalette::Text);
}
