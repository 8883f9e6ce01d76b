/*
 * Pings the hosts of a list of candidate URLs, one thread and one pinger for each. A pinger first
 * resolves its host through CDns, whose detached thread reports back by way of onMessage() and
 * onResolved(), and then sends one ICMP echo and waits for the matching reply. The pingers share
 * the stop event of CPingUrl, which they test in their waiting loops, so stopAll() can end a run
 * early and join its threads.
 */
#include "common/PingUrl.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "common/NetHelpers.h"

// ---- look-up ----

struct CDns::Pending {
  // Shared by the CDns and its detached look-up thread, so it outlives whichever ends first. A
  // null owner means nobody wants the result any more; the lock guards that pointer and is held
  // during the whole report.
  std::mutex lock;
  CDns* owner;
  explicit Pending(CDns* o) : owner(o) {}
};

namespace {

std::mutex g_lookupLock;
CDns::LookupFunction g_lookup;

int systemLookup(const std::string& host, std::string& address) {
  const std::vector<uint32_t> found = getHostAddresses(host.c_str());
  if (found.empty()) return 1;
  address = addressToText(found.front());
  return 0;
}

}  // namespace

CDns::IListener::~IListener() = default;

void CDns::setLookupFunction(LookupFunction lookup) {
  std::lock_guard<std::mutex> hold(g_lookupLock);
  g_lookup = std::move(lookup);
}

CDns::CDns() = default;

CDns::~CDns() { cancel(); }

bool CDns::resolve(const std::string& host) {
  cancel();
  LookupFunction lookup;
  {
    std::lock_guard<std::mutex> hold(g_lookupLock);
    // The function is copied under the lock, so a later setLookupFunction() does not disturb a
    // look-up already running. An empty function selects systemLookup().
    lookup = g_lookup ? g_lookup : LookupFunction(systemLookup);
  }
  auto pending = std::make_shared<Pending>(this);
  m_pending = pending;
  std::thread([pending, host, lookup] {
    std::string text;
    const int error = lookup(host, text);
    in_addr a{};
    // A look-up that succeeds but gives text that is no IPv4 address is reported as error 1. The
    // code travels in the upper half of the second value, so error 1 is sent as 0x10000 and
    // onMessage() shifts it back.
    const bool ok = error == 0 && ::inet_pton(AF_INET, text.c_str(), &a) == 1;
    const uintptr_t code = ok ? 0 : static_cast<uintptr_t>(error ? (error & 0xFFFF) : 1);
    std::lock_guard<std::mutex> hold(pending->lock);
    if (pending->owner) pending->owner->onMessage(kResolvedMessage, ok ? ntohl(a.s_addr) : 0, code << 16);
  }).detach();
  return true;
}

// After this returns the listener gets no report from the old look-up, though its thread may still
// run to its end. A listener must not call cancel() or resolve() from onResolved(), because the
// reporting thread already holds this lock.
void CDns::cancel() {
  if (!m_pending) return;
  {
    std::lock_guard<std::mutex> hold(m_pending->lock);  // waits for a report in progress
    m_pending->owner = nullptr;
  }
  m_pending.reset();
}

bool CDns::onMessage(unsigned message, uintptr_t first, uintptr_t second) {
  if (message != kResolvedMessage) return true;
  const int error = static_cast<int>((second >> 16) & 0xFFFF);
  const std::string text = error ? std::string() : addressToText(static_cast<uint32_t>(first));
  if (m_listener) m_listener->onResolved(error, text);
  return true;
}

// ---- one pinger ----

namespace {

// The Internet checksum: 16-bit words in network order are added, an odd last byte counts as the
// high half, carries are folded back in and the result is inverted. A sum of 0x2DDF0 folds to
// 0xDDF2 and gives 0x220D.
uint16_t checksum(const unsigned char* data, size_t n) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < n; i += 2) sum += (uint32_t(data[i]) << 8) | data[i + 1];
  if (n & 1) sum += uint32_t(data[n - 1]) << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

}  // namespace

CWinPing::CWinPing(Os::CEvent& stopEvent) : m_stop(stopEvent) {
  // An ICMP datagram socket where net.ipv4.ping_group_range allows it, else raw as root.
  m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (m_socket < 0 && ::geteuid() == 0) {
    m_socket = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    m_raw = m_socket >= 0;
  }
  m_ready = m_socket >= 0;
  if (m_ready) m_dns.setListener(this);
}

CWinPing::~CWinPing() {
  // Cancelled first, so that no report reaches the pinger while its members are being destroyed.
  m_dns.cancel();
  if (m_socket >= 0) ::close(m_socket);
}

void CWinPing::onResolved(int error, const std::string& address) {
  if (error != 0) {
    m_lookupState.exchange(-1);
    return;
  }
  {
    std::lock_guard<std::mutex> hold(m_addressLock);
    m_address = address;
  }
  // Set only after the address is stored, so a ping() that sees 1 reads the address that belongs
  // to it.
  m_lookupState.exchange(1);
}

// Waits for the look-up in steps of about a millisecond, until it reports, the stop event is set
// or kMaxRounds is passed. One pinger serves one call at a time, since the look-up state, address
// and socket are shared by its calls. The rtt is written only when the result is kReplied.
int CWinPing::ping(int& rtt, const std::string& host, unsigned size, unsigned timeoutMs, uint8_t ttl, bool fragment) {
  if (!m_ready) return m_lastResult = kFailed;
  m_lookupState.exchange(0);
  m_dns.resolve(host);
  for (int rounds = 0; m_lookupState.load() == 0;) {
    if (m_stop.wait(0) || ++rounds > kMaxRounds) {
      m_dns.cancel();
      return m_lastResult = kFailed;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  m_dns.cancel();
  if (m_lookupState.load() != 1) return m_lastResult = kFailed;
  std::string text;
  {
    std::lock_guard<std::mutex> hold(m_addressLock);
    text = m_address;
  }
  in_addr a{};
  if (::inet_pton(AF_INET, text.c_str(), &a) != 1) return m_lastResult = kFailed;
  return m_lastResult = sendEcho(rtt, a.s_addr, size, timeoutMs, ttl, fragment);
}

int CWinPing::sendEcho(int& rtt, uint32_t address, unsigned size, unsigned timeoutMs, uint8_t ttl, bool fragment) {
  const int ttlValue = ttl;
  ::setsockopt(m_socket, IPPROTO_IP, IP_TTL, &ttlValue, sizeof ttlValue);
  const int pmtu = fragment ? IP_PMTUDISC_DONT : IP_PMTUDISC_DO;  // don't-fragment flag
  ::setsockopt(m_socket, IPPROTO_IP, IP_MTU_DISCOVER, &pmtu, sizeof pmtu);

  if (m_request.size() < size) m_request.assign(size, 'z');
  std::vector<unsigned char> packet(8 + size, 0);
  const uint16_t id = static_cast<uint16_t>(::getpid());
  const uint16_t seq = ++m_sequence;
  packet[0] = ICMP_ECHO;
  packet[4] = static_cast<unsigned char>(id >> 8);
  packet[5] = static_cast<unsigned char>(id);
  packet[6] = static_cast<unsigned char>(seq >> 8);
  packet[7] = static_cast<unsigned char>(seq);
  if (size) std::memcpy(&packet[8], m_request.data(), size);
  // Computed while bytes 2 and 3 are still zero, as the checksum covers its own field.
  const uint16_t sum = checksum(packet.data(), packet.size());
  packet[2] = static_cast<unsigned char>(sum >> 8);
  packet[3] = static_cast<unsigned char>(sum);

  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  const auto sent = std::chrono::steady_clock::now();
  if (::sendto(m_socket, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
    return errno == EMSGSIZE ? kTooBig : kFailed;

  std::vector<unsigned char> reply(std::max<size_t>(8, size) + 28 + 64);
  const auto deadline = sent + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (m_stop.wait(0)) return kFailed;
    pollfd p{m_socket, POLLIN, 0};
    // The short wait brings the loop back to the stop event and the deadline about every
    // millisecond.
    if (::poll(&p, 1, 1) <= 0) continue;
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(m_socket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n <= 0 || from.sin_addr.s_addr != address) continue;
    size_t at = 0;
    if (m_raw) {
      // The low four bits give the header length in 32-bit words: 0x45 means 5 words, so the ICMP
      // part starts at byte 20. The id is compared only on this path, because Linux puts its own
      // id into echoes sent through an ICMP datagram socket and delivers only the replies to it.
      at = static_cast<size_t>(reply[0] & 0x0F) * 4;  // raw sockets hand over the IP header too
      if (static_cast<size_t>(n) < at + 8) continue;
      if (((reply[at + 4] << 8) | reply[at + 5]) != id) continue;
    } else if (n < 8) {
      continue;
    }
    // The sequence number grows with each echo, so a late reply to an earlier ping is passed over.
    if (reply[at] != ICMP_ECHOREPLY || ((reply[at + 6] << 8) | reply[at + 7]) != seq) continue;
    rtt = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count());
    return kReplied;
  }
  return kTimedOut;
}

// ---- the run over every candidate ----

CPingUrl::CPingUrl() = default;

CPingUrl::~CPingUrl() { stopAll(); }

// Pingers are added but never removed, so a shorter list leaves the extra ones idle and keeps
// their sockets for a longer list later.
void CPingUrl::setCandidates(const std::vector<std::string>& urls) {
  m_candidates = urls;
  while (m_pingers.size() < m_candidates.size()) m_pingers.emplace_back(new CWinPing(m_stop));
}

void CPingUrl::pingAll(int) {
  // The old threads must be joined before the event is reset: an earlier reset could let them run
  // on, and two threads would then use one pinger. Without the reset the new pings would fail at
  // once.
  stopAll();
  m_stop.reset();
  std::lock_guard<std::mutex> hold(m_threadsLock);
  for (size_t i = 0; i < m_candidates.size(); ++i) {
    CWinPing* pinger = m_pingers[i].get();
    // Each thread owns a copy of its candidate, so replacing the list does not touch a running
    // ping.
    m_threads.emplace_back([candidate = m_candidates[i], pinger] { pingOne(candidate, *pinger); });
  }
}

void CPingUrl::stopAll() {
  // Set before joining, so the threads leave their waiting loops instead of using up their
  // timeouts.
  m_stop.set();
  std::lock_guard<std::mutex> hold(m_threadsLock);
  for (std::thread& t : m_threads) t.join();
  m_threads.clear();
}

std::string CPingUrl::hostOf(const std::string& candidate) {
  std::string host = candidate;
  static const char kScheme[] = "http://";
  for (size_t i = 0; i + 7 <= host.size(); ++i) {
    size_t k = 0;
    while (k < 7 && std::tolower(static_cast<unsigned char>(host[i + k])) == kScheme[k]) ++k;
    if (k == 7) {
      host.erase(i, 7);
      break;
    }
  }
  return host.substr(0, host.find('/'));
}

int CPingUrl::pingOne(const std::string& candidate, CWinPing& pinger) {
  int rtt = 0;
  return pinger.ping(rtt, hostOf(candidate), 8, 1000, 59, false);
}
