#pragma once
// A host for the stores in tests: folders, settings and a main window held in fields,
// registered for as long as it lives.
#include <cstdint>
#include <utility>
#include <vector>

#include "lumora/frame/FrameConfig.h"
#include "lumora/stores/IStoreHost.h"

namespace storetest {

struct TestStoreHost : IStoreHost {
  TestStoreHost() { StoreHost::set(this); }
  ~TestStoreHost() override { StoreHost::release(this); }
  TestStoreHost(const TestStoreHost&) = delete;
  TestStoreHost& operator=(const TestStoreHost&) = delete;

  const CFrameMedia* media() const override { return folders; }
  const _tFrameConfig* config() const override { return &settings; }
  bool isFullScreen() const override { return fullScreen; }
  uintptr_t windowId() const override { return window; }
  bool windowPosition(int& x, int& y) const override {
    x = left;
    y = top;
    return window != 0;
  }
  bool windowSize(int& w, int& h) const override {
    w = width;
    h = height;
    return window != 0;
  }
  void moveWindow(int x, int y) override { moves.emplace_back(x, y); }

  const CFrameMedia* folders = nullptr;
  _tFrameConfig settings;
  bool fullScreen = false;
  uintptr_t window = 0;
  int left = 0, top = 0, width = 1024, height = 768;
  std::vector<std::pair<int, int>> moves;
};

}  // namespace storetest
