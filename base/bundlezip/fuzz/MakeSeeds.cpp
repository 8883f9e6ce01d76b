// Writes the package reader fuzzer's seed packages into a folder: packages as the
// writer makes them, and packages crafted byte by byte that the reader must refuse.
// Usage: bundlezip_make_seeds <folder>
#include <cstdio>
#include <fstream>
#include <string>

#include "bundlezip/PkgWriter.h"
#include "bundlezip/testing/ZipCraft.h"

namespace {

// A file that cannot be opened leaves the stream in a failed state, so the insertion writes
// nothing and the result is false.
bool save(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::string text;
  // The 200 lines come to 4490 bytes, which is what the declared sizes further down are measured
  // against.
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + " of a resource\n";

  Bundle::CPkgWriter w;
  // media/ui/a.txt is added twice, so close() has to drop the first entry from the directory. The
  // chain stops at the first call that fails.
  bool ok = w.open(dir + "/written.pkg") && w.addFolder("media/ui") &&
            w.addBytes("media/ui/a.txt", text.data(), text.size()) && w.addBytes("Top.TXT", "hello", 5) &&
            w.addBytes("media/empty.bin", "", 0) && w.addBytes("media/ui/a.txt", "newer", 5) && w.close();

  using zipcraft::deflated;
  zipcraft::Record stored;
  stored.name = "st.bin";
  stored.method = 0;
  stored.stored = "0123456789";
  stored.declaredSize = 10;
  ok = ok && save(dir + "/crafted.pkg",
                  zipcraft::archive({deflated("a/b.txt", text), stored}, {{"a/b.txt", 0}, {"st.bin", 1}}));
  // Both directory names point at record 0, so their stored bytes overlap and the reader refuses
  // the whole package.
  ok = ok && save(dir + "/shared.pkg", zipcraft::archive({deflated("x1", text)}, {{"x1", 0}, {"x2", 0}}));
  // The text has 4490 bytes: "big" declares 100, so its data runs past the end, and "cut" declares
  // 9000, so its data stops early.
  ok = ok && save(dir + "/sizes.pkg", zipcraft::archive({deflated("big", text, 100), deflated("cut", text, 9000)},
                                                        {{"big", 0}, {"cut", 1}}));
  if (!ok) std::fprintf(stderr, "bundlezip_make_seeds: cannot write into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
