// SPDX-License-Identifier: MIT
// The settings store with large and odd files, against the plain file of a first close in the
// same run: a start (a new store reads the position), a calculation (the three colours of an
// unchanged file) and a close (the position saved). Beside them, the least any atomic
// replacement of a file of that size costs: its bytes written to a new file, flushed and renamed.
#include "bench/ratio_reporter.h"
#include "settings/settings_store.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Kind {
    const char *name;
    QByteArray bytes;
};

// Hand-kept lines of other programs and sections, up to the size; the program's own section
// comes last, so nothing in it is found early by chance.
QByteArray largeFile(qsizetype size)
{
    QByteArray bytes = "; a hand-kept file\n[Other]\n";
    bytes.reserve(size + 100);
    for (int i = 0; bytes.size() < size; ++i) {
        if (i % 1000 == 0)
            bytes += "\n[Section" + QByteArray::number(i / 1000) + "]\n";
        if (i % 7 == 0)
            bytes += "# a comment about the next key, as people write them\n";
        bytes += "key" + QByteArray::number(i) + " = a value of a length people give values\n";
    }
    return bytes + "\n[Setting]\nTp=4410\nLf=6000\nKColor=255\n";
}

// Each of the two keys a close saves, many times over, as a program that appended its position
// at every close would leave it.
QByteArray duplicates(int count)
{
    QByteArray bytes = "[Setting]\nKColor=255\n";
    for (int i = 0; i < count; ++i) {
        const QByteArray value = QByteArray::number(1000 + i % 9000);
        bytes += "Tp=" + value + "\nLf=" + value + '\n';
    }
    return bytes;
}

const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> all {
        { "plain", "[Setting]\nTp=4410\nLf=6000\nKColor=255\n" },
        { "1MB", largeFile(1 << 20) },
        { "10MB", largeFile(10 << 20) },
        { "100MB", largeFile(100 << 20) },
        { "10k-duplicates", duplicates(10000) },
        { "40k-duplicates", duplicates(40000) },
    };
    return all;
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// The file as a user left it some time ago: a store may trust what it has seen of it.
QString prepared(const Kind &kind, const char *use)
{
    const QString path = folder().filePath(QString::fromLatin1(kind.name) + u'-'
                                           + QString::fromLatin1(use) + u"/Kestrum.conf"_s);
    QDir().mkpath(QFileInfo(path).path());
    put(path, kind.bytes);
    QThread::msleep(300);
    return path;
}

void start(benchmark::State &state, const Kind *kind)
{
    const QString path = prepared(*kind, "start");
    for (auto _ : state) {
        const SettingsStore store(path);
        benchmark::DoNotOptimize(store.position(Setting::top, 0));
        benchmark::DoNotOptimize(store.position(Setting::left, 0));
    }
}

void calculation(benchmark::State &state, const Kind *kind)
{
    const SettingsStore store(prepared(*kind, "calculation"));
    benchmark::DoNotOptimize(store.outcomeColors()); // the start has read the file once
    for (auto _ : state)
        benchmark::DoNotOptimize(store.outcomeColors());
}

// The duplicates go at the first save, so those files are put back before each close.
void closing(benchmark::State &state, const Kind *kind)
{
    const QString path = prepared(*kind, "close");
    const bool restore = std::string(kind->name).ends_with("-duplicates");
    SettingsStore store(path);
    benchmark::DoNotOptimize(store.position(Setting::top, 0));
    float top = 0;
    for (auto _ : state) {
        if (restore) {
            state.PauseTiming();
            put(path, kind->bytes);
            state.ResumeTiming();
        }
        top = top == 1500 ? 1515 : 1500; // always a change to save
        if (!store.setPosition(top, 3000))
            state.SkipWithError("not saved");
    }
}

void replacementFloor(benchmark::State &state, const Kind *kind)
{
    const QString path = prepared(*kind, "floor");
    for (auto _ : state) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(kind->bytes) != kind->bytes.size()
            || !file.commit())
            state.SkipWithError("not written");
    }
}

} // namespace

int main(int argc, char **argv)
{
    for (const Kind &kind : kinds()) {
        const std::string suffix = std::string("/") + kind.name;
        benchmark::RegisterBenchmark(("start" + suffix).c_str(), start, &kind)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("calculation" + suffix).c_str(), calculation, &kind)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("close" + suffix).c_str(), closing, &kind)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("replace" + suffix).c_str(), replacementFloor, &kind)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    // Each operation's floor is the same operation on the plain file.
    RatioReporter reporter(
        [](const std::string &name) { return name.substr(0, name.find('/')) + "/plain"; });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
