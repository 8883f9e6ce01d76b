/*
 * Runs password checks and hashing on worker threads that share one lock. A check goes from submit
 * into m_waiting, is taken by a worker and lands in m_done, where takeDone collects it. The
 * hashing itself runs outside the lock, so submitting and collecting do not wait for it.
 */
#include "velaworld/world/PasswordChecks.h"

#include <unistd.h>

#include <utility>

#include "velaworld/world/Secrets.h"

namespace velaworld {

bool passwordMatches(const StoredPassword& stored, const std::string& password) {
  // Once a digest hash exists, passHash is not consulted. The text is tried as sent, then
  // digested, since it may be either form.
  if (!stored.digestHash.empty())
    return checkPassword(stored.digestHash, password) || checkPassword(stored.digestHash, passwordDigest(password));
  return checkPassword(stored.passHash, password);
}

PasswordChecks::PasswordChecks(int wakeFd, size_t threads, bool lightHashes)
    : m_wakeFd(wakeFd), m_lightHashes(lightHashes) {
  for (size_t i = 0; i < threads; ++i) m_threads.emplace_back([this] { work(); });
}

PasswordChecks::~PasswordChecks() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_stop = true;
  }
  m_ready.notify_all();
  for (std::thread& t : m_threads) t.join();
}

void PasswordChecks::submit(Check check) {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_waiting.push_back(std::move(check));
  }
  m_ready.notify_one();
}

std::vector<PasswordChecks::Check> PasswordChecks::takeDone() {
  std::lock_guard<std::mutex> hold(m_lock);
  std::vector<Check> done;
  done.swap(m_done);
  return done;
}

void PasswordChecks::work() {
  for (;;) {
    Check check;
    {
      std::unique_lock<std::mutex> hold(m_lock);
      m_ready.wait(hold, [this] { return m_stop || !m_waiting.empty(); });
      // Stopping comes before waiting work: checks still queued at destruction are dropped.
      if (m_stop) return;
      check = std::move(m_waiting.front());
      m_waiting.pop_front();
    }
    if (check.hash)
      check.hashed = hashPassword(check.password, m_lightHashes);
    else
      check.matches = passwordMatches(check.stored, check.password);
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_done.push_back(std::move(check));
    }
    // The byte follows the push, so whoever it wakes finds the result in m_done.
    const char b = 1;
    const ssize_t n = ::write(m_wakeFd, &b, 1);
    (void)n;
  }
}

}  // namespace velaworld
