// Listing the keys of an INI section of 10,000 keys and reading every value,
// as the hatch pattern and line style lists do with a large settings file;
// and erasing every section in turn, as a file rewritten whole does.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "platform/ini_file.h"

using namespace zk;

namespace {

// Sets both the number of lines written to [Namen] and the item count per iteration; the "10k" in
// the printed figure names is fixed text and does not follow it.
constexpr int keys = 10'000;

// The static locals make the first call write the file and later calls return the same path. The
// directory is declared first because the lambda that builds the path uses it.
std::string ini_path() {
    static QTemporaryDir dir;
    static const std::string path = [] {
        const std::string p = dir.filePath("gross.ini").toStdString();
        std::string text = "[Namen]\r\n";
        for (int k = 0; k < keys; ++k) text += "Muster " + std::to_string(k) + "=" + std::to_string(k) + "\r\n";
        for (int k = 0; k < 1000; ++k) text += "[Abschnitt " + std::to_string(k) + "]\r\nWert=1\r\n";
        QFile f(QString::fromStdString(p));
        if (f.open(QIODevice::WriteOnly)) f.write(text.data(), qint64(text.size()));
        return p;
    }();
    return path;
}

// Lists the keys and sections and reads every key's value.
size_t list_and_read() {
    const IniFile ini(ini_path());
    size_t n = 0;
    // Summing the value lengths gives the reads a result to hand back: with every key found, 0 to
    // 9999 have 38,890 digits, and the 1,001 sections make 39,891.
    for (const std::string& key : ini.read_section_keys("Namen")) n += ini.read_string("Namen", key, "").size();
    n += ini.read_sections().size();
    return n;
}

void BM_ListAndReadKeys(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(list_and_read());
    st.SetItemsProcessed(st.iterations() * keys);
}
BENCHMARK(BM_ListAndReadKeys)->Unit(benchmark::kMillisecond);

// Erases the 1,001 sections one after the other.
size_t erase_every_section() {
    // Every round opens the same file again, so the erasures must not reach the disk, or later
    // rounds would find fewer sections to erase.
    IniFile ini(ini_path());
    // The names are held in a separate list, so the loop does not walk something that erasing
    // changes.
    const std::vector<std::string> sections = ini.read_sections();
    for (const std::string& section : sections) ini.erase_section(section);
    return ini.read_sections().size() + sections.size();
}

void BM_EraseEverySection(benchmark::State& st) {
    for (auto _ : st) benchmark::DoNotOptimize(erase_every_section());
}
BENCHMARK(BM_EraseEverySection)->Unit(benchmark::kMillisecond);

void print_figures() {
    double best = 1e9;
    // Keeping the fastest of five rounds leaves out the one-time file creation if no benchmark ran
    // before.
    for (int round = 0; round < 5; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(list_and_read());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::printf("figure: ini_list_and_read_10k_keys_ms = %.1f ms\n", best * 1000);
    std::printf("goal: ini_list_and_read_10k_keys_ms <= 100\n");
    best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(erase_every_section());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::printf("figure: ini_erase_every_section_1k_ms = %.1f ms\n", best * 1000);
    std::printf("goal: ini_erase_every_section_1k_ms <= 100\n");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Times with its own clock, so the figures appear whichever benchmarks the command line
    // selects.
    print_figures();
    return 0;
}
