#pragma once
// Sends one local file (the room icon) to the upload endpoint as a multipart form POST
// on a thread of its own; the outcome reaches the current game state on the main thread
// through update. At most one upload runs at a time.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "basekit/Singleton.h"

class CUploadHttp : public Co::Singleton<CUploadHttp> {
 public:
  // Files of more bytes are refused.
  static const long kMaxFileSize = 256000;
  static const uint16_t kDefaultPort = 80;
  static constexpr const char* kAgent = "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1; .NET CLR 2.0.50727)";
  static constexpr const char* kSuccessText = "恭喜你，上传房间图标成功！";
  static constexpr const char* kFailureText = "杯具了，上传图片出错，请确认你是室主并且图片大小小于250K！";

  CUploadHttp();
  // Stops a running upload at its next check and waits for its thread.
  virtual ~CUploadHttp();

  static const char* getBoundary() { return "---------------------------7d629031603ca"; }

  // False while an upload runs. `path` may use "\" or "/"; `object` is the server path
  // with its query.
  bool upload(const std::string& path, const std::string& host, const std::string& object);
  // Main thread, once per frame: reports a finished upload to the current state once.
  void update();
  bool isIdle();

  // The port uploads go to while no frame runs; with a frame, the network configuration's.
  void setPort(uint16_t port) { m_port = port; }

  const std::string& getPath() const { return m_path; }
  const std::string& getFileName() const { return m_fileName; }

 private:
  enum Result { kNothing = 0, kRunning = 1, kSucceeded = 2, kFailed = 3 };
  enum Outcome { kDone, kCancelled, kError };

  void run();
  Outcome uploadThread();
  Outcome sendFile(std::FILE* file, long size);
  static void log(const std::string& text);

  bool m_busy = false;
  std::string m_path;
  std::string m_fileName;
  std::string m_host;
  std::string m_object;
  uint16_t m_port = kDefaultPort;
  std::thread m_thread;
  std::mutex m_lock;
  int m_result = kNothing;
};
