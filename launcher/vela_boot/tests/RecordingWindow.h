/*
 * Keeps every status text, progress value and enable switch in the order of arrival, and lets a
 * test wait for them. The manager's thread calls the setters while the test thread reads, so one
 * mutex guards all the records and the readers return copies. The setters for lines, bars and
 * controls signal a condition variable, on which waitLine and waitEnables sleep.
 */
#pragma once
// A launcher window that records what the update manager tells it, for the tests.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "vela_boot/MainMgr.h"

namespace boottest {

class RecordingWindow : public ILauncherWindow {
 public:
  explicit RecordingWindow(std::string configPath) : m_configPath(std::move(configPath)) {}

  // Called on the state thread after a text is recorded, outside the window's lock.
  std::function<void(int line, const std::string& text)> onStatus;

  void setStatusText(int line, const std::string& text) override {
    {
      // The lock ends with this block, before onStatus is called. The mutex is not recursive, so a
      // callback that reads lines() would otherwise block itself.
      std::lock_guard<std::mutex> hold(m_lock);
      // Texts for lines outside 0 to 3 are not stored, yet onStatus still gets them.
      if (line >= 0 && line < 4) m_lines[line].push_back(text);
    }
    m_changed.notify_all();
    if (onStatus) onStatus(line, text);
  }
  void setProgress(int bar, float percent) override {
    std::lock_guard<std::mutex> hold(m_lock);
    if (bar >= 0 && bar < 2) m_bars[bar].push_back(percent);
    m_changed.notify_all();
  }
  void enableControl(int id, bool on) override {
    std::lock_guard<std::mutex> hold(m_lock);
    m_enables.emplace_back(id, on);
    m_changed.notify_all();
  }
  std::string getConfigPath() override { return m_configPath; }
  void setIntroducer(const std::string& text) override { keep(m_introducer, text); }
  void setSubIntroducer(const std::string& text) override { keep(m_subIntroducer, text); }
  void setMacAddress(const std::string& text) override { keep(m_mac, text); }

  std::vector<std::string> lines(int line) {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_lines[line];
  }
  // The last text of a line; empty when none came.
  std::string line(int line) {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_lines[line].empty() ? std::string() : m_lines[line].back();
  }
  std::vector<float> bars(int bar) {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_bars[bar];
  }
  std::vector<std::pair<int, bool>> enables() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_enables;
  }
  std::vector<std::string> introducer() {
    std::lock_guard<std::mutex> hold(m_lock);
    return {m_introducer, m_subIntroducer, m_mac};
  }
  // Waits (bounded) until a line shows the text.
  bool waitLine(int line, const std::string& text, int timeoutMs = 60000) {
    std::unique_lock<std::mutex> hold(m_lock);
    // Compares the last text only. One that is replaced before the waiter wakes is missed; lines()
    // still has it.
    return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                              [&] { return !m_lines[line].empty() && m_lines[line].back() == text; });
  }
  // Waits (bounded) until the enter button was switched `count` times.
  bool waitEnables(size_t count, int timeoutMs = 60000) {
    std::unique_lock<std::mutex> hold(m_lock);
    // Counts switches of any control id since construction, on and off alike, and is also met by
    // more than `count`.
    return m_changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return m_enables.size() >= count; });
  }

 private:
  // Sends no signal, so the waits do not wake for these fields.
  void keep(std::string& field, const std::string& text) {
    std::lock_guard<std::mutex> hold(m_lock);
    field = text;
  }

  std::string m_configPath;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<std::string> m_lines[4];
  std::vector<float> m_bars[2];
  std::vector<std::pair<int, bool>> m_enables;
  std::string m_introducer, m_subIntroducer, m_mac;
};

}  // namespace boottest
