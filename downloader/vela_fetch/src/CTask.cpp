/*
 * Runs one download as a state machine: step() does the work of the current state and reports the
 * outcome to the manager as a numbered event. A normal run goes through connect(),
 * checkResponse(), repeated readBody() calls, then verify() and commit() on the receiver. Failures
 * go to retry(), which measures the temporary file again and resumes from there, or to giveUp(),
 * which ends the task. The task frees itself one step after m_selfStop is set, so that its last
 * state can be published first.
 */
#include "vela_fetch/CTask.h"

#include <cstdio>
#include <cstdlib>

#include "oskit/Internet.h"

namespace HttpDownloader {
namespace {

// The first byte of "bytes <first>-<last>/<total>", or -1.
long long rangeStartOf(const std::string& contentRange) {
  if (contentRange.compare(0, 6, "bytes ") != 0) return -1;
  char* end = nullptr;
  const long long first = std::strtoll(contentRange.c_str() + 6, &end, 10);
  if (!end || *end != '-' || end == contentRange.c_str() + 6) return -1;
  return first;
}

}  // namespace

ITaskOwner::~ITaskOwner() = default;

CTask::CTask(ITaskOwner& manager) : m_manager(manager), m_buffer(kReadSize) {}

CTask::~CTask() {
  reset();
  closeTransfer();
}

void CTask::event(int e) { m_manager.applyEvent(m_status.state, e); }

void CTask::closeTransfer() { m_transfer.reset(); }

// With a digest as the extension, a leftover is resumed only by a task that expects the same
// content. Null means that the allocation failed.
std::unique_ptr<IReceiver> CTask::makeReceiver() const {
  return std::unique_ptr<IReceiver>(
      new (std::nothrow) CReceiverFile(m_localPath, m_digest.empty() ? CReceiverFile::kPlainExtension : m_digest));
}

bool CTask::start(const std::string& digest, const std::string& url, const std::string& localPath) {
  reset();
  m_localPath = localPath;
  m_digest = digest;
  // Needs m_localPath and m_digest already set, and reset() before them, since reset() clears
  // both.
  m_receiver = makeReceiver();
  if (!m_receiver) return false;
  m_resumeOffset = m_receiver->existingSize();
  m_status.bytesDone = m_resumeOffset;
  m_url = url;
  m_attempts = 0;
  return true;
}

void CTask::reset() {
  m_ownerStop = false;
  m_selfStop = false;
  m_status.reset();
  m_url.clear();
  m_localPath.clear();
  m_digest.clear();
  m_busy = false;
  m_receiver.reset();
}

void CTask::step(float x) {
  if (!m_busy) return;
  std::lock_guard<std::mutex> hold(m_lock);
  const bool ownerStop = m_ownerStop.exchange(false);
  if (ownerStop || m_selfStop) {
    // A task that ended by itself shows its last state; one stopped by removeTask
    // publishes nothing, so a new entry for the same URL keeps waiting.
    if (!ownerStop) m_manager.publishTask(*this);
    // Must follow publishTask(), because reset() wipes the URL and the status. It leaves the
    // transfer open, hence the separate closeTransfer().
    reset();
    closeTransfer();
    return;
  }
  switch (m_status.state) {
    case TS_IDLE: event(3); break;
    case TS_CONNECTING: connect(); break;
    case TS_REQUESTED: checkResponse(); break;
    case TS_FAILED: retry(); break;
    case TS_VERIFYING:
      if (m_receiver->verify(m_digest)) {
        if (m_receiver->commit() == 0) {
          event(8);
          m_selfStop = true;
        } else {
          retry();  // the temporary file stays for the next attempt
        }
      } else {
        m_receiver->discard();
        retry();
      }
      break;
    case TS_DOWNLOADING: readBody(x); break;
    default: break;
  }
}

void CTask::connect() {
  if (m_url.empty()) return;
  m_status.ratio = m_status.speed = m_status.elapsed = m_status.remaining = m_status.lastReadAt = 0.0f;
  m_status.state = TS_CONNECTING;
  // Counting starts at the bytes already on disk, so progress of a resumed download does not fall
  // back to zero.
  m_status.bytesDone = m_resumeOffset;
  m_status.bytesTotal = 0;

  closeTransfer();
  Os::CInternetRequest request;
  request.url = m_url;
  request.agent = kAgent;
  request.rangeStart = static_cast<int32_t>(m_resumeOffset);  // "Range: bytes=%d-" on every attempt
  request.headers.push_back("Pragma: no-cache");
  m_transfer.reset(new (std::nothrow) Os::CInternetTransfer(m_manager.session(), std::move(request)));
  if (!m_transfer) {
    event(5);
    retry();
    return;
  }
  event(4);
}

void CTask::checkResponse() {
  const Os::CInternetTransfer::Status s = m_transfer->poll();
  if (s == Os::CInternetTransfer::Status::Pending) return;
  if (s == Os::CInternetTransfer::Status::Failed) {
    retry();
    return;
  }
  const Os::CInternetReply& reply = m_transfer->reply();
  // Without a length there is no total to tell a whole body from a broken one, so the attempt
  // counts as failed.
  if (reply.contentLength < 0) {
    retry();
    return;
  }
  uint32_t total = 0;
  if (reply.status == 200) {
    if (m_resumeOffset != 0) {
      // The server sent the whole file: what we held is dropped and counting starts at 0.
      m_receiver->discard();
      m_resumeOffset = 0;
      m_status.bytesDone = 0;
    }
    total = static_cast<uint32_t>(reply.contentLength);
  } else if (reply.status == 206) {
    if (rangeStartOf(reply.contentRange) != static_cast<long long>(m_resumeOffset)) {
      retry();  // not the part asked for
      return;
    }
    // The length of a 206 reply covers just the part sent: offset 1000 plus 500 bytes gives a
    // total of 1500.
    total = m_resumeOffset + static_cast<uint32_t>(reply.contentLength);
  } else {
    retry();
    return;
  }
  m_status.bytesTotal = total;
  m_receiver->setTotalSize(total);
  if (total == 0) {
    retry();
    return;
  }
  // The stall window opens with the body, so time spent connecting does not count against it.
  m_windowStart = std::chrono::steady_clock::now();
  m_windowBytes = 0;
  event(6);
}

void CTask::readBody(float x) {
  const Os::CInternetTransfer::Status s = m_transfer->poll();
  uint32_t n = 0;
  if (s == Os::CInternetTransfer::Status::BytesReady) {
    // Never asks for more than the announced total still lacks, so extra bytes cannot reach the
    // file. Zero here means data is ready although the total is already reached.
    const uint32_t want = std::min<uint32_t>(m_status.bytesTotal - m_status.bytesDone, kReadSize);
    n = static_cast<uint32_t>(m_transfer->read(m_buffer.data(), want));
    if (want == 0) {
      retry();  // more bytes than announced
      return;
    }
    if (!m_receiver->write(m_buffer.data(), n)) {
      retry();
      return;
    }
  } else if (s == Os::CInternetTransfer::Status::Failed) {
    retry();  // broken off or stalled past the low-speed time-out: resumed by the retry
    return;
  } else if (s == Os::CInternetTransfer::Status::Complete) {
    if (m_status.bytesDone != m_status.bytesTotal) {
      retry();  // the body ended early
      return;
    }
  } else {
    m_status.elapsed += x;
    if (stalled(0)) giveUp();
    return;
  }

  const float span = x + m_status.elapsed - m_status.lastReadAt;
  const float rate = span > 0.0f ? static_cast<float>(n) / span / 1024.0f : 0.0f;
  // The first rate is taken as it is; later ones weigh one tenth. A speed of 100 followed by a
  // rate of 200 gives 110.
  m_status.speed = m_status.speed > 0.0f ? (9.0f * m_status.speed + rate) / 10.0f : rate;
  m_status.bytesDone += n;
  m_status.ratio = static_cast<float>(m_status.bytesDone) / static_cast<float>(m_status.bytesTotal);
  if (m_status.speed > 10.0f)
    m_status.remaining = static_cast<float>(m_status.bytesTotal - m_status.bytesDone) / (m_status.speed * 1024.0f);
  // The step that reads the last byte has n above 0 and does not finish yet. A later step that
  // polls Complete arrives here with n 0 and moves on.
  if (m_status.bytesDone == m_status.bytesTotal && n == 0) event(7);
  m_status.lastReadAt = m_status.elapsed;
  m_status.elapsed += x;
  if (m_status.state == TS_DOWNLOADING && stalled(n)) giveUp();
}

// Counts bytes over a window of stallSeconds and reports a stall if fewer than stallBytes came in
// by its end; otherwise a new window opens. With 1024 bytes in 2 seconds, 3 bytes after 2 seconds
// is a stall. A zero in either setting turns the rule off.
bool CTask::stalled(uint32_t n) {
  uint32_t stallBytes = 0, stallSeconds = 0;
  m_manager.stallRule(stallBytes, stallSeconds);
  if (stallBytes == 0 || stallSeconds == 0) return false;
  m_windowBytes += n;
  const auto now = std::chrono::steady_clock::now();
  if (now - m_windowStart < std::chrono::seconds(stallSeconds)) return false;
  if (m_windowBytes < stallBytes) return true;
  m_windowStart = now;
  m_windowBytes = 0;
  return false;
}

void CTask::giveUp() {
  // Like the last failed attempt: state 5 for good; the temporary file stays.
  closeTransfer();
  event(2);
  m_selfStop = true;
}

// Ends the current attempt and prepares the next, counting attempts since start(). The closing
// event(3) replaces the failed state within the same step, so a retried failure is not what
// observers see.
void CTask::retry() {
  closeTransfer();
  event(2);
  ++m_attempts;
  if (m_attempts >= kMaxAttempts) {
    m_selfStop = true;  // the next step publishes 5 and frees the task
    return;
  }
  // A fresh receiver measures the file again, so the next range starts at what is really on disk,
  // even after a partial write or a discard().
  m_receiver = makeReceiver();
  if (!m_receiver) {
    m_selfStop = true;
    return;
  }
  m_resumeOffset = m_receiver->existingSize();
  m_status.bytesDone = m_resumeOffset;
  event(3);
}

}  // namespace HttpDownloader
