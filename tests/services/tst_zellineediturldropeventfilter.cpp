// URL drops on a line edit through real drag and drop events.

#include <zellineediturldropeventfilter.h>

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

Q_DECLARE_METATYPE(QList<QUrl>)

class TestUrlDrop : public QObject
{
    Q_OBJECT

private:
    QLineEdit *edit = nullptr;

    // Drags over and drops on the line edit; returns whether the drop was accepted.
    bool dragAndDrop(QMimeData *mime, bool *enterAccepted = nullptr)
    {
        const QPoint pos(5, 5);
        QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        if (enterAccepted)
            *enterAccepted = enter.isAccepted();
        QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &move);
        QDropEvent drop(QPointF(pos), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
        return drop.isAccepted();
    }

private Q_SLOTS:
    void init()
    {
        edit = new QLineEdit;
        edit->installEventFilter(new ZelLineEditUrlDropEventFilter(edit));
        edit->setText(QStringLiteral("old text"));
        edit->show();
        QVERIFY(QTest::qWaitForWindowExposed(edit));
    }

    void cleanup()
    {
        delete edit;
        edit = nullptr;
    }

    void dropUrls_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("expected");
        QTest::newRow("web") << QList<QUrl>{QUrl(QStringLiteral("https://example.com/a?b=c"))}
                             << "https://example.com/a?b=c";
        QTest::newRow("local file") << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/my file.txt"))}
                                    << "/tmp/my file.txt";
        QTest::newRow("password hidden") << QList<QUrl>{QUrl(QStringLiteral("ftp://user:secret@host/file"))}
                                         << "ftp://user@host/file";
        QTest::newRow("several") << QList<QUrl>{QUrl(QStringLiteral("https://a.example/")),
                                                QUrl::fromLocalFile(QStringLiteral("/etc/hosts")),
                                                QUrl(QStringLiteral("mailto:x@example.com"))}
                                 << "https://a.example/ /etc/hosts mailto:x@example.com";
        QTest::newRow("percent-encoded") << QList<QUrl>{QUrl(QStringLiteral("https://example.com/%C3%BC%20x"))}
                                         << QString::fromUtf8("https://example.com/ü x");
    }

    void dropUrls()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, expected);
        QSignalSpy edited(edit, &QLineEdit::textEdited);
        QMimeData mime;
        mime.setUrls(urls);
        bool entered = false;
        QVERIFY(dragAndDrop(&mime, &entered));
        QVERIFY(entered);
        QCOMPARE(edit->text(), expected);
        QCOMPARE(edited.count(), 1);
        edit->undo();
        QCOMPARE(edit->text(), QStringLiteral("old text"));
    }

    // The URLs win over a text form carried alongside them.
    void urlsWithText()
    {
        QMimeData mime;
        mime.setUrls({QUrl(QStringLiteral("https://example.com/"))});
        mime.setText(QStringLiteral("something else"));
        QVERIFY(dragAndDrop(&mime));
        QCOMPARE(edit->text(), QStringLiteral("https://example.com/"));
    }

    // Plain text is QLineEdit's own business: it inserts at the drop position.
    void textPassesThrough()
    {
        edit->setText(QString());
        QMimeData mime;
        mime.setText(QStringLiteral("dropped"));
        dragAndDrop(&mime);
        QCOMPARE(edit->text(), QStringLiteral("dropped"));
    }

    void otherDataPassesThrough()
    {
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-something"), "data");
        bool entered = true;
        QVERIFY(!dragAndDrop(&mime, &entered));
        QVERIFY(!entered);
        QCOMPARE(edit->text(), QStringLiteral("old text"));
    }

    void readOnlyIsLeftAlone()
    {
        edit->setReadOnly(true);
        QMimeData mime;
        mime.setUrls({QUrl(QStringLiteral("https://example.com/"))});
        QVERIFY(!dragAndDrop(&mime));
        QCOMPARE(edit->text(), QStringLiteral("old text"));
    }

    void otherObjectsPassThrough()
    {
        QWidget plain;
        auto *filter = new ZelLineEditUrlDropEventFilter(&plain);
        QMimeData mime;
        mime.setUrls({QUrl(QStringLiteral("https://example.com/"))});
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(!filter->eventFilter(&plain, &drop));
    }
};

QTEST_MAIN(TestUrlDrop)
#include "tst_zellineediturldropeventfilter.moc"
