#include <ZelCompletionSource>
#include <ZelLineEdit>

#include <QTimer>

// Answers a little later, as a network service would. The line edit shows
// only the answer to what is typed now; older answers are dropped.
class CitySource : public ZelCompletionSource
{
public:
    using ZelCompletionSource::ZelCompletionSource;

    void request(const QString &text, quint64 id) override
    {
        QTimer::singleShot(50, this, [this, text, id] {
            QList<Row> rows;
            for (const char *city : {"Paris", "Parma", "Porto"}) {
                if (QString::fromLatin1(city).startsWith(text, Qt::CaseInsensitive)) {
                    rows << Row(QString::fromLatin1(city));
                }
            }
            Q_EMIT resultsReady(id, rows); // from any thread, as often as needed
            Q_EMIT finished(id);
        });
    }
};

ZelLineEdit *createCityField(QWidget *parent)
{
    auto *field = new ZelLineEdit(parent);
    auto *source = new CitySource(field);
    source->setSearchingRowShown(true);
    source->setNoMatchesRowShown(true);
    field->setCompletionSource(source);
    return field;
}
