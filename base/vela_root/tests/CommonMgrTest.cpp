/*
 * Follows the registry of the common manager through its life with factories that count their
 * calls. The manager made here hands out a log owned by the test, so the written lines can still
 * be examined after the manager is deleted. The registry is global to the process: a test has to
 * start with it empty and leave it empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ICommonMgr.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

// Records everything written to it; a line is closed by "\n".
class RecordingLog : public testlog::RecordingLog {
 public:
  // The base receives the address of records before that member is constructed; it only stores the
  // pointer, and writing starts later.
  RecordingLog() : testlog::RecordingLog(&records, 0) {}
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const testlog::Line& l : records) out.push_back(l.text);
    return out;
  }
  std::vector<testlog::Line> records;
};

class RecordingMgr : public ICommonMgr {
 public:
  explicit RecordingMgr(RecordingLog* log) : m_log(log) {}
  ICommonLog* getLog(int kind) override {
    // Keeps the kinds asked for, so a test can see which log the registry chose.
    kinds.push_back(kind);
    return m_log;
  }
  ICommonMem* getMem() override { return nullptr; }
  std::vector<int> kinds;

 private:
  RecordingLog* m_log;
};

class TestFactory : public ICommonMgrFactory {
 public:
  explicit TestFactory(RecordingLog* log) : m_log(log) {}
  ICommonMgr* create() override {
    ++creates;
    return new RecordingMgr(m_log);
  }
  void destroy(ICommonMgr* mgr) override {
    ++destroys;
    // Counted before the delete, which shows whether the closing line was written while the
    // manager still existed.
    linesAtDestroy = m_log->records.size();
    delete mgr;
  }
  int creates = 0;
  int destroys = 0;
  size_t linesAtDestroy = 0;

 private:
  RecordingLog* m_log;
};

TEST(CommonMgr, RegistryLifecycleAndItsTwoLines) {
  RecordingLog log;
  TestFactory factory(&log);
  EXPECT_EQ(getCommonMgr(), nullptr);

  createCommonMgr(nullptr);
  EXPECT_EQ(getCommonMgr(), nullptr);

  createCommonMgr(&factory);
  ICommonMgr* mgr = getCommonMgr();
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(factory.creates, 1);
  ASSERT_EQ(log.records.size(), 1u);
  // The recorder writes a colour as its number in angle brackets, so the line also proves the
  // colour used.
  EXPECT_EQ(log.lines()[0], std::string("<1>base  ：createCommonMgr()\n"));
  // One request, for kind 0: the registry asked for the log just once while creating.
  EXPECT_EQ(static_cast<RecordingMgr*>(mgr)->kinds, std::vector<int>{0});

  // A second factory is neither used nor replaces the manager.
  RecordingLog otherLog;
  TestFactory other(&otherLog);
  createCommonMgr(&other);
  EXPECT_EQ(other.creates, 0);
  EXPECT_EQ(getCommonMgr(), mgr);

  // Destroy with a null factory is ignored and writes nothing.
  destroyCommonMgr(nullptr);
  EXPECT_EQ(getCommonMgr(), mgr);
  EXPECT_EQ(log.records.size(), 1u);

  destroyCommonMgr(&factory);
  EXPECT_EQ(getCommonMgr(), nullptr);
  EXPECT_EQ(factory.destroys, 1);
  ASSERT_EQ(log.records.size(), 2u);
  EXPECT_EQ(factory.linesAtDestroy, 2u);  // written before the manager went
  EXPECT_EQ(log.lines()[1], std::string("<1>base  ：destroyCommonMgr()\n"));

  // Nothing registered: destroy is ignored.
  destroyCommonMgr(&factory);
  // Still 1: without a registered manager the factory is not called again.
  EXPECT_EQ(factory.destroys, 1);
}

// Makes no manager but counts the calls, so the test can tell a failed creation from one that was
// never tried.
class NullFactory : public ICommonMgrFactory {
 public:
  ICommonMgr* create() override {
    ++creates;
    return nullptr;
  }
  void destroy(ICommonMgr*) override { ++destroys; }
  int creates = 0;
  int destroys = 0;
};

TEST(CommonMgr, FactoryReturningNullLeavesRegistryEmpty) {
  NullFactory factory;
  createCommonMgr(&factory);
  EXPECT_EQ(factory.creates, 1);
  EXPECT_EQ(getCommonMgr(), nullptr);
  destroyCommonMgr(&factory);
  // Nothing was registered, so the factory is not asked to destroy a null manager.
  EXPECT_EQ(factory.destroys, 0);
}

}  // namespace
