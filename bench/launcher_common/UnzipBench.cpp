// Unpacking into folders against minizip's own read loop over the same archives:
// one of 2000 small files, one holding a 32 MiB file. The peak resident size is
// reported after each; it stays flat from the small archive to the large one.
#include <benchmark/benchmark.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "MedianRatio.h"
#include "common/Unzipper.h"
#include "support/TempDir.h"

namespace {

// Builds two archives once, then times CUnzipper writing them to disk against a minizip loop that
// only decompresses and counts the bytes. All four benchmarks share the archives through one
// static object, and each reports the process's peak memory when it finishes. That peak comes from
// the VmHWM line, or is -1 without one; it covers the whole process so far, so a later benchmark's
// figure includes what earlier ones reached.
long peakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(line.c_str() + 6);
  return -1;
}

struct Archives {
  testsupport::TempDir dir{"vela_unzip_bench"};
  std::string folder, small, large;
  Archives() {
    if (!dir.ok()) std::abort();
    folder = dir.path();
    small = folder + "/small.zip";
    large = folder + "/large.zip";
    zip_fileinfo info{};
    // A fixed time gives the entries the same stamp on each run; the month counts from 0.
    info.tmz_date = {0, 0, 12, 1, 0, 2020};
    zipFile z = zipOpen64(small.c_str(), APPEND_STATUS_CREATE);
    std::string text(300, 's');
    for (int i = 0; i < 2000; ++i) {
      // Spreads the files over 20 folders of 100 each: file 45 becomes d5/f45.txt.
      const std::string name = "d" + std::to_string(i % 20) + "/f" + std::to_string(i) + ".txt";
      zipOpenNewFileInZip64(z, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0);
      zipWriteInFileInZip(z, text.data(), static_cast<unsigned>(text.size()));
      zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
    z = zipOpen64(large.c_str(), APPEND_STATUS_CREATE);
    zipOpenNewFileInZip64(z, "big.bin", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1);
    std::vector<char> piece(65536);
    uint32_t x = 1;
    for (int i = 0; i < 512; ++i) {
      // The top byte of a wrapping 32-bit generator gives data that hardly compresses; the first
      // byte is 65. x carries on from piece to piece, so the 512 pieces of 64 KiB don't simply
      // repeat.
      for (char& c : piece) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
      zipWriteInFileInZip(z, piece.data(), static_cast<unsigned>(piece.size()));
    }
    zipCloseFileInZip(z);
    // Writes the central directory, without which the archive can't be opened for reading.
    zipClose(z, nullptr);
  }
};

Archives& archives() {
  // Built on the first call, which comes before the timed loop, and removed at program exit.
  static Archives a;
  return a;
}

void unpack(benchmark::State& state, const std::string& zip) {
  const std::string target = archives().folder + "/T";
  for (auto _ : state) {
    CUnzipper z;
    // The target folder stays between iterations, so from the second on the files of the previous
    // one are already there.
    if (!z.unzip(zip, target)) state.SkipWithError("unzip failed");
  }
  std::error_code ec;
  // Runs after the timed loop, and the error code keeps a failed removal from throwing.
  std::filesystem::remove_all(target, ec);
  state.counters["peak_rss_kb"] = static_cast<double>(peakResidentKb());
}

void readLoop(benchmark::State& state, const std::string& zip) {
  std::vector<char> piece(2048);
  for (auto _ : state) {
    unzFile z = unzOpen64(zip.c_str());
    size_t total = 0;
    // The walk ends on any result but UNZ_OK, which includes the normal end of the list.
    for (int r = unzGoToFirstFile(z); r == UNZ_OK; r = unzGoToNextFile(z)) {
      unzOpenCurrentFile(z);
      // Zero means the end of the entry and a negative value an error; both end the loop.
      for (int n; (n = unzReadCurrentFile(z, piece.data(), static_cast<unsigned>(piece.size()))) > 0;) total += n;
      unzCloseCurrentFile(z);
    }
    unzClose(z);
    benchmark::DoNotOptimize(total);
  }
  state.counters["peak_rss_kb"] = static_cast<double>(peakResidentKb());
}

void BM_Unzip2000Small(benchmark::State& s) { unpack(s, archives().small); }
void BM_Unzip32MiB(benchmark::State& s) { unpack(s, archives().large); }
void BM_ReadLoop2000Small(benchmark::State& s) { readLoop(s, archives().small); }
void BM_ReadLoop32MiB(benchmark::State& s) { readLoop(s, archives().large); }

BENCHMARK(BM_Unzip2000Small)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unzip32MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLoop2000Small)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLoop32MiB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The read loop creates no files, so the limit for 2000 small ones is much higher than for the
  // single large one.
  return benchratio::RunAndCompare(argc, argv,
                                   {{"BM_Unzip2000Small_median", "BM_ReadLoop2000Small_median", 30.0},
                                    {"BM_Unzip32MiB_median", "BM_ReadLoop32MiB_median", 6.0}});
}
