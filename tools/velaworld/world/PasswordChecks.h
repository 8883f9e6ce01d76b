#pragma once
// Password checks on threads of their own, so that the cost of a check (a wrong guess
// included) falls on the link that asked, not on the loop that serves everyone: the loop
// hands over the stored hashes with the password sent, and takes the answers back once
// the wake descriptor says some are done. A new password is hashed there the same way.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velaworld {

// The hashes an account's password is kept by: of its MD5 digest (which decides once
// it is there) and of the password itself.
struct StoredPassword {
  std::string digestHash;
  std::string passHash;
};

// Whether `password` (the password or its MD5 digest, as the clients send either) opens
// the account.
bool passwordMatches(const StoredPassword& stored, const std::string& password);

class PasswordChecks {
 public:
  struct Check {
    uint64_t id = 0;
    StoredPassword stored;
    std::string password;
    bool matches = false;
    // Hash the password (into `hashed`) instead of checking it.
    bool hash = false;
    std::string hashed;
  };
  // wakeFd: written a byte whenever a check is done; lightHashes: new hashes with the
  // least work (tests).
  PasswordChecks(int wakeFd, size_t threads, bool lightHashes = false);
  ~PasswordChecks();
  PasswordChecks(const PasswordChecks&) = delete;
  PasswordChecks& operator=(const PasswordChecks&) = delete;

  void submit(Check check);
  // The checks done since the last call.
  std::vector<Check> takeDone();

 private:
  void work();

  int m_wakeFd;
  bool m_lightHashes;
  std::mutex m_lock;
  std::condition_variable m_ready;
  std::deque<Check> m_waiting;
  std::vector<Check> m_done;
  bool m_stop = false;
  std::vector<std::thread> m_threads;
};

}  // namespace velaworld
