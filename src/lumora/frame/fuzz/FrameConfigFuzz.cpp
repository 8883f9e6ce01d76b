// The frame's XML configuration: any bytes read as either file without fault; a file
// that was written back reads again.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ScratchDir.h"
#include "lumora/frame/FrameConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzscratch::file("config.xml");
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  _tFrameConfig config;
  const bool loaded = Frame::loadConfig(path, config);
  Frame::loadNetConfig(path, config, false);
  config.iFrameLimit += 1;
  config.byShowActor ^= 1;
  config.strAuthIp = "10.0.0.1";
  if (Frame::writeConfig(path, config) || Frame::writeNetConfig(path, config)) {
    _tFrameConfig again;
    if (!loaded || !Frame::loadConfig(path, again)) std::abort();
  }
  return 0;
}
