// How much a hostile Bmw file makes the loader allocate. The program's operator new
// counts the bytes in use and their peak; every library of the process allocates
// through it.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "basekit/CBmwDoc.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

std::atomic<long long> g_inUse{0};
std::atomic<long long> g_peak{0};

void* counted(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  const long long now = g_inUse += static_cast<long long>(malloc_usable_size(p));
  long long peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void uncounted(void* p) {
  if (!p) return;
  g_inUse -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(size_t n) { return counted(n); }
void* operator new[](size_t n) { return counted(n); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, size_t) noexcept { uncounted(p); }
void operator delete[](void* p, size_t) noexcept { uncounted(p); }

namespace {

// The peak of bytes in use while `run` runs, above what was in use before.
template <class F>
long long peakDuring(F run) {
  g_peak = g_inUse.load();
  const long long before = g_inUse.load();
  run();
  return g_peak.load() - before;
}

std::string chain(int depth, int claim) {
  std::string s("\0\0\0\0", 4);
  s += char(claim & 0xFF);
  s += char(claim >> 8);
  for (int i = 1; i < depth; ++i) s += std::string("\0\0\0\0", 4) + char(claim & 0xFF) + char(claim >> 8);
  return s;
}

TEST(BmwAlloc, SmallFileClaimingMillionsOfNodesFailsWithinItsOwnSize) {
  // 341 nested nodes of 6 bytes, each claiming 32767 children: over 11 million nodes
  // announced in 2 KB. A loader that trusts the counts builds hundreds of megabytes.
  const std::string file = chain(341, 32767);
  ASSERT_LE(file.size(), 2048u);
  const std::string path = ::testing::TempDir() + "bmw_alloc_" + std::to_string(getpid()) + ".bmw";
  std::ofstream(path, std::ios::binary) << file;

  testlog::Scope log;
  {
    Co::CBmwDoc doc;
    bool loaded = true;
    const long long peak = peakDuring([&] { loaded = doc.load(path); });
    EXPECT_FALSE(loaded);
    EXPECT_LT(peak, static_cast<long long>(file.size()) + 1024 * 1024);
    EXPECT_EQ(doc.get()->getChildNodeNum(), 0);
  }
  EXPECT_TRUE(log.contains(1, "claims 32767 children"));

  // The same claims spread so that each level alone fits what is left.
  const std::string spread = chain(300, 300);
  Co::CBmwDoc doc;
  bool loaded = true;
  const long long peak = peakDuring([&] { loaded = doc.load(spread.data(), spread.size()); });
  EXPECT_FALSE(loaded);
  EXPECT_LT(peak, static_cast<long long>(spread.size()) + 1024 * 1024);
  std::remove(path.c_str());
}

}  // namespace
