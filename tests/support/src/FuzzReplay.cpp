// The main of a fuzz target in the sanitizer build: every seed once, then inputs made
// from the seeds by small random edits for a time budget. The edits come from a fixed
// seed, so a run that fails fails again the same way; the input that failed is written
// out before the sanitizer's report ends the process (in a build without sanitizers,
// before a fatal signal ends it).
//
//   <target> [--seconds S] [--max-len N] [--seed K] [--crash-file F] <seed file or folder>...
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Present only when a sanitizer runtime is linked.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace {

typedef std::vector<uint8_t> Bytes;

const Bytes* g_current = nullptr;
std::string g_crashFile;

void writeCurrent() {
  if (!g_current || g_crashFile.empty()) return;
  if (FILE* out = std::fopen(g_crashFile.c_str(), "wb")) {
    if (!g_current->empty()) std::fwrite(g_current->data(), 1, g_current->size(), out);
    std::fclose(out);
    std::fprintf(stderr, "fuzz replay: the failing input is in %s\n", g_crashFile.c_str());
  }
}

// Without a sanitizer runtime a crash is a fatal signal: write the input, then let the
// signal's default action end the process.
void onFatalSignal(int signal) {
  writeCurrent();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void writeCurrentOnDeath() {
  if (__sanitizer_set_death_callback) {
    __sanitizer_set_death_callback(writeCurrent);
    return;
  }
  for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(signal, onFatalSignal);
}

void run(const Bytes& input) {
  // As libFuzzer does, an empty input is a valid address with no bytes.
  static const uint8_t kNone = 0;
  g_current = &input;
  LLVMFuzzerTestOneInput(input.empty() ? &kNone : input.data(), input.size());
  g_current = nullptr;
}

bool readFile(const std::filesystem::path& path, Bytes& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// xorshift64*: small, fast and the same on every machine.
struct Random {
  uint64_t state;
  explicit Random(uint64_t seed) : state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1Dull;
  }
  size_t below(size_t n) { return n ? static_cast<size_t>(next() % n) : 0; }
};

// Values that tend to sit on the edges of lengths, counts and ids.
const uint32_t kEdges[] = {0,      1,      0x7F,    0x80,       0xFF,        0x100,      0x7FFF,
                           0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};

void edit(Bytes& b, const std::vector<Bytes>& pool, Random& r, size_t maxLen) {
  switch (r.below(8)) {
    case 0:  // flip a bit
      if (!b.empty()) b[r.below(b.size())] ^= static_cast<uint8_t>(1u << r.below(8));
      break;
    case 1:  // set a byte
      if (!b.empty()) b[r.below(b.size())] = static_cast<uint8_t>(r.next());
      break;
    case 2: {  // write an edge value of 1, 2 or 4 bytes, either byte order
      if (b.empty()) break;
      const uint32_t v = kEdges[r.below(sizeof kEdges / sizeof kEdges[0])];
      const size_t width = size_t(1) << r.below(3);
      const size_t at = r.below(b.size());
      const bool big = r.below(2) == 0;
      for (size_t i = 0; i < width && at + i < b.size(); ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * (big ? width - 1 - i : i)));
      break;
    }
    case 3:  // cut the end
      if (!b.empty()) b.resize(r.below(b.size()));
      break;
    case 4: {  // drop a run
      if (b.empty()) break;
      const size_t at = r.below(b.size());
      const size_t n = 1 + r.below(std::min<size_t>(16, b.size() - at));
      b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
      break;
    }
    case 5: {  // insert random bytes
      const size_t at = r.below(b.size() + 1);
      const size_t n = 1 + r.below(8);
      Bytes extra(n);
      for (uint8_t& c : extra) c = static_cast<uint8_t>(r.next());
      b.insert(b.begin() + static_cast<long>(at), extra.begin(), extra.end());
      break;
    }
    case 6: {  // repeat a run
      if (b.empty()) break;
      const size_t at = r.below(b.size());
      const size_t n = 1 + r.below(std::min<size_t>(32, b.size() - at));
      Bytes run(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
      b.insert(b.begin() + static_cast<long>(r.below(b.size() + 1)), run.begin(), run.end());
      break;
    }
    default: {  // splice with another seed
      if (pool.empty()) break;
      const Bytes& other = pool[r.below(pool.size())];
      if (other.empty()) break;
      const size_t from = r.below(other.size());
      b.resize(r.below(b.size() + 1));
      b.insert(b.end(), other.begin() + static_cast<long>(from), other.end());
      break;
    }
  }
  if (b.size() > maxLen) b.resize(maxLen);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 2.0;
  size_t maxLen = 4096;
  uint64_t seed = 1;
  std::vector<std::filesystem::path> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--seconds" && hasValue) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--max-len" && hasValue) {
      maxLen = static_cast<size_t>(std::strtoull(argv[++i], nullptr, 10));
    } else if (arg == "--seed" && hasValue) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--crash-file" && hasValue) {
      g_crashFile = argv[++i];
    } else {
      paths.emplace_back(arg);
    }
  }
  if (maxLen == 0) maxLen = 1;
  writeCurrentOnDeath();

  std::vector<Bytes> pool;
  for (const std::filesystem::path& path : paths) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const auto& file : files) {
        Bytes bytes;
        if (readFile(file, bytes)) pool.push_back(std::move(bytes));
      }
    } else {
      Bytes bytes;
      if (!readFile(path, bytes)) {
        std::fprintf(stderr, "fuzz replay: cannot read %s\n", path.c_str());
        return 2;
      }
      pool.push_back(std::move(bytes));
    }
  }

  run(Bytes());
  for (const Bytes& input : pool) run(input);

  Random random(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  unsigned long runs = 0;
  Bytes input;
  while (std::chrono::steady_clock::now() < end) {
    if (pool.empty())
      input.clear();
    else
      input = pool[random.below(pool.size())];
    const size_t edits = 1 + random.below(4);
    for (size_t i = 0; i < edits; ++i) edit(input, pool, random, maxLen);
    run(input);
    ++runs;
  }
  std::printf("fuzz replay: %zu seeds and %lu edited inputs ran clean (seed %llu)\n", pool.size(), runs,
              static_cast<unsigned long long>(seed));
  return 0;
}
