#pragma once
// The ping of candidate servers: one thread per candidate, each with a pinger that looks
// the host up and sends one ICMP echo. Nothing reads the outcome but tests.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "oskit/Event.h"

class CDns {
 public:
  class IListener {
   public:
    virtual ~IListener();
    virtual void onResolved(int error, const std::string& address) = 0;
  };
  // The look-up itself: 0 and the dotted IPv4 text, or an error. Tests hold it back.
  using LookupFunction = std::function<int(const std::string& host, std::string& address)>;
  static void setLookupFunction(LookupFunction lookup);  // empty: getaddrinfo

  static constexpr unsigned kResolvedMessage = 2035;

  CDns();
  virtual ~CDns();
  CDns(const CDns&) = delete;
  CDns& operator=(const CDns&) = delete;

  void setListener(IListener* listener) { m_listener = listener; }
  // Starts the look-up on a detached thread of its own and returns at once. A report
  // that comes after cancel() (or after this object has gone) reaches nobody.
  bool resolve(const std::string& host);
  void cancel();
  // The completion: message 2035, the address (host byte order) in `first`, the error in
  // the high 16 bits of `second`. True for every message.
  virtual bool onMessage(unsigned message, uintptr_t first, uintptr_t second);

  struct Pending;

 private:
  std::shared_ptr<Pending> m_pending;  // the one record shared with the look-up thread
  IListener* m_listener = nullptr;
};

class CWinPing : public CDns::IListener {
 public:
  enum { kFailed = 0, kTooBig = 1, kTimedOut = 2, kReplied = 3 };

  explicit CWinPing(Os::CEvent& stopEvent);
  ~CWinPing() override;
  CWinPing(const CWinPing&) = delete;
  CWinPing& operator=(const CWinPing&) = delete;

  // Looks the host up and sends one echo of `size` bytes of "z".
  int ping(int& rtt, const std::string& host, unsigned size, unsigned timeoutMs, uint8_t ttl, bool fragment);
  void onResolved(int error, const std::string& address) override;

  bool ready() const { return m_ready; }
  bool usesRawSocket() const { return m_raw; }
  int lastResult() const { return m_lastResult; }

  static constexpr int kMaxRounds = 5000;

 private:
  int sendEcho(int& rtt, uint32_t address, unsigned size, unsigned timeoutMs, uint8_t ttl, bool fragment);

  int m_socket = -1;
  bool m_raw = false;
  bool m_ready = false;
  Os::CEvent& m_stop;
  std::vector<unsigned char> m_request;
  std::atomic<int> m_lookupState{0};  // 0 waiting, 1 resolved, -1 failed
  std::mutex m_addressLock;
  std::string m_address;
  std::atomic<int> m_lastResult{-1};
  uint16_t m_sequence = 0;
  CDns m_dns;
};

class CPingUrl {
 public:
  CPingUrl();
  virtual ~CPingUrl();
  CPingUrl(const CPingUrl&) = delete;
  CPingUrl& operator=(const CPingUrl&) = delete;

  void setCandidates(const std::vector<std::string>& urls);
  // Stops a previous run and starts one thread per candidate; returns at once.
  void pingAll(int timeoutMs);
  // Sets the stop event and joins every thread.
  void stopAll();
  // The host of the candidate (without "http://", cut at its first "/") pinged once.
  static int pingOne(const std::string& candidate, CWinPing& pinger);
  static std::string hostOf(const std::string& candidate);

  const std::vector<std::unique_ptr<CWinPing>>& pingers() const { return m_pingers; }

 private:
  std::vector<std::unique_ptr<CWinPing>> m_pingers;
  std::vector<std::string> m_candidates;
  Os::CEvent m_stop{true, false};
  std::mutex m_threadsLock;
  std::vector<std::thread> m_threads;
};
