// Replies as a server sends them, byte for byte, to one download: every attempt ends
// (finished or given up), and a finished file holds exactly the bytes announced.
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "oskit/Internet.h"
#include "oskit/Registry.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"
#include "vela_fetch/CManagerImpl.h"

namespace {

struct Scratch {
  testsupport::TempDir folder{"vela-fetch-fuzz"};
  std::string dir;
  Scratch() {
    if (!folder.ok()) std::abort();
    dir = folder.path();
    Os::setRegistryFile(dir + "/registry.ini");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testsupport::ScriptedServer server(testsupport::ScriptedServer::Read::Head);
  static Scratch scratch;
  static const bool timeouts = [] {
    Os::setInternetTimeouts({2000, 2});
    return true;
  }();
  (void)timeouts;

  server.setReply(std::string(reinterpret_cast<const char*>(data), size));
  const std::string local = scratch.dir + "/file";
  std::error_code ec;
  std::filesystem::remove(local, ec);
  std::filesystem::remove(local + ".velatmpfile", ec);
  // Inputs of odd length resume a partial file, so that 206 replies count.
  const uint32_t held = size % 2 ? 16 : 0;
  if (held) std::ofstream(local + ".velatmpfile", std::ios::binary) << std::string(held, 'p');

  HttpDownloader::CManagerImpl::Options o;
  o.startWorker = false;
  HttpDownloader::CManagerImpl manager(o);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/file";
  if (!manager.addTask(url, local, "")) std::abort();
  HttpDownloader::_tTaskState s;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    manager.tick(0.3f);
    manager.getTaskState(url, s);
    if (s.state == HttpDownloader::TS_FINISHED || s.state == HttpDownloader::TS_FAILED) break;
    if (std::chrono::steady_clock::now() > deadline) std::abort();  // a download that never ends
  }
  if (s.state == HttpDownloader::TS_FINISHED) {
    const auto bytes = std::filesystem::file_size(local, ec);
    if (ec || bytes != s.bytesTotal || s.bytesDone != s.bytesTotal) std::abort();
  }
  return 0;
}
