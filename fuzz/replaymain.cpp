// Runs a fuzz harness's entry point over files instead of under libFuzzer,
// so that the regular test build (any compiler) replays the kept corpus and
// every crash input found so far. Arguments: files or folders; a folder
// stands for every regular file in it. A missing folder is skipped.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);

static bool runFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    const QByteArray data = file.readAll();
    std::fprintf(stderr, "replay %s (%lld bytes)\n", qPrintable(path), static_cast<long long>(data.size()));
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
    return true;
}

int main(int argc, char **argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    int files = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QFileInfo info(arg);
        if (info.isDir()) {
            QStringList names = QDir(arg).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            for (const QString &name : std::as_const(names)) {
                if (name.startsWith(QLatin1Char('.')))
                    continue; // .gitkeep and the like
                ok = runFile(QDir(arg).filePath(name)) && ok;
                ++files;
            }
        } else if (info.isFile()) {
            ok = runFile(arg) && ok;
            ++files;
        }
    }
    std::fprintf(stderr, "replayed %d inputs\n", files);
    return ok ? 0 : 1;
}
