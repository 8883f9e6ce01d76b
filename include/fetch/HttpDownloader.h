#pragma once
// The downloader library: a queue of HTTP downloads by URL with resume, retries and an
// MD5 check. Callers poll it from any thread; it never calls back. Strings are GBK,
// copied; the downloads run on the manager's own worker thread.
#include <cstdint>
#include <string>

#include "base/VelaExport.h"

namespace HttpDownloader {

enum _eTaskState {
  TS_IDLE = 0,         // never filled, or a task object was reset
  TS_CONNECTING = 1,   // the request is being issued, also on a retry
  TS_WAITING = 3,      // queued, no task yet
  TS_REQUESTED = 4,    // request opened, waiting for the response headers
  TS_FAILED = 5,       // the task gave up
  TS_VERIFYING = 6,    // every byte is in; digest check and rename follow
  TS_FINISHED = 7,     // the file is in place under its final name
  TS_DOWNLOADING = 8,  // taken by a task, and while the body is read
};

// Status of one URL, copied by value between the library and its callers.
struct VELA_FETCH_API _tTaskState {
  int32_t state;
  uint32_t bytesDone;   // bytes held locally, the resumed part included
  uint32_t bytesTotal;  // expected size of the whole file; 0 until the headers were accepted
  float ratio;          // bytesDone / bytesTotal after each read
  float speed;          // smoothed rate in KB/s
  float elapsed;        // seconds of download time
  float remaining;      // estimated seconds left, updated while speed is above 10
  float lastReadAt;     // elapsed at the previous read

  _tTaskState() { reset(); }
  void reset();
  void copy(_tTaskState other);
  float progress() const;
};
static_assert(sizeof(_tTaskState) == 32, "_tTaskState is eight 32-bit fields");

class VELA_FETCH_API IManager {
 public:
  IManager(const IManager&);
  IManager& operator=(const IManager&);
  virtual ~IManager();

  // Does nothing.
  virtual void reserved1(int32_t ignored) = 0;
  // Queues the URL for the local path; the digest is the expected MD5 (32 hexadecimal
  // digits, any case) or empty. False when the URL already has an entry.
  virtual bool addTask(const std::string& url, const std::string& localPath, const std::string& digest) = 0;
  // Does nothing; false.
  virtual bool reserved3(int32_t ignored1, int32_t ignored2) = 0;
  // Stops and forgets the URL; a partial temporary file stays for a later resume.
  virtual void removeTask(const std::string& url) = 0;
  // Copies the URL's status into `out`; always true, `out` untouched for an unknown URL.
  virtual bool getTaskState(const std::string& url, _tTaskState& out) = 0;
  // bytesDone / bytesTotal, 0..1; 0 for an unknown URL.
  virtual float getProgress(const std::string& url) = 0;
  // Most downloads at once (10); bounds task objects made later, existing ones stay.
  virtual void setMaxTasks(int maxTasks) = 0;
  // Stored, never read: the tick stays 100 ms and the read size 40960 bytes.
  virtual void setReservedA(int tickMs) = 0;
  virtual void setReservedB(int readBytes) = 0;
  // Process-wide connections per host; false when the browser version is not above 4.
  virtual bool setMaxConnections(int perHost) = 0;

  // The process-wide manager, made on first use and destroyed at exit.
  static IManager& getInstance();

 protected:
  IManager();
};

// A manager of the caller's own, deleted with destroyDownloadMgr (null is ignored).
VELA_FETCH_API IManager* createDownloadMgr();
VELA_FETCH_API void destroyDownloadMgr(IManager* manager);

}  // namespace HttpDownloader
