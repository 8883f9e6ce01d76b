#pragma once
// A common manager for tests: keeps every finished line with its kind.
// Shared by the tests of every library that logs through the common manager.
#include <mutex>
#include <string>
#include <vector>

#include "base/ICommonMgr.h"

namespace testlog {

// Worker threads log too: one lock guards every recorder's lines.
inline std::mutex& linesLock() {
  static std::mutex lock;
  return lock;
}

struct Line {
  int kind;
  std::string text;  // colour as "<n>", then the written values
};

class RecordingLog : public ICommonLog {
 public:
  explicit RecordingLog(std::vector<Line>* lines, int kind) : m_lines(lines), m_kind(kind) {}
  void setErrorMode(int) override {}
  ICommonLog& operator<<(const std::string& text) override {
    std::lock_guard<std::mutex> hold(linesLock());
    m_current += text;
    if (!text.empty() && text.back() == '\n') {
      m_lines->push_back({m_kind, m_current});
      m_current.clear();
    }
    return *this;
  }
  ICommonLog& operator<<(float v) override { return *this << std::to_string(v); }
  ICommonLog& operator<<(int v) override { return *this << std::to_string(v); }
  ICommonLog& operator<<(_eLogColour c) override {
    std::lock_guard<std::mutex> hold(linesLock());
    m_current += "<" + std::to_string(static_cast<int>(c)) + ">";
    return *this;
  }

 private:
  std::vector<Line>* m_lines;
  int m_kind;
  std::string m_current;
};

class RecordingMgr : public ICommonMgr {
 public:
  RecordingMgr() : m_info(&lines, 0), m_error(&lines, 1) {}
  ICommonLog* getLog(int kind) override { return kind == 1 ? &m_error : &m_info; }
  ICommonMem* getMem() override { return nullptr; }
  std::vector<Line> lines;

 private:
  RecordingLog m_info;
  RecordingLog m_error;
};

class Factory : public ICommonMgrFactory {
 public:
  ICommonMgr* create() override { return mgr = new RecordingMgr(); }
  void destroy(ICommonMgr* m) override {
    delete m;
    mgr = nullptr;
  }
  RecordingMgr* mgr = nullptr;
};

// Registers a recording manager for the lifetime of the object.
class Scope {
 public:
  Scope() { createCommonMgr(&m_factory); }
  ~Scope() { destroyCommonMgr(&m_factory); }
  std::vector<Line>& lines() { return m_factory.mgr->lines; }
  bool contains(int kind, const std::string& fragment) const {
    std::lock_guard<std::mutex> hold(linesLock());
    for (const Line& l : m_factory.mgr->lines)
      if (l.kind == kind && l.text.find(fragment) != std::string::npos) return true;
    return false;
  }

 private:
  Factory m_factory;
};

}  // namespace testlog
