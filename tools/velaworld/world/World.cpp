/*
 * Serves the TCP links and the UDP relay from a single epoll thread. start() opens the data, the
 * listeners, the relay socket and the wake pipe, and starts loop() last. Received bytes gather in
 * a link's input, are cut into frames by takeReceived() and reach a command handler through
 * take(); replies are queued on the link and written at the end of the round. Closing is done in
 * two steps: a link is first marked, and loop() erases it after the round's events, so references
 * to it stay valid while handlers run. Finished password checks and stop() both wake the loop
 * through the pipe.
 */
#include "velaworld/world/World.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "velaworld/world/Catalog.h"
#include "velaworld/world/Secrets.h"
#include "velaworld/world/SongLengths.h"
#include "wiretalk/codec/FrameType.h"

namespace velaworld {

namespace {

// A link's receive buffer: a frame at most, and what a client may send in one go.
constexpr size_t kMaxPending = 1 << 20;

}  // namespace

World::World(WorldConfig config) : m_config(std::move(config)) {
  m_log.setQuiet(m_config.quiet);
  if (m_config.observer) m_log.setObserver(m_config.observer);
}

// The order matters: stop() joins the thread first, so no loop is using the links and descriptors
// closed below. The password checks go before the pipe, because they were given its write end.
World::~World() {
  stop();
  m_passwordChecks.reset();
  for (auto& entry : m_connections) ::close(entry.first);
  for (Listener& l : m_listeners)
    if (l.fd >= 0) ::close(l.fd);
  for (int fd : m_wake)
    if (fd >= 0) ::close(fd);
  if (m_relayFd >= 0) ::close(m_relayFd);
  if (m_epoll >= 0) ::close(m_epoll);
  m_log.close();
}

// The values have no fixed starting point, so they are used as differences of two calls and not as
// times of day.
uint64_t World::now() const {
  if (m_config.clockMs) return m_config.clockMs();
  return uint64_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// On false l.fd may still be open, and the caller closes it. On success l.port holds the port
// really bound, which getsockname reads back when 0 was asked for.
bool World::listen(Listener& l, uint16_t port) {
  l.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (l.fd < 0) return false;
  const int on = 1;
  ::setsockopt(l.fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  // Takes a dotted IPv4 address only; a host name such as localhost makes the call fail.
  if (::inet_pton(AF_INET, m_config.host.c_str(), &addr.sin_addr) != 1) return false;
  socklen_t len = sizeof addr;
  if (::bind(l.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(l.fd, 128) != 0 ||
      ::getsockname(l.fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    m_log.line(format("cannot listen on %s:%u (%s)", m_config.host.c_str(), unsigned(port), std::strerror(errno)));
    return false;
  }
  l.port = ntohs(addr.sin_port);
  m_log.line(format("%s server on %s:%u", linkName(l.link), m_config.host.c_str(), unsigned(l.port)));
  return true;
}

// Secrets and the store are required, while the catalogues and song lengths are optional: a file
// not read is logged and the start goes on. Descriptors still open after a failure late in this
// method are closed by the destructor.
bool World::start() {
  if (!initSecrets()) {
    m_log.line("no random source");
    return false;
  }
  m_log.open(m_config.dataFolder);
  try {
    m_store = std::make_unique<Store>(m_config.dataFolder, m_config.seedAccounts, m_config.lightHashes);
  } catch (const std::exception& e) {
    m_log.line(format("cannot open the world's data in %s: %s", m_config.dataFolder.c_str(), e.what()));
    return false;
  }
  if (!m_config.giftCatalog.empty()) {
    std::string error;
    if (readGiftCatalog(m_config.giftCatalog, m_gifts, error))
      m_log.line(format("%zu gifts for sale from %s", m_gifts.size(), m_config.giftCatalog.c_str()));
    else
      m_log.line(format("no gifts for sale: %s not read (%s)", m_config.giftCatalog.c_str(), error.c_str()));
  }
  if (!m_config.goodsCatalog.empty()) {
    std::string error;
    if (readGoodsCatalog(m_config.goodsCatalog, m_goods, error))
      m_log.line(format("%zu goods for sale from %s", m_goods.size(), m_config.goodsCatalog.c_str()));
    else
      m_log.line(format("no goods for sale: %s not read (%s)", m_config.goodsCatalog.c_str(), error.c_str()));
  }
  if (!m_config.contentFolder.empty()) {
    std::string error;
    if (readSongLengths(m_config.contentFolder, m_songLengths, error))
      m_log.line(format("lengths of %zu songs read from %s", m_songLengths.size(), m_config.contentFolder.c_str()));
    else
      m_log.line(
          format("no song lengths: the song list of %s not read (%s)", m_config.contentFolder.c_str(), error.c_str()));
  }
  // No link exists yet, so any session or practice room found in the store is left from an earlier
  // run. The destructor closes links without leaveRoom(), so such rooms can outlive a run.
  m_store->clearSessions();
  if (const size_t removed = m_store->removePracticeRooms())
    m_log.line(format("%zu practice rooms of the last run removed", removed));
  if (!m_store->seededPasswordFile().empty())
    m_log.line("new world: the seeded accounts and their passwords are in " + m_store->seededPasswordFile());
  // A lobby asks for port 0 and gets a free one, which lobbyPort() reports later. With two lobbies
  // this makes seven listeners: auth, channel, two lobbies, room, web and log.
  std::vector<Listener> wanted;
  wanted.push_back({-1, Link::kAuth, 0, m_config.authPort});
  wanted.push_back({-1, Link::kChannel, 0, m_config.channelPort});
  for (const Lobby& lobby : m_store->lobbies()) wanted.push_back({-1, Link::kLobby, lobby.id, 0});
  wanted.push_back({-1, Link::kRoom, 0, 0});
  wanted.push_back({-1, Link::kWeb, 0, m_config.webPort});
  wanted.push_back({-1, Link::kLog, 0, m_config.logPort});
  for (Listener& l : wanted) {
    const uint16_t port = l.port;
    if (!listen(l, port)) {
      // The failed listener is not in m_listeners yet, so its descriptor is closed apart from
      // those already opened.
      if (l.fd >= 0) ::close(l.fd);
      for (Listener& open : m_listeners) ::close(open.fd);
      m_listeners.clear();
      return false;
    }
    // Copied after listen() succeeded, so the entry carries the open descriptor and the real port.
    m_listeners.push_back(l);
    if (l.link == Link::kAuth) m_authPort = l.port;
    if (l.link == Link::kChannel) m_channelPort = l.port;
    if (l.link == Link::kRoom) m_roomPort = l.port;
    if (l.link == Link::kWeb) m_webPort = l.port;
    if (l.link == Link::kLog) m_logPort = l.port;
  }
  m_relayFd = worldrelay::openRelaySocket(m_config.host, m_config.relayPort, m_relayPort);
  if (m_relayFd < 0) {
    m_log.line(format("cannot listen on %s:%u for the relay (%s)", m_config.host.c_str(), unsigned(m_config.relayPort),
                      std::strerror(errno)));
    for (Listener& open : m_listeners) ::close(open.fd);
    m_listeners.clear();
    return false;
  }
  m_relay = std::make_unique<worldrelay::RelayRooms>(
      [this](const sockaddr_in& to, const uint8_t* bytes, size_t size) {
        ::sendto(m_relayFd, bytes, size, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to), sizeof to);
      },
      [this](int32_t room, int32_t member) {
        // The relay takes a member only while a link of that account is in the room, so the answer
        // follows the links held now and not stored membership.
        for (Connection* c : roomMembers(uint32_t(room)))
          if (c->idx == member) return true;
        // insert() reports true only for a new pair, so a client that keeps retrying is logged
        // once.
        if (m_relayRefusals.insert({room, member}).second)
          m_log.line(format("relay: join of %d to room %d refused: not in the room", member, room));
        return false;
      });
  m_log.line(format("relay on %s:%u", m_config.host.c_str(), unsigned(m_relayPort)));
  // Both ends are non-blocking: the loop can drain the pipe until a read fails, and a writer does
  // not stall on a full one.
  if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  m_passwordChecks = std::make_unique<PasswordChecks>(m_wake[1], 2, m_config.lightHashes);
  m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
  if (m_epoll < 0) return false;
  watch(m_wake[0], EPOLLIN, EPOLL_CTL_ADD);
  watch(m_relayFd, EPOLLIN, EPOLL_CTL_ADD);
  for (const Listener& l : m_listeners) watch(l.fd, EPOLLIN, EPOLL_CTL_ADD);
  m_stop = false;
  // Started last, since from here on the loop's thread uses the links, the relay and the epoll set
  // without a lock.
  m_thread = std::thread([this] { loop(); });
  return true;
}

// Returns when the loop has ended, or at once when no thread was started.
void World::run() {
  if (m_thread.joinable()) m_thread.join();
}

// The byte ends a wait that could otherwise last 250 ms. A failed write can be ignored on a full
// pipe, which is already readable and wakes the loop anyway.
void World::stop() {
  m_stop = true;
  if (m_wake[1] >= 0) {
    const char b = 1;
    const ssize_t n = ::write(m_wake[1], &b, 1);
    (void)n;
  }
  // A thread cannot join itself, so a call from the loop's own thread only sets the flag and the
  // loop ends after its round.
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

// Returns 0 when no listener serves that lobby.
uint16_t World::lobbyPort(uint32_t lobby) const {
  for (const Listener& l : m_listeners)
    if (l.link == Link::kLobby && l.lobby == lobby) return l.port;
  return 0;
}

// A change replaces the whole event set, so a caller adding EPOLLOUT must pass EPOLLIN again.
void World::watch(int fd, uint32_t events, int op) {
  epoll_event e{};
  e.events = events;
  e.data.fd = fd;
  if (::epoll_ctl(m_epoll, op, fd, &e) != 0) m_log.line(format("epoll_ctl failed: %s", std::strerror(errno)));
}

void World::loop() {
  // At most 512 events are taken a round; the others stay ready and are reported by the next wait.
  std::vector<epoll_event> events(512);
  while (!m_stop) {
    // A singer's time limits are checked at least every 50 ms.
    const int ready = ::epoll_wait(m_epoll, events.data(), int(events.size()), stagesWaiting() ? 50 : 250);
    // Both checks run after a timeout too, so limits are enforced when no link sends anything.
    checkStages();
    closeIdle();
    if (ready < 0 && errno != EINTR) {
      m_log.line(format("epoll_wait failed: %s", std::strerror(errno)));
      break;
    }
    for (int i = 0; i < ready; ++i) {
      const int fd = events[size_t(i)].data.fd;
      const uint32_t what = events[size_t(i)].events;
      if (fd == m_wake[0]) {
        // Several wakes may have piled up; they are drained together and answered by one
        // finishChecks().
        char drained[64];
        while (::read(m_wake[0], drained, sizeof drained) > 0) {
        }
        finishChecks();
        continue;
      }
      if (fd == m_relayFd) {
        worldrelay::serveRelaySocket(m_relayFd, *m_relay);
        continue;
      }
      const auto listener =
          std::find_if(m_listeners.begin(), m_listeners.end(), [fd](const Listener& l) { return l.fd == fd; });
      if (listener != m_listeners.end()) {
        accept(*listener);
        continue;
      }
      auto found = m_connections.find(fd);
      if (found == m_connections.end()) continue;
      Connection& c = *found->second;
      // A closing link is read no more but may still be written, so its last reply gets out.
      // Hang-ups and errors go through recv, which reports them as an end or a failure.
      if (!c.closing && (what & (EPOLLIN | EPOLLHUP | EPOLLERR))) readFrom(c);
      if (what & EPOLLOUT) writeTo(c);
    }
    // What the requests of this round queued goes out now, one write a link, not a round
    // later; a link whose output waits is watched for room to write.
    const auto flush = [this] {
      for (auto& entry : m_connections) {
        Connection& c = *entry.second;
        if (!c.out.empty()) writeTo(c);
        // Calls epoll only when the state changes. Watching for room to write with nothing queued
        // would end every wait at once, as a socket is nearly always writable.
        if (c.watchingOut != !c.out.empty()) {
          c.watchingOut = !c.out.empty();
          watch(c.fd, c.watchingOut ? uint32_t(EPOLLIN | EPOLLOUT) : uint32_t(EPOLLIN), EPOLL_CTL_MOD);
        }
      }
    };
    flush();
    // Links closed: what their ends tell the others goes out in the same round.
    bool closed = false;
    // The one place where a served link is erased. A closing link stays until its output is gone,
    // unless it was dropped.
    for (auto it = m_connections.begin(); it != m_connections.end();) {
      Connection& c = *it->second;
      if (c.closing && (c.out.empty() || c.dropped)) {
        closed = true;
        if (c.link == Link::kRoom) leaveRoom(c);
        if (c.link == Link::kLobby && c.keyed) {
          m_store->endSession(c.idx, c.serial);
          // lobbySessionOf() skips closing links, so it finds another live link of the same
          // account if there is one. Friends are told, and open friend requests forgotten, only
          // when there is none.
          if (!lobbySessionOf(c.idx)) {
            tellFriends(c.idx, c.lobby, 3);
            for (auto request = m_friendRequests.begin(); request != m_friendRequests.end();)
              request = request->first == c.idx || request->second == c.idx ? m_friendRequests.erase(request)
                                                                            : std::next(request);
          }
          m_log.line(format("lobby %u: %d logged out", c.lobby, c.idx));
        }
        // Frees the address's place and lets its next refusal be logged again. With a limit of 64,
        // the 65th link is refused and logged, later refusals are silent, and after one link
        // closes the next refusal is logged anew.
        auto count = m_perAddress.find(c.address);
        if (count != m_perAddress.end() && --count->second == 0) m_perAddress.erase(count);
        m_limitLogged.erase(c.address);
        ::close(c.fd);
        it = m_connections.erase(it);
      } else {
        ++it;
      }
    }
    // leaveRoom() and tellFriends() may have queued notices after the first flush; without this
    // they would wait for the next round.
    if (closed) flush();
  }
}

// Takes waiting connections until accept4 fails, which on this non-blocking socket is also how an
// empty queue shows.
void World::accept(const Listener& l) {
  for (;;) {
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    const int fd = ::accept4(l.fd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    const std::string address = text;
    size_t& count = m_perAddress[address];
    if (count >= m_config.maxConnectionsPerAddress) {
      if (m_limitLogged.insert(address).second)
        m_log.line(format("connection limit: %s already holds %zu connections; refusing more", text, count));
      ::close(fd);
      continue;
    }
    ++count;
    // Replies and notices are small frames each: they go out at once.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    // The system reuses descriptors, so a number that is never reused tells this link from a later
    // one with the same fd.
    c->serial = m_nextSerial++;
    c->link = l.link;
    c->lobby = l.lobby;
    c->address = address;
    c->allowance = m_config.requestBurst;
    c->refilledAt = now();
    // The time limits count from the accept, so a client that connects and sends nothing is closed
    // too.
    c->openedAt = c->heardAt = c->refilledAt;
    m_connections[fd] = std::move(c);
    watch(fd, EPOLLIN, EPOLL_CTL_ADD);
  }
}

// Reads at most 16384 bytes an event, so one busy link does not hold up the others; epoll reports
// the rest again.
void World::readFrom(Connection& c) {
  uint8_t buf[16384];
  const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
  if (n == 0) {
    c.closing = true;
    // Output still queued would keep the link from being erased, so it is discarded with the link.
    c.out.clear();
    return;
  }
  if (n < 0) {
    if (errno != EAGAIN && errno != EINTR) {
      c.closing = true;
      c.out.clear();
    }
    return;
  }
  // Any bytes count as a sign of life, even part of a frame.
  c.heardAt = now();
  c.in.insert(c.in.end(), buf, buf + n);
  // Matters above all while a password check is under way, when input gathers without being cut.
  if (c.in.size() > kMaxPending) {
    closeConnection(c, "too many bytes pending");
    return;
  }
  takeReceived(c);
}

// A waiting link keeps its bytes in c.in, so this must be called again once its check is done.
// Both flags are tested before each frame, because the handler of the one before may have set
// them.
void World::takeReceived(Connection& c) {
  if (c.waiting || c.closing) return;
  if (c.link == Link::kWeb) {
    takeHttp(c);
    return;
  }
  Bytes frame;
  while (!c.closing && !c.waiting) {
    const Cut cut = cutFrame(c.in, m_config.maxFrame, frame);
    // The incomplete frame stays in c.in until more bytes arrive.
    if (cut == Cut::kMore) break;
    if (cut == Cut::kTooShort) {
      closeConnection(c, "frame length below 3");
      return;
    }
    if (cut == Cut::kTooLarge) {
      closeConnection(c, format("frame of %zu bytes over the limit of %zu",
                                worldwire::FrameLength(c.in.data(), c.in.size()), m_config.maxFrame));
      return;
    }
    if (c.link == Link::kLog)
      takeLog(c, frame);
    else
      take(c, frame);
  }
}

void World::writeTo(Connection& c) {
  while (!c.out.empty()) {
    const ssize_t n = c.out.sendTo(c.fd);
    if (n < 0) {
      // Not a failure: the rest stays queued, and loop() watches the link until it can be written
      // again.
      if (errno == EAGAIN || errno == EINTR) return;
      c.out.clear();
      c.closing = true;
      return;
    }
  }
}

// Only marks the link; the descriptor is closed by loop(). Input not handled yet is thrown away,
// but queued output is still sent unless the caller also sets dropped and clears it.
void World::closeConnection(Connection& c, const std::string& why) {
  m_log.line(format("closing %s link of %s: %s", linkName(c.link), c.address.c_str(), why.c_str()));
  c.closing = true;
  c.in.clear();
}

// Exactly the cap is still allowed: with the default of 4194304 bytes, one more closes the link.
// The output is cleared because a peer that does not read would hold the link open.
void World::checkQueued(Connection& c) {
  if (c.out.size() <= m_config.maxQueuedOutput) return;
  closeConnection(c,
                  format("%zu bytes of output not read, over the cap of %zu", c.out.size(), m_config.maxQueuedOutput));
  c.dropped = true;
  c.out.clear();
}

// Scans the links at most once in 100 ms, however often the loop wakes.
void World::closeIdle() {
  const uint64_t t = now();
  if (t - m_idleCheckedAt < 100) return;
  m_idleCheckedAt = t;
  for (auto& entry : m_connections) {
    Connection& c = *entry.second;
    if (c.closing) continue;
    const bool session = c.link == Link::kLobby || c.link == Link::kRoom;
    // Counted from the accept and not from the last bytes, so sending data does not put off the
    // login limit.
    if (session && c.idx == 0 && t - c.openedAt > m_config.loginLimitMs)
      closeConnection(c, format("no login within %llu ms", static_cast<unsigned long long>(m_config.loginLimitMs)));
    else if (session && t - c.heardAt > m_config.idleLimitMs)
      closeConnection(c, format("silent for %llu ms", static_cast<unsigned long long>(m_config.idleLimitMs)));
    else if (!session && !c.waiting && t - c.heardAt > m_config.requestLimitMs)
      closeConnection(c, format("no request within %llu ms", static_cast<unsigned long long>(m_config.requestLimitMs)));
    else
      continue;
    c.dropped = true;
    c.out.clear();
  }
}

// A token bucket: time adds allowance up to the burst and a request takes 1. At 50 a second, 100
// ms add 100 * 50 / 1000 = 5 requests. Fractions are kept, so after 10 ms an empty bucket holds
// 0.5 and refuses, and after 20 ms it holds 1 and allows. A refused request costs nothing.
bool World::allowRequest(Connection& c) {
  const uint64_t t = now();
  c.allowance =
      std::min(m_config.requestBurst, c.allowance + double(t - c.refilledAt) * m_config.requestsPerSecond / 1000.0);
  c.refilledAt = t;
  if (c.allowance >= 1) {
    c.allowance -= 1;
    c.rateLogged = false;
    return true;
  }
  if (!c.rateLogged) {
    m_log.line(
        format("request rate limit: dropping requests of the %s link of %s", linkName(c.link), c.address.c_str()));
    c.rateLogged = true;
  }
  return false;
}

// The rate limit comes before decoding, so requests over it cost little work. They are dropped
// without an answer and the link stays open, while a frame that does not decode closes it.
void World::take(Connection& c, const Bytes& frame) {
  if (!allowRequest(c)) return;
  Request request;
  std::string why;
  if (!decodeRequest(c.link, c.keyed ? &c.key : nullptr, frame, request, why)) {
    closeConnection(c, "bad frame: " + why);
    return;
  }
  if (request.command != 1120 && sequenceReplayed(c.lastSequence, request.sequence)) {
    m_log.line(format("replayed sequence %u of %s command %u from %s; dropped", request.sequence, linkName(c.link),
                      unsigned(request.command), c.address.c_str()));
    return;
  }
  // Recorded before the handler is looked up, so a command not served uses up its number too.
  // Numbers 0 and 1 and command 1120 leave the last number as it was.
  if (request.sequence >= 2 && request.command != 1120) c.lastSequence = request.sequence;
  const auto& table = handlers(c.link);
  const auto handler = table.find(request.command);
  if (handler == table.end()) {
    notServed(c, request);
    return;
  }
  // Until the login a lobby or room link takes its login request only.
  const bool login =
      (c.link == Link::kLobby && request.command == 1) || (c.link == Link::kRoom && request.command == 1001);
  // One comparison covers both wrong cases. On a lobby link without a key, command 1 passes (false
  // against true) and any other closes the link (false against false); once keyed, a second
  // command 1 closes it (true against true).
  if ((c.link == Link::kLobby || c.link == Link::kRoom) && c.keyed == login) {
    closeConnection(c, format("command %u out of turn", unsigned(request.command)));
    return;
  }
  // A handler returning false closes the link, while an exception is only logged and the link goes
  // on.
  try {
    if (!(this->*handler->second)(c, request))
      closeConnection(c, format("fields of command %u do not decode", unsigned(request.command)));
  } catch (const std::exception& e) {
    m_log.line(format("%s command %u failed: %s", linkName(c.link), unsigned(request.command), e.what()));
  }
}

void World::notServed(const Connection& c, const Request& r) {
  if (m_notServedLogged.insert({int(c.link), r.command}).second)
    m_log.line(format("not served: %s command %u", linkName(c.link), unsigned(r.command)));
}

void World::sendAuth(Connection& c, uint16_t command, uint32_t sequence, const Bytes& fields) {
  if (c.dropped) return;
  const Bytes frame = worldwire::PlainAuth(command, sequence, fields);
  c.out.append(frame);
  checkQueued(c);
}

// Sealed with the key the caller passes, not with the link's own c.key.
void World::sendFixed(Connection& c, uint16_t command, uint32_t sequence, const Bytes& fields,
                      const ac::CipherKey& key) {
  if (c.dropped) return;
  const Bytes frame = worldwire::SealFixed(worldwire::PlainTyped(command, sequence, fields), key);
  c.out.append(frame);
  checkQueued(c);
}

void World::send(Connection& c, uint16_t command, uint32_t sequence, const Bytes& fields) {
  Connection* one = &c;
  sendAll(&one, 1, command, sequence, fields);
}

// Size decides the form: below the threshold each link gets its own sealed copy, from it on all
// share one compressed buffer. Dropped links are skipped. checkQueued() may mark a link as closing
// but does not erase it, so the pointers in `to` stay valid.
void World::sendAll(Connection* const* to, size_t count, uint16_t command, uint32_t sequence, const Bytes& fields) {
  if (count == 0) return;
  // The plain frame once; a compressed one (no key) once for all, a small one sealed with
  // each link's own key.
  const Bytes plain = worldwire::PlainTyped(command, sequence, fields);
  const bool small = plain.size() < ac::kCompressThreshold;
  // The compressed frame is one buffer every link's queue holds.
  std::shared_ptr<const Bytes> shared;
  if (!small) {
    Bytes sealed = worldwire::SealCompressed(plain);
    if (!sealed.empty()) shared = std::make_shared<const Bytes>(std::move(sealed));
  }
  for (size_t i = 0; i < count; ++i) {
    Connection& c = *to[i];
    if (c.dropped) continue;
    if (small) {
      c.out.appendWith([&](Bytes& tail) { return worldwire::SealSessionInto(plain, c.key, tail); });
    } else if (shared) {
      c.out.appendShared(shared);
    } else {
      // The frame is the same for every link, so a failed compression ends the whole send.
      m_log.line(format("reply %u of %zu bytes cannot be sealed", unsigned(command), plain.size()));
      return;
    }
    checkQueued(c);
  }
}

// The pointers hold until loop() erases closed links at the end of the round, so they must not be
// kept longer.
std::vector<World::Connection*> World::lobbyMembers(uint32_t lobby) {
  std::vector<Connection*> out;
  for (auto& entry : m_connections) {
    Connection& c = *entry.second;
    if (c.link == Link::kLobby && c.keyed && c.lobby == lobby && !c.closing) out.push_back(&c);
  }
  return out;
}

std::vector<World::Connection*> World::roomMembers(uint32_t room) {
  std::vector<Connection*> out;
  for (auto& entry : m_connections) {
    Connection& c = *entry.second;
    // Room 0 means no room; without that test, asking for room 0 would return the room links that
    // have entered none.
    if (c.link == Link::kRoom && c.room == room && room && !c.closing) out.push_back(&c);
  }
  return out;
}

// Null when the account has no live lobby link. Closing links are passed over, which the logout in
// loop() relies on to ignore the link it is ending.
World::Connection* World::lobbySessionOf(int32_t idx) {
  for (auto& entry : m_connections) {
    Connection& c = *entry.second;
    if (c.link == Link::kLobby && c.keyed && c.idx == idx && !c.closing) return &c;
  }
  return nullptr;
}

}  // namespace velaworld
