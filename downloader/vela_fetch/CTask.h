#pragma once
// One download slot of a manager and the file its bytes go to.
#include <atomic>
#include <chrono>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fetch/HttpDownloader.h"
#include "vela_fetch/VelaFetchApi.h"

namespace Os {
class CInternetSession;
class CInternetTransfer;
}  // namespace Os

namespace HttpDownloader {

class CTask;

// What a task asks of the manager that holds it, from the worker thread.
class VELA_FETCH_API ITaskOwner {
 public:
  virtual ~ITaskOwner();
  // The task state after `event`, by the manager's transition table.
  virtual void applyEvent(int& state, int event) const = 0;
  virtual Os::CInternetSession& session() = 0;
  virtual void publishTask(const CTask& task) = 0;
  // A body that brings fewer than `bytes` in `seconds` fails its task for good; 0 in
  // either turns the rule off.
  virtual void stallRule(uint32_t& bytes, uint32_t& seconds) const = 0;
};

// MD5 of a file (paths in GBK) as 32 lower-case hexadecimal digits; empty when it
// cannot be opened.
VELA_FETCH_API std::string fileMD5(const std::string& path);
VELA_FETCH_API std::string md5Stream(std::istream& in);
// True for an empty digest or 32 hexadecimal digits.
VELA_FETCH_API bool isDigestText(const std::string& digest);

class VELA_FETCH_API IReceiver {
 public:
  virtual ~IReceiver();
  virtual void setTotalSize(uint32_t size) = 0;
  // False when the bytes could not be stored.
  virtual bool write(const char* data, uint32_t length) = 0;
  virtual bool verify(const std::string& digest) = 0;
  // 0 when the file is in place under its final name; the temporary file stays otherwise.
  virtual int commit() = 0;
  virtual int discard() = 0;
  virtual uint32_t existingSize() const = 0;
};

// Appends to "<path>.<extension>" beside the target and renames it when complete.
class VELA_FETCH_API CReceiverFile : public IReceiver {
 public:
  static constexpr const char* kPlainExtension = "velatmpfile";

  CReceiverFile(const std::string& localPath, const std::string& extension);
  ~CReceiverFile() override;

  void setTotalSize(uint32_t size) override;
  bool write(const char* data, uint32_t length) override;
  bool verify(const std::string& digest) override;
  int commit() override;
  int discard() override;
  uint32_t existingSize() const override { return m_existingSize; }

  // GBK, as given ("\" turned into "/").
  const std::string& finalPath() const { return m_finalPath; }
  const std::string& tempPath() const { return m_tempPath; }

 private:
  std::string m_finalPath;
  std::string m_tempPath;
  std::string m_finalFs;  // the same in UTF-8 for the file system
  std::string m_tempFs;
  uint32_t m_existingSize = 0;
};

class VELA_FETCH_API CTask {
 public:
  static constexpr uint32_t kReadSize = 40960;
  static constexpr int kMaxAttempts = 10;
  static constexpr const char* kAgent = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1; .NET CLR 2.0.50727)";

  explicit CTask(ITaskOwner& manager);
  virtual ~CTask();
  CTask(const CTask&) = delete;
  CTask& operator=(const CTask&) = delete;

  bool start(const std::string& digest, const std::string& url, const std::string& localPath);
  // One step per tick; `x` is the tick interval in seconds.
  void step(float x);
  void reset();
  // Asked by removeTask from any thread: the task is freed on its next step.
  void requestStop() { m_ownerStop = true; }

  const _tTaskState& status() const { return m_status; }
  const std::string& url() const { return m_url; }
  bool busy() const { return m_busy; }
  void setBusy(bool busy) { m_busy = busy; }
  bool isFree() const { return !m_busy && m_url.empty(); }

 private:
  void event(int e);
  void connect();
  void checkResponse();
  void readBody(float x);
  void retry();
  // Fewer than the stall rule's bytes in its window, counting n just taken.
  bool stalled(uint32_t n);
  void giveUp();
  void closeTransfer();
  std::unique_ptr<IReceiver> makeReceiver() const;

  ITaskOwner& m_manager;
  _tTaskState m_status;
  std::string m_url, m_localPath, m_digest;
  std::mutex m_lock;
  std::unique_ptr<Os::CInternetTransfer> m_transfer;
  std::atomic<bool> m_ownerStop{false};  // removeTask: freed without publishing
  bool m_selfStop = false;               // finished or gave up: the last status is published
  std::vector<char> m_buffer;
  std::unique_ptr<IReceiver> m_receiver;
  bool m_busy = false;
  int m_attempts = 0;
  uint32_t m_resumeOffset = 0;
  std::chrono::steady_clock::time_point m_windowStart;  // of the stall rule
  uint32_t m_windowBytes = 0;
};

}  // namespace HttpDownloader
