/*
 * Tests an INI reader and writer that follows the Windows private profile functions, first for its
 * results and then for what reaches the disk. The simpler tests write a small file, read it
 * through CProfile or change it, and compare the exact bytes. The later ones kill writers midway,
 * run two at once, go through symbolic links and block the temporary file. They rely on a write
 * being prepared in a temporary file whose name comes from the target and the writer's pid.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "oskit/AtomicFile.h"
#include "oskit/Profile.h"
#include "support/TempDir.h"

namespace {

// Binary mode keeps the line ends as they are on disk, so tests can tell CRLF from LF. A file that
// cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class ProfileTest : public ::testing::Test {
 protected:
  // The pid and the test's name keep runs at the same time from sharing a file.
  std::string path = "/tmp/oskit_profile_" + std::to_string(getpid()) + "_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // the test reads it.
  void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  void TearDown() override { std::remove(path.c_str()); }
};

// The second section differs from the first only in case, and its Port=9 must not hide the 8000 of
// the first. The last section's name ends in byte 0x41, which is also ASCII 'A', to catch case
// folding that works byte by byte.
const char kIni[] =
    "; client settings\r\n"
    "[Net]\r\n"
    "Server = 10.0.0.1  \r\n"
    "Port=8000\r\n"
    "  ; Port=1\r\n"
    "Name=\"  quoted  \"\r\n"
    "Long=abcdefghij\r\n"
    "Empty=\r\n"
    "Neg=-12\r\n"
    "Mixed=34abc\r\n"
    "Word=abc\r\n"
    "Tail=a ; not a comment\r\n"
    "\r\n"
    "[net]\r\n"
    "Port=9\r\n"
    "[房间]\r\n"
    "名字=歌手\r\n"
    "[\x81\x41]\r\n"
    "k=upper trail byte\r\n";

struct ReadCase {
  const char* section;
  const char* key;
  const char* def;
  // The size told to getString, which may be smaller than the real buffer. The length below leaves
  // out the terminating NUL, so size 5 gives at most length 4.
  uint32_t size;
  const char* text;
  uint32_t length;
};

TEST_F(ProfileTest, ReadsAsThePrivateProfileFunctions) {
  write(kIni);
  const ReadCase cases[] = {
      {"Net", "Server", "x", 64, "10.0.0.1", 8},
      {"NET", "port", "x", 64, "8000", 4},                // names without regard to case
      {"Net", "Missing", "fallback", 64, "fallback", 8},  // missing key: the default
      {"Net", "Missing", "dflt   ", 64, "dflt", 4},       // trailing blanks of the default go
      {"Net", "Missing", nullptr, 64, "", 0},
      {"Nowhere", "Port", "d", 64, "d", 1},       // missing section: the default
      {"Net", "Name", "", 64, "  quoted  ", 10},  // quotes dropped, blanks inside kept
      {"Net", "Long", "", 5, "abcd", 4},          // cut to size - 1 and terminated
      {"Net", "Long", "", 11, "abcdefghij", 10},
      {"Net", "Long", "", 1, "", 0},
      {"Net", "Missing", "toolong", 4, "too", 3},  // the default is cut too
      {"Net", "Empty", "d", 64, "", 0},            // present but empty: not the default
      {"Net", "Tail", "", 64, "a ; not a comment", 17},
      {"房间", "名字", "", 64, "歌手", 4},
      {"\x81\x61", "k", "none", 64, "none", 4},  // GBK trail bytes are not case-folded
      {"\x81\x41", "K", "none", 64, "upper trail byte", 16},
  };
  Os::CProfile ini(path);
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " / " + c.key + " size " + std::to_string(c.size));
    char buf[64];
    // The filler makes a missing terminator visible, since the text would then run on into '#'
    // characters.
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(ini.getString(c.section, c.key, c.def, buf, c.size), c.length);
    EXPECT_STREQ(buf, c.text);
    // The overload that returns a string takes no size, so rows that test cutting do not apply to
    // it.
    if (c.size == 64) {
      EXPECT_EQ(ini.getString(c.section, c.key, c.def), c.text);
    }
  }
}

TEST_F(ProfileTest, ReadsIntegersAsGetPrivateProfileInt) {
  write(kIni);
  const struct {
    const char* key;
    int def;
    int value;
  } cases[] = {
      {"Port", 1, 8000}, {"Neg", 1, -12},   {"Mixed", 1, 34},  {"Word", 5, 0},
      {"Empty", 5, 5},   {"Missing", 7, 7}, {"Server", 0, 10},
  };
  Os::CProfile ini(path);
  for (const auto& c : cases) EXPECT_EQ(ini.getInt("net", c.key, c.def), c.value) << c.key;
  EXPECT_EQ(ini.getInt("Nowhere", "Port", -3), -3);
}

TEST_F(ProfileTest, MissingFileGivesDefaults) {
  Os::CProfile ini("/nonexistent/dir/x.ini");
  char buf[8];
  EXPECT_EQ(ini.getString("a", "b", "def", buf, sizeof buf), 3u);
  EXPECT_STREQ(buf, "def");
  EXPECT_EQ(ini.getInt("a", "b", 42), 42);
  // Reading copes without the file, but the write has to fail because the folder is not there to
  // create it in.
  EXPECT_FALSE(ini.writeString("a", "b", "c"));
}

TEST_F(ProfileTest, ListsSectionsAndKeysWithDoubleNul) {
  write("[A]\nx=1\ny=2\n[B]\n");
  Os::CProfile ini(path);
  char buf[16];
  // A null section lists the section names and a null key lists a section's keys. Each name ends
  // in a NUL and one more closes the list; the result does not count that last one, so "A" and "B"
  // give 4.
  EXPECT_EQ(ini.getString(nullptr, nullptr, "", buf, sizeof buf), 4u);
  EXPECT_EQ(std::string(buf, 5), std::string("A\0B\0\0", 5));
  EXPECT_EQ(ini.getString("a", nullptr, "", buf, sizeof buf), 4u);
  EXPECT_EQ(std::string(buf, 5), std::string("x\0y\0\0", 5));
  EXPECT_EQ(ini.getString("a", nullptr, "", buf, 4), 2u);  // cut: size - 2, two NULs
  EXPECT_EQ(std::string(buf, 4), std::string("x\0\0\0", 4));
}

TEST_F(ProfileTest, WriteCreatesFileSectionAndKey) {
  Os::CProfile ini(path);
  ASSERT_TRUE(ini.writeString("Login", "User", "歌手"));
  ASSERT_TRUE(ini.writeString("Login", "Remember", "1"));
  ASSERT_TRUE(ini.writeString("Video", "Width", "1024"));
  // A file made from nothing gets CRLF line ends, and a new section goes to the end.
  EXPECT_EQ(slurp(path), "[Login]\r\nUser=歌手\r\nRemember=1\r\n[Video]\r\nWidth=1024\r\n");
  EXPECT_EQ(ini.getString("login", "user", ""), "歌手");
  EXPECT_EQ(ini.getInt("VIDEO", "width", 0), 1024);
}

TEST_F(ProfileTest, WriteKeepsTheRestOfTheFile) {
  write("; top\n[A]\nx = 1\n; note\ny=2\n\n[B]\nz=3\n");
  Os::CProfile ini(path);
  ASSERT_TRUE(ini.writeString("a", "X", "10"));        // existing key, found without regard to case
  ASSERT_TRUE(ini.writeString("A", "new", "v"));       // after the section's last line
  ASSERT_TRUE(ini.writeString("B", "z", nullptr));     // null value deletes the key
  ASSERT_TRUE(ini.writeString("B", "gone", nullptr));  // deleting a missing key is fine
  // The file's own LF line ends are kept. The changed line loses the blanks around '=', and the
  // new key goes in before the blank line that ends the section.
  EXPECT_EQ(slurp(path), "; top\n[A]\nx=10\n; note\ny=2\nnew=v\n\n[B]\n");
  ASSERT_TRUE(ini.writeString("A", nullptr, nullptr));  // null key deletes the section
  // The blank line goes with the deleted section, while the comment above the first header belongs
  // to no section and stays.
  EXPECT_EQ(slurp(path), "; top\n[B]\n");
}

TEST_F(ProfileTest, WritesThatWouldCorruptTheFileAreRefused) {
  write("[A]\nx=1\n");
  Os::CProfile ini(path);
  // A line break in the value would start new lines, here a whole section. An '=' in a key or a
  // ']' in a section name would be read back as a different name.
  EXPECT_FALSE(ini.writeString("A", "x", "1\n[B]\nevil=1"));
  EXPECT_FALSE(ini.writeString("A", "k=v", "1"));
  EXPECT_FALSE(ini.writeString("A]", "k", "1"));
  EXPECT_FALSE(ini.writeString(nullptr, "k", "1"));
  EXPECT_EQ(slurp(path), "[A]\nx=1\n");
}

// ---------------------------------------------------------------- writes under faults

// A folder of its own for each test, removed with everything in it.
class ProfileDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.ok());
    dir = tmp.path();
  }
  // The order of a directory listing is unspecified, so tests compare the whole list only when
  // they expect one name or none.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    return out;
  }
  size_t tempFiles() const {
    size_t n = 0;
    for (const std::string& name : names()) n += name.find(".tmp") != std::string::npos;
    return n;
  }
  testsupport::TempDir tmp{"oskit_profile_dir"};
  std::string dir;
};

// A pid that no process has any more.
pid_t deadPid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  // Until it is reaped, an exited child still holds its pid and would look like an existing
  // process.
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST_F(ProfileDirTest, KilledWritersLeaveTheOldOrTheNewFile) {
  const std::string path = dir + "/settings.ini";
  // Large values, so that a kill often lands inside a write.
  const std::string a(300 * 1024, 'a'), b(200 * 1024, 'b');
  const std::string head = "[Keep]\r\nx=1\r\n[S]\r\nBig=";
  // The complete contents the file may have after a kill: the starting text or either of the two
  // large values. Anything else is a torn or mixed write.
  const std::string texts[] = {head + "start\r\ny=2\r\n", head + a + "\r\ny=2\r\n", head + b + "\r\ny=2\r\n"};
  std::ofstream(path, std::ios::binary) << texts[0];
  // Kill points spread over a few writes, however long one takes on this machine.
  const auto start = std::chrono::steady_clock::now();
  {
    // Times one large write on a neighbouring file, leaving the tested file at its starting text.
    Os::CProfile probe(path + ".probe");
    probe.writeString("S", "Big", a.c_str());
    std::remove((path + ".probe").c_str());
  }
  const auto once = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  // The fixed seed repeats the same random sequence on every run, though the delays still scale
  // with the measured write time.
  std::mt19937 random(20261215);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    // The child sends one byte through this pipe when it is about to write, so the delay before
    // the kill does not include the time taken by fork().
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Os::CProfile ini(path);
      const char go = 1;
      // _exit() leaves without running exit handlers or flushing stdio buffers that the child
      // copied from the test process.
      if (write(ready[1], &go, 1) != 1) _exit(3);
      // Far more writes than fit in the delay, so the kill should find the child still working.
      // Alternating the two values changes the file each time.
      for (int i = 0; i < 100000; ++i) ini.writeString("S", "Big", (i % 2 ? b : a).c_str());
      _exit(0);
    }
    // With the parent's copy of the write end closed, read() returns 0 if the child dies early
    // instead of waiting forever.
    close(ready[1]);
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    close(ready[0]);
    // Waits between zero and three write times; if one write took 2000 microseconds, the kill
    // comes 0 to 6000 after the signal byte.
    usleep(std::uniform_int_distribution<unsigned>(0, static_cast<unsigned>(3 * once.count()))(random));
    kill(child, SIGKILL);
    int status = 0;
    // The file is read only once the child is gone, so nothing can still change it.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string now = slurp(path);
    EXPECT_TRUE(now == texts[0] || now == texts[1] || now == texts[2]) << now.size() << " bytes";
    Os::CProfile ini(path);
    EXPECT_EQ(ini.getString("Keep", "x", ""), "1");
    EXPECT_EQ(ini.getString("S", "y", ""), "2");
  }
  // The next write clears what the killed writers left behind.
  Os::CProfile ini(path);
  ASSERT_TRUE(ini.writeString("S", "Big", "end"));
  EXPECT_EQ(tempFiles(), 0u);
  EXPECT_EQ(slurp(path), head + "end\r\ny=2\r\n");
}

// A write has to read the file, change one key and put the whole text back. If two processes
// overlapped in those steps, the later one would restore a copy without the other's new key.
TEST_F(ProfileDirTest, TwoProcessesWritingOneFileKeepEveryKey) {
  const std::string path = dir + "/shared.ini";
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      Os::CProfile ini(path);
      bool ok = true;
      for (int i = 0; i < 200; ++i)
        ok &= ini.writeString(c ? "Second" : "First", ("k" + std::to_string(i)).c_str(), std::to_string(i).c_str());
      // The exit status is the only way the child reports a failed write, as its gtest state is
      // not shared with the parent.
      _exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Os::CProfile ini(path);
  int kept = 0;
  // The default of -1 equals no expected value, so a lost key adds nothing to the count.
  for (const char* section : {"First", "Second"})
    for (int i = 0; i < 200; ++i) kept += ini.getInt(section, ("k" + std::to_string(i)).c_str(), -1) == i;
  EXPECT_EQ(kept, 400);
  EXPECT_EQ(tempFiles(), 0u);
}

TEST_F(ProfileDirTest, WriteKeepsModeAndWritesThroughLinks) {
  const std::string real = dir + "/real.ini";
  std::ofstream(real, std::ios::binary) << "[A]\nx=1\n";
  // A replacement file would otherwise get its mode from the umask, which could open private
  // settings to other users.
  ASSERT_EQ(chmod(real.c_str(), 0600), 0);
  ASSERT_EQ(symlink("real.ini", (dir + "/link.ini").c_str()), 0);                    // relative
  ASSERT_EQ(symlink((dir + "/link.ini").c_str(), (dir + "/chain.ini").c_str()), 0);  // a link to a link
  ASSERT_EQ(symlink("later.ini", (dir + "/dangling.ini").c_str()), 0);

  Os::CProfile chain(dir + "/chain.ini");
  ASSERT_TRUE(chain.writeString("A", "y", "2"));
  struct stat st;
  // lstat() looks at the link itself; stat() would follow it and miss a link that had been
  // replaced by a regular file.
  ASSERT_EQ(lstat((dir + "/chain.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(lstat((dir + "/link.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(lstat(real.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(slurp(real), "[A]\nx=1\ny=2\n");

  Os::CProfile dangling(dir + "/dangling.ini");
  ASSERT_TRUE(dangling.writeString("B", "z", "3"));
  ASSERT_EQ(lstat((dir + "/dangling.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // The link's missing target is created beside it and, being new, gets CRLF line ends, unlike the
  // existing file above.
  EXPECT_EQ(slurp(dir + "/later.ini"), "[B]\r\nz=3\r\n");
  EXPECT_EQ(Os::writeTarget(dir + "/chain.ini"), dir + "/real.ini");
}

TEST_F(ProfileDirTest, StaleTemporaryFilesOfDeadWritersAreRemoved) {
  const std::string path = dir + "/app.ini";
  const std::string dead = Os::tempFileFor(path, deadPid());
  // The parent's pid serves as a writer that still exists.
  const std::string alive = Os::tempFileFor(path, getppid());
  const std::string other = dir + "/other.ini.tmp1";
  for (const std::string& f : {dead, alive, other}) std::ofstream(f) << "partial";
  Os::CProfile ini(path);
  ASSERT_TRUE(ini.writeString("A", "x", "1"));
  EXPECT_FALSE(std::filesystem::exists(dead));
  EXPECT_TRUE(std::filesystem::exists(alive));  // its writer may still be at work
  EXPECT_TRUE(std::filesystem::exists(other));  // another file's
}

TEST_F(ProfileDirTest, FailedOrEmptyWritesLeaveNothingBehind) {
  const std::string path = dir + "/none.ini";
  Os::CProfile ini(path);
  // Deleting what is not there counts as success, but it must not create an empty file.
  ASSERT_TRUE(ini.writeString("A", "x", nullptr));  // deleting from a missing file changes nothing
  ASSERT_TRUE(ini.writeString("A", nullptr, nullptr));
  EXPECT_TRUE(names().empty());
  Os::CProfile missingFolder(dir + "/no/such/folder.ini");
  EXPECT_FALSE(missingFolder.writeString("A", "x", "1"));
  EXPECT_TRUE(names().empty());
  // The temporary file's name is taken by a folder: the write fails and keeps the file.
  const std::string kept = dir + "/kept.ini";
  std::ofstream(kept, std::ios::binary) << "[A]\nx=1\n";
  // A writer's temporary name holds its pid, so a folder under this process's name blocks exactly
  // the write below.
  ASSERT_TRUE(std::filesystem::create_directory(Os::tempFileFor(kept, getpid())));
  Os::CProfile blocked(kept);
  EXPECT_FALSE(blocked.writeString("A", "x", "2"));
  EXPECT_EQ(slurp(kept), "[A]\nx=1\n");
  // The blocking folder is the test's own and has to go before the listing can show whether the
  // write left anything.
  std::filesystem::remove(Os::tempFileFor(kept, getpid()));
  EXPECT_EQ(names(), std::vector<std::string>{"kept.ini"});
}

}  // namespace
