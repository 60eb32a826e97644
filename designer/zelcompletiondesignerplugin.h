#ifndef ZELCOMPLETIONDESIGNERPLUGIN_H
#define ZELCOMPLETIONDESIGNERPLUGIN_H

#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <QIcon>
#include <QObject>

#include <functional>

// One entry of Designer's widget box.
class ZelWidgetPlugin : public QObject, public QDesignerCustomWidgetInterface
{
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)
public:
    using Factory = std::function<QWidget *(QWidget *parent)>;

    ZelWidgetPlugin(const QString &className, const QString &toolTip, const QString &whatsThis, const QString &domXml,
                    Factory factory, QObject *parent);

    QString name() const override;
    QString group() const override;
    QString toolTip() const override;
    QString whatsThis() const override;
    QString includeFile() const override;
    QIcon icon() const override;
    bool isContainer() const override;
    QWidget *createWidget(QWidget *parent) override;
    bool isInitialized() const override;
    void initialize(QDesignerFormEditorInterface *core) override;
    QString domXml() const override;

private:
    QString m_className;
    QString m_toolTip;
    QString m_whatsThis;
    QString m_domXml;
    Factory m_factory;
    bool m_initialized = false;
};

// The plugin that Designer (and QUiLoader) load: the collection of all entries.
class ZelCompletionDesignerPlugin : public QObject, public QDesignerCustomWidgetCollectionInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface" FILE
                          "zelcompletiondesignerplugin.json")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)
public:
    explicit ZelCompletionDesignerPlugin(QObject *parent = nullptr);

    QList<QDesignerCustomWidgetInterface *> customWidgets() const override;

private:
    QList<QDesignerCustomWidgetInterface *> m_widgets;
};

#endif // ZELCOMPLETIONDESIGNERPLUGIN_H
