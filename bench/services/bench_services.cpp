// Services benchmarks: the e-mail address check on good and hostile input,
// reading configuration files (text and binary garbage), and the lookups
// that the widgets make on every key press.
#include <ZelAuthorized>
#include <ZelConfigGroup>
#include <ZelEmailAddress>
#include <ZelSharedConfig>
#include <ZelStandardShortcut>

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{
QTemporaryDir *s_dir = nullptr;

// An address of about n code units: a dotted local part and a long domain.
QString address(qsizetype n)
{
    const qsizetype local = std::min<qsizetype>(64, n / 3);
    QString text;
    for (qsizetype i = 0; i < local; ++i)
        text += (i % 8 == 7 && i + 1 < local) ? QLatin1Char('.') : QLatin1Char('a' + i % 26);
    text += QLatin1Char('@');
    qsizetype label = 0;
    while (text.size() < n - 4) {
        text += (label == 60) ? QLatin1Char('.') : QLatin1Char('b');
        label = label == 60 ? 0 : label + 1;
    }
    text += QLatin1String(".com");
    return text;
}

void emailValid(benchmark::State &state)
{
    const QString text = address(state.range(0));
    if (!ZelEmailAddress::isValidSimpleAddress(text))
        state.SkipWithError("not a valid address");
    for (auto _ : state)
        benchmark::DoNotOptimize(ZelEmailAddress::isValidSimpleAddress(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(emailValid)->RangeMultiplier(2)->Range(16, 254)->Complexity(benchmark::oN);

// Texts far beyond any address: the answer must not take longer with size.
void emailHostile(benchmark::State &state)
{
    const QString text = QString(state.range(0), QLatin1Char('a')) + QLatin1String("@b");
    for (auto _ : state)
        benchmark::DoNotOptimize(ZelEmailAddress::isValidSimpleAddress(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(emailHostile)->RangeMultiplier(8)->Range(1 << 10, 8 << 20)->Complexity(benchmark::o1);

QString writeFile(const QString &name, const QByteArray &content)
{
    const QString path = s_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

// A file of n entries in groups of 20, read through the public interface.
void configText(benchmark::State &state)
{
    QByteArray content;
    for (int64_t i = 0; i < state.range(0); ++i) {
        if (i % 20 == 0)
            content += "\n[Group " + QByteArray::number(i / 20) + "]\n";
        content += "some key " + QByteArray::number(i) + " = some value " + QByteArray::number(i) + '\n';
    }
    const QString path = writeFile(QStringLiteral("text%1rc").arg(state.range(0)), content);
    const ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig(path, ZelSharedConfig::SimpleConfig);
    for (auto _ : state)
        config->reparseConfiguration();
    state.SetBytesProcessed(int64_t(state.iterations()) * content.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(configText)
    ->RangeMultiplier(10)
    ->Range(100, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// Binary garbage of n MiB: skipped line by line at a steady rate.
void configGarbage(benchmark::State &state)
{
    QByteArray content(state.range(0) << 20, Qt::Uninitialized);
    QRandomGenerator gen(1);
    gen.fillRange(reinterpret_cast<quint32 *>(content.data()), content.size() / 4);
    const QString path = writeFile(QStringLiteral("garbage%1rc").arg(state.range(0)), content);
    const ZelSharedConfig::Ptr config = ZelSharedConfig::openConfig(path, ZelSharedConfig::SimpleConfig);
    for (auto _ : state)
        config->reparseConfiguration();
    state.SetBytesProcessed(int64_t(state.iterations()) * content.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(configGarbage)->RangeMultiplier(4)->Range(1, 64)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void configRead(benchmark::State &state)
{
    const QString path = writeFile(QStringLiteral("readrc"), "[General]\nBackspace performs completion=true\n");
    const ZelConfigGroup group(ZelSharedConfig::openConfig(path, ZelSharedConfig::SimpleConfig),
                               QStringLiteral("General"));
    const QString key = QStringLiteral("Backspace performs completion");
    for (auto _ : state)
        benchmark::DoNotOptimize(group.readEntry(key, QVariant(false)).toBool());
}
BENCHMARK(configRead);

// Asked on every key press, several times.
void shortcutLookup(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ZelStandardShortcut::shortcut(ZelStandardShortcut::TextCompletion));
}
BENCHMARK(shortcutLookup);

void authorize(benchmark::State &state)
{
    const QString action = QStringLiteral("lineedit_text_completion");
    for (auto _ : state)
        benchmark::DoNotOptimize(ZelAuthorized::authorize(action));
}
BENCHMARK(authorize);
} // namespace

int main(int argc, char **argv)
{
    // Keep the user's own configuration out of the lookups.
    QTemporaryDir dir;
    s_dir = &dir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dir.path() + QLatin1String("/system")));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
