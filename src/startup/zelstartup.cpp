// Installs the library's translation catalog into every application that
// loads the library, and again when the application's language changes.

#include "zelcompletionaccessibility_p.h"
#include "zelstartup_p.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QTimerEvent>
#include <QTranslator>

#include <optional>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace
{
QMutex overridesMutex;
QString rootOverride;
std::optional<QLocale> localeOverride;
QAtomicInt loaderCount;

// The share folder of the installation the library itself lies in, so
// that a moved installation (and the build tree, laid out alike) finds its
// catalogs.
QString installedRoot()
{
#if defined(ZEL_DATADIR_ABSOLUTE)
    return QDir::cleanPath(QStringLiteral(ZEL_DATADIR_ABSOLUTE)) + QLatin1Char('/');
#else
    QString libraryDir;
#ifdef Q_OS_UNIX
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&installedRoot), &info) != 0 && info.dli_fname)
        libraryDir = QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    // On a merged-/usr system the loader may name the library by /lib, a link
    // to /usr/lib: the share folder is beside the folder's real place.
    const QString realLibraryDir = QDir(libraryDir).canonicalPath();
    if (!realLibraryDir.isEmpty())
        libraryDir = realLibraryDir;
#endif
    if (libraryDir.isEmpty())
        libraryDir = QCoreApplication::applicationDirPath();
    return QDir::cleanPath(libraryDir + QLatin1Char('/') + QStringLiteral(ZEL_LIBDIR_TO_DATADIR)) + QLatin1Char('/');
#endif
}

QString root()
{
    {
        QMutexLocker lock(&overridesMutex);
        if (!rootOverride.isEmpty())
            return rootOverride;
    }
    static const QString installed = installedRoot();
    return installed;
}

QLocale systemLocale()
{
    QMutexLocker lock(&overridesMutex);
    return localeOverride ? *localeOverride : QLocale::system();
}

bool loadCatalog(const QString &language)
{
    const QString path =
        root() + QLatin1String("locale/") + language + QLatin1String("/LC_MESSAGES/zelcompletion6_qt.qm");
    if (!QFile::exists(path))
        return false;
    QCoreApplication *app = QCoreApplication::instance();
    auto *translator = new QTranslator(app);
    // Empty rather than null texts: null ones make QTranslator fall back to
    // ".qm" and "_." and try other files when this one does not load.
    const QString none = QStringLiteral("");
    if (!translator->load(path, none, none, none)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

void loadTranslations(bool withWatcher);

// Reloads the catalogs when a language change comes with a new system language.
class LanguageChangeWatcher : public QObject
{
public:
    explicit LanguageChangeWatcher(QObject *parent)
        : QObject(parent)
        , m_language(systemLocale().name())
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange) {
            const QString language = systemLocale().name();
            if (language != m_language) {
                // Stored first: installing a translator sends LanguageChange
                // again, and those nested events must find nothing to do.
                m_language = language;
                loadTranslations(false);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_language;
};

void loadTranslations(bool withWatcher)
{
    loadCatalog(QStringLiteral("en"));
    const QLocale locale = systemLocale();
    const QString name = locale.name();
    if (name != QLatin1String("en")) {
        const qsizetype underscore = name.indexOf(QLatin1Char('_'));
        if (!loadCatalog(name) && !loadCatalog(locale.bcp47Name()) && underscore >= 1)
            loadCatalog(name.left(underscore));
    }
    if (withWatcher) {
        QCoreApplication *app = QCoreApplication::instance();
        auto *watcher = new LanguageChangeWatcher(app);
        app->installEventFilter(watcher);
    }
}

// Carries the load over to the application's thread.
class Loader : public QObject
{
public:
    Loader()
    {
        loaderCount.ref();
    }
    ~Loader() override
    {
        loaderCount.deref();
    }

protected:
    void timerEvent(QTimerEvent *) override
    {
        loadTranslations(true);
        deleteLater();
    }
};

void startupRoutine()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // Screen readers see the completion box as a list of suggestions.
    ZelAccessibility::installFactory();
    if (QThread::currentThread() == app->thread()) {
        loadTranslations(true);
        return;
    }
    auto *loader = new Loader;
    loader->moveToThread(app->thread());
    QCoreApplication::postEvent(loader, new QTimerEvent(0), Qt::HighEventPriority);
}

} // namespace

// Qt runs the routine when the application object is created, or at once
// when the library is loaded into a running application.
Q_COREAPP_STARTUP_FUNCTION(startupRoutine)

void ZelStartupTesting::setCatalogRoot(const QString &newRoot)
{
    QMutexLocker lock(&overridesMutex);
    rootOverride = newRoot;
}

QString ZelStartupTesting::catalogRoot()
{
    return root();
}

void ZelStartupTesting::setSystemLocale(const QLocale *locale)
{
    QMutexLocker lock(&overridesMutex);
    if (locale)
        localeOverride = *locale;
    else
        localeOverride.reset();
}

void ZelStartupTesting::runStartupRoutine()
{
    startupRoutine();
}

int ZelStartupTesting::liveLoaders()
{
    return loaderCount.loadAcquire();
}
