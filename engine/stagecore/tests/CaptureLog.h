/*
 * Collects log output in memory so that tests can inspect it line by line. The factory hands out
 * its own manager, which hands out its own log; pieces gather in pending until a separate "\n"
 * stores them as one line.
 */
#pragma once
// A common manager for tests: keeps each line written to its log.
#include <string>
#include <vector>

#include "base/ICommonMgr.h"

struct CapturedLine {
  int kind;
  int colour;
  std::string text;  // the pieces of the line, without "\n"
};

class CaptureLog : public ICommonLog {
 public:
  void setErrorMode(int) override {}
  ICommonLog& operator<<(const std::string& text) override {
    // Only a piece that is exactly "\n" ends a line; "abc\n" is appended with its newline. Kind
    // and colour are taken at this moment, and the colour carries over to later lines.
    if (text == "\n") {
      lines.push_back({kind, colour, pending});
      pending.clear();
    } else {
      pending += text;
    }
    return *this;
  }
  // std::to_string writes six decimals, so 1.5 is recorded as "1.500000".
  ICommonLog& operator<<(float v) override { return *this << std::to_string(v); }
  ICommonLog& operator<<(int v) override { return *this << std::to_string(v); }
  ICommonLog& operator<<(_eLogColour c) override {
    colour = c;
    return *this;
  }
  int kind = 0;
  int colour = -1;
  std::string pending;
  std::vector<CapturedLine> lines;
};

class CaptureMgr : public ICommonMgr {
 public:
  ICommonLog* getLog(int kind) override {
    // All kinds share one log, so asking for another kind in mid-line relabels the text still
    // pending.
    log.kind = kind;
    return &log;
  }
  ICommonMem* getMem() override { return nullptr; }
  CaptureLog log;
};

class CaptureFactory : public ICommonMgrFactory {
 public:
  ICommonMgr* create() override { return &mgr; }
  // The manager is a member of the factory, so there is nothing to free, and pointers from
  // create() last only as long as the factory.
  void destroy(ICommonMgr*) override {}
  CaptureMgr mgr;
};
