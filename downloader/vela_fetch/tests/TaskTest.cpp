// Downloads against the scripted peer: states, resume, digests, failed attempts.
#include "FetchTestSupport.h"

#include <sstream>

#include "vela_fetch/CTask.h"

namespace fetchtest {
namespace {

// The expected order holds 8 twice, so distinct() folds only neighbouring repeats; a state that
// comes back later still counts. At no more than 40960 bytes a tick, the 100000-byte body needs at
// least three reads, which gives the record loop below several steps to check.
TEST_F(FetchTest, FreshDownloadPublishesEveryStateOnceAndLeavesNoTemporaryFile) {
  const std::string body = patterned(100000);
  peer::HttpReply r;
  r.body = body;
  r.chunk = 16384;
  m_peer.script("/song.mp3", r);
  auto m = manual();
  const std::string url = m_peer.url("/song.mp3");
  const std::string local = m_dir + "/media/songs/song.mp3";  // folders made on the way
  ASSERT_TRUE(m->addTask(url, local, ""));
  // State 3 is visible only between addTask and the first tick; the run below never reports it.
  EXPECT_EQ(stateOf(*m, url).state, 3);

  std::vector<_tTaskState> records;
  const std::vector<int> seen = run(*m, url, 4000, &records);
  EXPECT_EQ(distinct(seen), (std::vector<int>{8, 1, 4, 8, 6, 7}));
  EXPECT_EQ(readFile(local), body);
  EXPECT_EQ(filesIn(m_dir + "/media/songs"), std::vector<std::string>{"song.mp3"});
  const _tTaskState done = records.back();
  EXPECT_EQ(done.bytesDone, 100000u);
  EXPECT_EQ(done.bytesTotal, 100000u);
  EXPECT_FLOAT_EQ(m->getProgress(url), 1.0f);
  EXPECT_GT(done.elapsed, 0.0f);
  // One read of at most 40960 bytes per tick.
  uint32_t last = 0;
  for (const _tTaskState& s : records) {
    // Because last starts at 0, the first record is bounded too. With unsigned counters, a count
    // that went backwards would wrap to a huge difference and fail here as well.
    EXPECT_LE(s.bytesDone - last, 40960u);
    last = s.bytesDone;
  }
  const auto asked = m_peer.requests("/song.mp3");
  ASSERT_EQ(asked.size(), 1u);
  // A fresh download sends a Range header too, starting at 0.
  EXPECT_EQ(asked[0].header("Range"), "bytes=0-");
  EXPECT_EQ(asked[0].method, "GET");
}

// With 1000 of 1500 bytes already on disk, the single request must start at offset 1000 and the
// rest must be appended. The total has to be the full 1500, not the 500 bytes still to come.
TEST_F(FetchTest, PartialTemporaryFileResumesWithItsSize) {
  const std::string body = patterned(1500);
  peer::HttpReply r;
  r.body = body;
  m_peer.script("/f.bin", r);
  const std::string local = m_dir + "/f.bin";
  // This leftover has the fixed suffix; the digest tests below look for theirs under the local
  // name, a dot and the digest.
  writeFile(local + ".velatmpfile", body.substr(0, 1000));
  auto m = manual();
  const std::string url = m_peer.url("/f.bin");
  ASSERT_TRUE(m->addTask(url, local, ""));
  std::vector<_tTaskState> records;
  run(*m, url, 4000, &records);
  EXPECT_EQ(records.back().state, 7);
  EXPECT_EQ(records.back().bytesTotal, 1500u);
  EXPECT_EQ(readFile(local), body);
  EXPECT_FALSE(exists(local + ".velatmpfile"));
  const auto asked = m_peer.requests("/f.bin");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].header("Range"), "bytes=1000-");
}

TEST_F(FetchTest, UpperCaseDigestAndACompleteLeftoverFetchedAgainFromZero) {
  const std::string body = patterned(5000, 3);
  std::string digest = md5Of(body);
  for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  m_peer.script("/d.bin", peer::HttpReply{200, "", {}, body});
  const std::string local = m_dir + "/d.bin";
  // The file name uses the digest in the same upper-case spelling that addTask gets, so the task
  // has to find and replace this very file.
  writeFile(local + "." + digest, body);  // already complete
  auto m = manual();
  const std::string url = m_peer.url("/d.bin");
  ASSERT_TRUE(m->addTask(url, local, digest));
  EXPECT_EQ(run(*m, url).back(), 7);
  EXPECT_EQ(readFile(local), body);
  EXPECT_FALSE(exists(local + "." + digest));
  const auto asked = m_peer.requests("/d.bin");
  ASSERT_EQ(asked.size(), 1u);
  // Resuming the full leftover would ask for bytes=5000-, where nothing is left to send, so the
  // download starts over instead.
  EXPECT_EQ(asked[0].header("Range"), "bytes=0-");
}

TEST_F(FetchTest, DigestMismatchDeletesTheFileAndFetchesAgainFromZero) {
  const std::string right = patterned(7000, 1);
  const std::string wrong = patterned(7000, 2);
  // Both bodies are 7000 bytes long, so the length cannot tell them apart and only the digest
  // exposes the first one.
  m_peer.script("/m.bin", std::vector<peer::HttpReply>{{200, "", {}, wrong}, {200, "", {}, right}});
  const std::string local = m_dir + "/m.bin";
  auto m = manual();
  const std::string url = m_peer.url("/m.bin");
  ASSERT_TRUE(m->addTask(url, local, md5Of(right)));
  const std::vector<int> seen = run(*m, url);
  EXPECT_EQ(seen.back(), 7);
  // A mismatch that is followed by another attempt must not show up as the failed state.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 5), 0);
  EXPECT_EQ(readFile(local), right);
  EXPECT_FALSE(exists(local + "." + md5Of(right)));
  const auto asked = m_peer.requests("/m.bin");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].header("Range"), "bytes=0-");
  // Had the bad bytes been kept, this request would start at 7000.
  EXPECT_EQ(asked[1].header("Range"), "bytes=0-");
}

// One row of the refusal table; the name only labels failed expectations.
struct RefusalCase {
  const char* name;
  peer::HttpReply reply;
};

TEST_F(FetchTest, RepliesRefusedOnEveryAttemptFailAfterTenAttempts) {
  peer::HttpReply notFound{404, "", {}, "missing"};
  peer::HttpReply unsatisfiable{416, "", {}, ""};
  unsatisfiable.honourRange = false;
  peer::HttpReply empty{200, "", {}, ""};
  const RefusalCase cases[] = {{"404", notFound}, {"416", unsatisfiable}, {"length 0", empty}};
  for (const RefusalCase& c : cases) {
    // The address difference gives the row index, so the paths are /refused0 to /refused2 and each
    // row has its own request count. It works only while c is a reference into the array; a copy
    // would break the arithmetic.
    const std::string path = std::string("/refused") + std::to_string(&c - cases);
    m_peer.script(path, c.reply);
    const std::string local = m_dir + path;
    writeFile(local + ".velatmpfile", "0123456789");
    auto m = manual();
    const std::string url = m_peer.url(path);
    ASSERT_TRUE(m->addTask(url, local, ""));
    const std::vector<int> seen = run(*m, url);
    EXPECT_EQ(seen.back(), 5) << c.name;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 5), 1) << c.name;  // 5 only when it gives up
    EXPECT_EQ(m_peer.requests(path).size(), 10u) << c.name;
    // The ten bytes must outlive all ten attempts unchanged: no reply body, such as "missing", may
    // be appended, and a later download can still resume from them.
    EXPECT_EQ(readFile(local + ".velatmpfile"), "0123456789") << c.name;
    EXPECT_FALSE(exists(local)) << c.name;
    // It stays 5.
    for (int i = 0; i < 5; ++i) m->tick(0.3f);
    EXPECT_EQ(stateOf(*m, url).state, 5) << c.name;
  }
}

TEST(FetchDigest, ReceiverAndDigestHelpers) {
  std::istringstream abc("abc");
  EXPECT_EQ(HttpDownloader::md5Stream(abc), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(HttpDownloader::fileMD5("/nonexistent/vela/file"), "");
  EXPECT_TRUE(HttpDownloader::isDigestText(""));
  EXPECT_TRUE(HttpDownloader::isDigestText("900150983CD24FB0D6963F7D28E17F72"));
  // The digest becomes part of the temporary file's name, so path text must not pass as one.
  EXPECT_FALSE(HttpDownloader::isDigestText("../../x"));
  // The refused texts each miss one rule: this has 31 digits, the next has 32 characters but ends
  // in g, and the last has a slash as its 33rd.
  EXPECT_FALSE(HttpDownloader::isDigestText("900150983cd24fb0d6963f7d28e17f7"));
  EXPECT_FALSE(HttpDownloader::isDigestText("900150983cd24fb0d6963f7d28e17f7g"));
  EXPECT_FALSE(HttpDownloader::isDigestText("900150983cd24fb0d6963f7d28e17f72/"));
}

// A stream of zero bytes that is never stored whole.
class ZeroBuf : public std::streambuf {
 public:
  explicit ZeroBuf(uint64_t size) : m_left(size), m_block(1 << 16, '\0') {}

 protected:
  // Refills by handing out the same zero block again, so memory use stays at 64 KiB whatever the
  // size. For 2^29 + 1 bytes that makes 8192 full blocks and a last one of a single byte.
  int_type underflow() override {
    if (m_left == 0) return traits_type::eof();
    // The minimum is taken in 64 bits, so the cast never cuts off a large remainder.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(m_left, m_block.size()));
    m_left -= n;
    setg(&m_block[0], &m_block[0], &m_block[0] + n);
    return traits_type::to_int_type(m_block[0]);
  }

 private:
  uint64_t m_left;
  std::string m_block;
};

TEST(FetchDigest, StreamsOf512MiBAndMoreKeepTheirLength) {
  // (2^29 + 1) * 8 is 2^32 + 8 bits. A counter of 32 bits would keep just the 8 and pad the data
  // as if it were one byte long.
  ZeroBuf zeros((uint64_t(1) << 29) + 1);  // the bit count passes 32 bits
  std::istream in(&zeros);
  EXPECT_EQ(HttpDownloader::md5Stream(in), "ea3b62c6b93cb3625a1fd76777985f5a");
}

}  // namespace
}  // namespace fetchtest
