// A network plug-in library without "createNetPlugin": its game information answers 42
// queued entries, and its "destroyNetPlugin" appends a line to the file named by
// NBTEST_DESTROY_MARK.
#include <cstdio>
#include <cstdlib>

#include "net/INetGameInfo.h"

namespace {

class FixtureGameInfo : public Net::INetGameInfo {
 public:
  int getMicQueueCount() override { return 42; }
  int getMicQueueIndex(int) override { return 0; }
  int getMicQueueValue(int) override { return 0; }
  bool isKxSoundCard() override { return false; }
};

FixtureGameInfo g_info;

}  // namespace

extern "C" __attribute__((visibility("default"))) Net::INetGameInfo* getNetGameInfo() { return &g_info; }

extern "C" __attribute__((visibility("default"))) void destroyNetPlugin() {
  const char* mark = std::getenv("NBTEST_DESTROY_MARK");
  if (!mark) return;
  if (FILE* f = std::fopen(mark, "a")) {
    std::fputs("destroyed\n", f);
    std::fclose(f);
  }
}
