#include "lumora/stores/CUploadHttp.h"

#include <sys/stat.h>

#include <cstring>

#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/frame/GameEventPort.h"
#include "lumora/stores/IStoreHost.h"
#include "oskit/Internet.h"
#include "oskit/Path.h"
#include "oskit/Text.h"

namespace {

// Tells the current game state how the upload ended.
void tellState(const std::string& text) { GameEvents::raise<GameEvents::eventUploadFinished>(0, text); }

}  // namespace

CUploadHttp::CUploadHttp() = default;

CUploadHttp::~CUploadHttp() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_busy = false;
  }
  // The thread takes the lock in isIdle and at its end: never wait while holding it.
  if (m_thread.joinable()) m_thread.join();
}

void CUploadHttp::log(const std::string& text) { Frame::gameLog().write(0, ICommonLog::LC_YELLOW, text); }

bool CUploadHttp::isIdle() {
  std::lock_guard<std::mutex> hold(m_lock);
  return !m_busy;
}

bool CUploadHttp::upload(const std::string& path, const std::string& host, const std::string& object) {
  if (!isIdle()) return false;
  // The previous upload's thread has cleared busy as its last step.
  if (m_thread.joinable()) m_thread.join();
  m_path = Os::toSlashes(path);
  const size_t slash = m_path.rfind('/');
  m_fileName = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
  m_host = host;
  m_object = object;
  if (const _tFrameConfig* config = StoreHost::config()) m_port = config->usRoomLogoPort;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_busy = true;
    m_result = kRunning;
  }
  m_thread = std::thread(&CUploadHttp::run, this);
  return true;
}

void CUploadHttp::update() {
  int result;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    result = m_result;
    if (result == kSucceeded || result == kFailed) m_result = kNothing;
  }
  // Outside the lock: the event may start the next upload.
  if (result == kSucceeded)
    tellState(kSuccessText);
  else if (result == kFailed)
    tellState(kFailureText);
}

void CUploadHttp::run() {
  const Outcome outcome = uploadThread();
  // Busy and the result change together, so a new upload never overtakes this report.
  std::lock_guard<std::mutex> hold(m_lock);
  if (outcome == kDone)
    m_result = kSucceeded;
  else if (outcome == kError)
    m_result = kFailed;
  m_busy = false;
}

CUploadHttp::Outcome CUploadHttp::uploadThread() {
  if (m_path.empty()) return kError;
  std::FILE* file = std::fopen(Os::gbkToUtf8(m_path).c_str(), "rb");
  struct stat info;
  if (file && (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))) {
    std::fclose(file);
    file = nullptr;
  }
  if (!file) {
    log("上传文件：打开文件 " + m_path + " 失败！");
    return kError;
  }
  if (info.st_size > kMaxFileSize) {
    log("上传文件：上传文件大小超出250K！");
    std::fclose(file);
    return kError;
  }
  // An idle upload here was cancelled.
  Outcome outcome = isIdle() ? kCancelled : sendFile(file, static_cast<long>(info.st_size));
  std::fclose(file);
  if (outcome == kDone && isIdle()) outcome = kCancelled;
  if (outcome == kDone) log("上传文件：成功！");
  return outcome;
}

CUploadHttp::Outcome CUploadHttp::sendFile(std::FILE* file, long size) {
  const std::string boundary = getBoundary();
  std::string head = "--" + boundary + "\r\n";
  const std::pair<const char*, std::string> fields[] = {{"Email", ""}, {"FileName", m_fileName}, {"Description", ""}};
  for (const auto& f : fields)
    head += std::string("Content-Disposition: form-data; name=\"") + f.first + "\"\r\n\r\n" + f.second + "\r\n--" +
            boundary + "\r\n";
  head += "Content-Disposition: form-data; name=\"filedata\"; filename=\"" + m_fileName +
          "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
  const std::string tail = "\r\n--" + boundary + "--\r\n";

  Os::CInternetRequest request;
  std::string object = m_object;
  if (object.empty() || object[0] != '/') object.insert(0, "/");
  request.url = "http://" + m_host + ":" + std::to_string(m_port) + object;
  request.method = "POST";
  request.agent = kAgent;
  request.headers.push_back("Content-Type: multipart/form-data; boundary=" + boundary);
  request.bodyLength = static_cast<int64_t>(head.size()) + size + static_cast<int64_t>(tail.size());

  // Head, then the file in pieces of 1024 bytes, then the tail; a cancelled upload aborts.
  enum { kHead, kFile, kTail, kEnd } part = kHead;
  size_t offset = 0;
  long fileLeft = size;
  bool cancelled = false;
  bool connected = false;  // the body began to go out
  std::rewind(file);
  request.bodyReader = [&](char* buffer, size_t room) -> long {
    connected = true;
    if (isIdle()) {
      cancelled = true;
      return -1;
    }
    for (;;) {
      if (part == kHead || part == kTail) {
        const std::string& text = part == kHead ? head : tail;
        if (offset < text.size()) {
          const size_t n = std::min(room, text.size() - offset);
          std::memcpy(buffer, text.data() + offset, n);
          offset += n;
          return static_cast<long>(n);
        }
        offset = 0;
        part = part == kHead ? kFile : kEnd;
      } else if (part == kFile) {
        if (fileLeft > 0) {
          const size_t want = std::min<size_t>({room, 1024, static_cast<size_t>(fileLeft)});
          const size_t n = std::fread(buffer, 1, want, file);
          fileLeft -= static_cast<long>(n);
          // A short read ends the file; the announced length is then not reached.
          if (n < want) fileLeft = 0;
          if (n > 0) return static_cast<long>(n);
        }
        part = kTail;
      } else {
        return 0;
      }
    }
  };

  Os::CInternetReply reply;
  size_t replyBytes = 0;
  char first = '\0';
  const bool sent = Os::CInternet::exchange(request, reply, [&](const char* data, size_t n) {
    if (isIdle()) {
      cancelled = true;
      return false;
    }
    if (replyBytes == 0 && n > 0) first = data[0];
    replyBytes += n;
    return true;
  });
  if (cancelled || isIdle()) return kCancelled;
  if (!sent && !connected) {
    log("上传文件：初始化连接失败！");
    return kError;
  }
  // The endpoint answers the single character "0" when it took the file.
  if (!sent || replyBytes != 1 || first != '0') {
    log("上传文件：文件传输过程中异常！");
    return kError;
  }
  return kDone;
}
