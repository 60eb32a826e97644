// The Designer plugin must offer the three widgets to Designer and to
// QUiLoader, found through QT_PLUGIN_PATH, and forms that use them must load
// with the real classes and their designable properties.

#include <ZelComboBox>
#include <ZelHistoryComboBox>
#include <ZelLineEdit>

#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPluginLoader>
#include <QTest>
#include <QUiLoader>

#include <memory>

// Tests the plugin in three ways: through the search path and widget list of QUiLoader, through
// the interfaces that the plugin library exports, and through a form file that uses the widgets.
// The form tests share one form, which loadForm() reads on first use and m_form keeps; they only
// read from it, so their order does not matter. Loading forms depends on QT_PLUGIN_PATH, while the
// interface test opens the plugin library by its own path.
class TestDesignerPlugin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void foundThroughPluginPath();
    void widgetInterfaces_data();
    void widgetInterfaces();
    void formClasses_data();
    void formClasses();
    void formProperties_data();
    void formProperties();
    void comboBoxesUseZelLineEdit();

private:
    QWidget *loadForm();
    // Owns the loaded form for all test functions and rows; null until loadForm() has succeeded.
    std::unique_ptr<QWidget> m_form;
};

void TestDesignerPlugin::foundThroughPluginPath()
{
    const QString pluginPath = qEnvironmentVariable("QT_PLUGIN_PATH");
    QVERIFY2(!pluginPath.isEmpty(), "the test runs with QT_PLUGIN_PATH set to the build tree");
    QUiLoader loader;
    // The variable is taken as a single directory. Both sides of the comparison below are cleaned,
    // so that a doubled or trailing slash makes no difference.
    const QString designerDir = QDir::cleanPath(pluginPath + QStringLiteral("/designer"));
    bool listed = false;
    for (const QString &path : loader.pluginPaths())
        listed = listed || QDir::cleanPath(path) == designerDir;
    QVERIFY2(listed, qPrintable(loader.pluginPaths().join(QLatin1Char(' '))));

    const QStringList available = loader.availableWidgets();
    for (const char *name : {"ZelLineEdit", "ZelComboBox", "ZelHistoryComboBox"})
        QVERIFY2(available.contains(QLatin1String(name)), name);
}

// The editable column matters for the two combo boxes; the line edit skips that check because its
// widget is not a QComboBox.
void TestDesignerPlugin::widgetInterfaces_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("includeFile");
    QTest::addColumn<bool>("editable");

    QTest::newRow("line edit") << "ZelLineEdit"
                               << "zellineedit.h" << false;
    QTest::newRow("combo box") << "ZelComboBox"
                               << "zelcombobox.h" << true;
    QTest::newRow("history combo box") << "ZelHistoryComboBox"
                                       << "zelhistorycombobox.h" << true;
}

// What Designer itself uses: the interface of each entry, the widget it
// creates and the form snippet that it drops into a form.
void TestDesignerPlugin::widgetInterfaces()
{
    QFETCH(QString, className);
    QFETCH(QString, includeFile);
    QFETCH(bool, editable);

    QPluginLoader pluginLoader(QStringLiteral(ZEL_DESIGNER_PLUGIN_FILE));
    // Loads the library if needed. The plugin system owns the object returned, so the test must
    // not delete it.
    QObject *instance = pluginLoader.instance();
    QVERIFY2(instance, qPrintable(pluginLoader.errorString()));
    auto *collection = qobject_cast<QDesignerCustomWidgetCollectionInterface *>(instance);
    QVERIFY(collection);

    QDesignerCustomWidgetInterface *entry = nullptr;
    for (QDesignerCustomWidgetInterface *candidate : collection->customWidgets()) {
        if (candidate->name() == className)
            entry = candidate;
    }
    QVERIFY(entry);
    QCOMPARE(entry->includeFile(), includeFile);
    QVERIFY(!entry->isContainer());
    QVERIFY(!entry->toolTip().isEmpty());
    QVERIFY(!entry->group().isEmpty());

    // Created without a parent, so the test has to delete the widget.
    std::unique_ptr<QWidget> widget(entry->createWidget(nullptr));
    QVERIFY(widget);
    // The meta object names the actual class, so a plain Qt base class returned in its place would
    // be noticed.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    if (auto *combo = qobject_cast<QComboBox *>(widget.get())) {
        QCOMPARE(combo->isEditable(), editable);
        // An editable QComboBox normally makes a plain QLineEdit, so the cast shows that the
        // library's own field was put in.
        QVERIFY(qobject_cast<ZelLineEdit *>(combo->lineEdit()));
    }

    // The snippet Designer puts into a form must name the class and load as it.
    QVERIFY(entry->domXml().contains(QStringLiteral("class=\"%1\"").arg(className)));
    // QBuffer works on this array without copying it, so the array must outlive the buffer and
    // cannot be a temporary.
    QByteArray xml = entry->domXml().toUtf8();
    QBuffer buffer(&xml);
    QUiLoader loader;
    std::unique_ptr<QWidget> loaded(loader.load(&buffer));
    QVERIFY2(loaded, qPrintable(loader.errorString()));
    QCOMPARE(QString::fromLatin1(loaded->metaObject()->className()), className);
    if (auto *combo = qobject_cast<QComboBox *>(loaded.get()))
        QVERIFY(qobject_cast<ZelLineEdit *>(combo->lineEdit()));
}

// Returns null if the file cannot be opened or the form cannot be built, so callers check the
// result. A failure is not remembered: the next call tries again. The form stays owned by m_form.
QWidget *TestDesignerPlugin::loadForm()
{
    if (!m_form) {
        QFile file(QStringLiteral(ZEL_TEST_UI_FILE));
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        QUiLoader loader;
        m_form.reset(loader.load(&file));
        if (!m_form)
            qWarning() << loader.errorString();
    }
    return m_form.get();
}

void TestDesignerPlugin::formClasses_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("className");

    QTest::newRow("line edit") << "lineEdit"
                               << "ZelLineEdit";
    QTest::newRow("combo box") << "comboBox"
                               << "ZelComboBox";
    QTest::newRow("history combo box") << "historyComboBox"
                                       << "ZelHistoryComboBox";
}

void TestDesignerPlugin::formClasses()
{
    QFETCH(QString, objectName);
    QFETCH(QString, className);

    QWidget *form = loadForm();
    QVERIFY(form);
    // Searched as a plain QWidget, so that a widget of the wrong class is still found and the
    // comparison below can report its name.
    auto *widget = form->findChild<QWidget *>(objectName);
    QVERIFY(widget);
    // Without the plugin the loader would fall back to the Qt base class.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
}

// The expected values repeat what the form file sets, so the two must be changed together.
void TestDesignerPlugin::formProperties_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("line edit trapEnterKeyEvent") << "lineEdit" << QByteArray("trapEnterKeyEvent") << QVariant(true);
    QTest::newRow("line edit squeezedTextEnabled") << "lineEdit" << QByteArray("squeezedTextEnabled") << QVariant(true);
    QTest::newRow("line edit readOnly") << "lineEdit" << QByteArray("readOnly") << QVariant(true);
    QTest::newRow("combo box autoCompletion") << "comboBox" << QByteArray("autoCompletion") << QVariant(true);
    QTest::newRow("combo box trapReturnKey") << "comboBox" << QByteArray("trapReturnKey") << QVariant(true);
    QTest::newRow("combo box editable") << "comboBox" << QByteArray("editable") << QVariant(true);
    QTest::newRow("history historyItems")
        << "historyComboBox" << QByteArray("historyItems")
        << QVariant(QStringList{QStringLiteral("newest"), QStringLiteral("middle"), QStringLiteral("oldest")});
}

void TestDesignerPlugin::formProperties()
{
    QFETCH(QString, objectName);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);

    QWidget *form = loadForm();
    QVERIFY(form);
    QObject *widget = form->findChild<QWidget *>(objectName);
    QVERIFY(widget);
    const QMetaObject *meta = widget->metaObject();
    const int index = meta->indexOfProperty(property.constData());
    // Reading the value is not enough. Setting a property that a class does not declare creates a
    // dynamic one, which would read back the same value; an index of -1 exposes that.
    QVERIFY2(index >= 0, property.constData());
    // Designer lists just the designable properties in its editor, so one without this flag would
    // load from a form but could not be edited there.
    QVERIFY(meta->property(index).isDesignable());
    QCOMPARE(widget->property(property.constData()), expected);
}

// The properties set on the combo boxes must reach their line edits, which do
// the completing.
void TestDesignerPlugin::comboBoxesUseZelLineEdit()
{
    QWidget *form = loadForm();
    QVERIFY(form);

    // The typed search succeeds only for the real class, so a fallback to QComboBox gives null
    // here.
    auto *combo = form->findChild<ZelComboBox *>(QStringLiteral("comboBox"));
    QVERIFY(combo);
    auto *comboEdit = qobject_cast<ZelLineEdit *>(combo->lineEdit());
    QVERIFY(comboEdit);
    QVERIFY(comboEdit->trapReturnKey());
    // The form sets autoCompletion on the combo box; the line edit must show it as this completion
    // mode.
    QCOMPARE(comboEdit->completionMode(), ZelCompletion::CompletionAuto);

    auto *history = form->findChild<ZelHistoryComboBox *>(QStringLiteral("historyComboBox"));
    QVERIFY(history);
    QVERIFY(qobject_cast<ZelLineEdit *>(history->lineEdit()));
    QVERIFY(history->useCompletion());
    // The three entries of historyItems must also be the rows of the list, with the newest at
    // index 0.
    QCOMPARE(history->count(), 3);
    QCOMPARE(history->itemText(0), QStringLiteral("newest"));
}

QTEST_MAIN(TestDesignerPlugin)
#include "tst_designerplugin.moc"
