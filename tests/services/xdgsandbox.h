/*
 * Owns one user and two system configuration folders and redirects the XDG variables to them for
 * the whole process. The main macro builds the sandbox before the application object and publishes
 * its address in a global, through which tests clear the folders and ask for file paths. Since the
 * sandbox is built first in main(), it is destroyed last, so the folders outlive the application
 * and the test object. Files are written and read through static helpers that take full paths.
 */
#ifndef XDGSANDBOX_H
#define XDGSANDBOX_H

// Points the user's and the system's configuration folders at fresh
// temporary folders, so that tests read and write real files without
// touching the machine's own configuration.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

class XdgSandbox
{
public:
    // The folders are members, so they already exist when this body runs. XDG_CONFIG_DIRS is a
    // colon-separated list in falling order of importance, which is why system1 goes first.
    XdgSandbox()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(user.path()));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(system1.path() + QLatin1Char(':') + system2.path()));
    }

    /// Empties all three folders.
    void clear()
    {
        // Only the contents go. The folders themselves must stay, because the environment
        // variables hold their paths.
        for (QTemporaryDir *dir : {&user, &system1, &system2}) {
            QDir d(dir->path());
            // Without the Hidden and System flags, dot files and special entries would be left
            // behind for the next test.
            const QStringList entries =
                d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
            for (const QString &e : entries) {
                const QString path = d.filePath(e);
                if (QFileInfo(path).isDir())
                    QDir(path).removeRecursively();
                else
                    QFile::remove(path);
            }
        }
    }

    // Creates missing parent folders and replaces any earlier content. The file closes on return,
    // so the data can be read back straight afterwards. A failed open or a short write gives
    // false.
    static bool write(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        return file.write(content) == content.size();
    }

    // A file that can't be opened gives an empty array, just as an empty file does, so this alone
    // can't tell whether a file exists.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return file.readAll();
    }

    QString userFile(const QString &name) const
    {
        return user.path() + QLatin1Char('/') + name;
    }
    /// In the first (most important) system folder.
    QString systemFile(const QString &name) const
    {
        return system1.path() + QLatin1Char('/') + name;
    }
    /// In the second system folder.
    QString lowerSystemFile(const QString &name) const
    {
        return system2.path() + QLatin1Char('/') + name;
    }

    // Each folder is deleted with its contents when the sandbox is destroyed.
    QTemporaryDir user;
    QTemporaryDir system1;
    QTemporaryDir system2;
};

/// Like QTEST_MAIN, with the sandbox in place before Qt looks at the folders.
#define ZEL_XDG_TEST_MAIN(TestObject, AppClass)                                                                        \
    XdgSandbox *xdgSandbox = nullptr;                                                                                  \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        XdgSandbox sandbox;                                                                                            \
        xdgSandbox = &sandbox;                                                                                         \
        AppClass app(argc, argv);                                                                                      \
        app.setApplicationName(QStringLiteral("zeltestapp"));                                                          \
        TestObject tc;                                                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

#endif // XDGSANDBOX_H
