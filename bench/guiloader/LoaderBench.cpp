// Loading a pack of 20 generated imagesets through the resource loader (from start to
// isLoaded, polled once per simulated frame) beside loading them directly on the main
// thread. The ratio between the two is what counts.
#include <benchmark/benchmark.h>

#include <CEGUI/CEGUI.h>
#include <zlib.h>

#include <string>
#include <thread>

#include "MedianRatio.h"
#include "stagecore/CeguiCompat.h"
#include "support/NullGui.h"
#include "support/TempDir.h"
#include "vela_forms/core/ResourceLoader.h"

namespace {

// Times the same 20 imagesets loaded in two ways. Scene writes the picture, the imageset files and
// the pack that lists them into a temporary folder, then makes that folder the default resource
// group, so both benchmarks read the same files. Each iteration loads everything and then, with
// the clock stopped, destroys the imagesets so that the next one starts without them. The medians
// of both go to RunAndCompare with 8.0.
constexpr int kImagesets = 20;

// A 2x2 RGBA PNG picture.
void be32(std::string& s, uint32_t v) {
  // PNG stores numbers with the highest byte first: 2 becomes 00 00 00 02.
  for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void chunk(std::string& png, const char* type, const std::string& data) {
  be32(png, static_cast<uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so the two are joined first. IEND has
  // no data: its length is 0 and its CRC covers the four type letters.
  const std::string body = std::string(type, 4) + data;
  png += body;
  be32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}
std::string png() {
  std::string out("\x89PNG\r\n\x1a\n", 8), header;
  be32(header, 2);
  be32(header, 2);
  // The explicit length keeps the zero bytes; read as a C string, this would end after two.
  header += std::string("\x08\x06\x00\x00\x00", 5);
  chunk(out, "IHDR", header);
  // Each row is a filter byte 0 and two pixels of four bytes, 18 bytes for both rows.
  const std::string raw = std::string(1, '\0') + std::string(8, '\x7f') + std::string(1, '\0') + std::string(8, '\x7f');
  std::string packed(compressBound(raw.size()), '\0');
  // Holds the buffer's capacity going in and the packed length coming out, to which the string is
  // then cut.
  uLongf size = packed.size();
  compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  packed.resize(size);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", "");
  return out;
}

std::string name(int i) { return "Bench" + std::to_string(i); }

struct Scene {
  Scene() : gui("guiloader_bench_cegui.log"), dir("guiloader_bench") {
    dir.write("p.png", png());
    std::string loader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GUILoader><Pack CEGUI::String=\"Bench\">\n";
    for (int i = 0; i < kImagesets; ++i) {
      dir.write(name(i) + ".imageset", "<?xml version=\"1.0\" ?>\n<Imageset version=\"2\" name=\"" + name(i) +
                                           "\" imagefile=\"p.png\"><Image name=\"Dot\" xPos=\"0\" yPos=\"0\" "
                                           "width=\"1\" height=\"1\"/></Imageset>\n");
      loader += "<Imageset CEGUI::String=\"" + name(i) + "\" Filename=\"" + name(i) + ".imageset\"/>\n";
    }
    loader += "</Pack></GUILoader>\n";
    loaderFile = dir.write("loader.xml", loader);
    gui.resources().setResourceGroupDirectory("bench", dir.path() + "/");
    gui.resources().setDefaultResourceGroup("bench");
    // The direct benchmark passes an empty group name and so depends on this default.
    CEGUI::ImageManager::setImagesetDefaultResourceGroup("bench");
  }
  void unload() {
    for (int i = 0; i < kImagesets; ++i) Ci::CeguiCompat::destroyImageset(name(i));
  }
  testsupport::NullGui gui;
  testsupport::TempDir dir;
  std::string loaderFile;
};

void BM_ThroughTheLoader(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    IGuiResourceLoader* loader = createGuiResourceLoader();
    loader->start(scene.loaderFile);
    int frames = 0;
    // Polling ends on success, on failure or after 100000 frames, so a stuck loader can't hang the
    // run.
    while (!loader->isLoaded() && !loader->isFailed() && frames < 100000) {
      loader->reserved(0.016f);
      ++frames;
      std::this_thread::yield();
    }
    // Still inside the timed part, so destroying the loader counts towards its time.
    destroyGuiResourceLoader(loader);
    state.PauseTiming();
    scene.unload();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kImagesets);
}
BENCHMARK(BM_ThroughTheLoader)->Unit(benchmark::kMillisecond);

void BM_OnTheMainThread(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    for (int i = 0; i < kImagesets; ++i) CEGUI::ImageManager::getSingleton().loadImageset(name(i) + ".imageset", "");
    state.PauseTiming();
    scene.unload();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kImagesets);
}
BENCHMARK(BM_OnTheMainThread)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return benchratio::RunAndCompare(argc, argv, {{"BM_ThroughTheLoader_median", "BM_OnTheMainThread_median", 8.0}});
}
