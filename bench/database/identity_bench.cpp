// A database's identity, which reads the whole file, against reading the same file in the same run
// with bare C calls: the hash should cost little beside the reading. The file is 256 MiB of
// pseudo-random bytes, or VELLUMAR_BENCH_IDENTITY_MIB mebibytes (2048 for the figure of a 2 GiB
// database). Each iteration touches the file first, so the identity kept per file version is not
// what is timed; BM_DatabaseIdentityKept times that kept identity.
#include <benchmark/benchmark.h>
#include <utime.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "database/identity.h"
#include "tests/support/temp_dir.h"

namespace vellumar {
namespace {

struct BigFile {
  test::TempDir dir;
  std::string path = dir / "big.orx";
  std::size_t bytes = 0;
  BigFile() {
    const char* mib = std::getenv("VELLUMAR_BENCH_IDENTITY_MIB");
    bytes = (mib != nullptr ? std::strtoull(mib, nullptr, 10) : 256) << 20;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    std::mt19937_64 rng(7);
    std::vector<std::uint64_t> block(1u << 17);
    for (std::size_t written = 0; written < bytes; written += block.size() * 8) {
      for (auto& word : block) word = rng();
      std::fwrite(block.data(), 8, block.size(), f);
    }
    std::fclose(f);
  }
};

BigFile& File() {
  static BigFile file;
  return file;
}

void BM_DatabaseIdentity(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    utime(File().path.c_str(), nullptr);  // a new file version: nothing kept applies
    state.ResumeTiming();
    benchmark::DoNotOptimize(DatabaseIdentity(File().path));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File().bytes));
}
BENCHMARK(BM_DatabaseIdentity)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadWholeFileBaseline(benchmark::State& state) {
  std::vector<char> buffer(1u << 20);
  for (auto _ : state) {
    std::FILE* f = std::fopen(File().path.c_str(), "rb");
    if (f == nullptr) std::abort();
    std::size_t total = 0;
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;) total += got;
    std::fclose(f);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * File().bytes));
}
BENCHMARK(BM_ReadWholeFileBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DatabaseIdentityKept(benchmark::State& state) {
  test::TempDir cache;
  // A file is trusted to keep its version once it has been left alone for a while.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  DatabaseIdentity(File().path, cache.path());
  for (auto _ : state) benchmark::DoNotOptimize(DatabaseIdentity(File().path, cache.path()));
}
BENCHMARK(BM_DatabaseIdentityKept)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vellumar

BENCHMARK_MAIN();
