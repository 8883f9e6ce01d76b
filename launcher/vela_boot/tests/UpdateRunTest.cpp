/*
 * Runs the whole update against a scripted loopback HTTP peer: read version.dat, resolve the
 * hosts, ask for the version list, then download, check and install package after package.
 * UpdateFixture holds the client tree, the peer and a recording window, and it must outlive the
 * manager that points at that window. Most tests let Start() launch the state thread, wait on the
 * window and call Stop() before reading results. Others clear startThread and call tick()
 * themselves to hold the run in a chosen state. Results are read from the window, the peer's
 * requests and the disk, with a second manager reading version.dat back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../../common/tests/ZipFixture.h"
#include "BootTestSupport.h"
#include "RecordingWindow.h"
#include "basekit/CMD5.h"
#include "bundlezip/testing/PkgPeek.h"
#include "bundlezip/testing/ZipCraft.h"
#include "http/ScriptedHttpPeer.h"
#include "vela_boot/MainMgr.h"

namespace {

namespace fs = std::filesystem;

const std::string kVersion = "当前客户端版本为：";
const std::string kFailed = "下载失败！";

std::string md5Of(const std::string& bytes) {
  Co::CMD5 md5;
  md5.feed(bytes);
  return md5.hex();
}

// Builds the archive in a temporary folder and returns its bytes, read before the folder object
// goes out of scope. An empty result means the archive could not be written.
std::string zipBytes(const std::vector<ziptest::Entry>& entries) {
  testsupport::TempDir dir("vela_boot_zip");
  const std::string path = dir.file("p.zip");
  if (!ziptest::writeZip(path, entries)) return std::string();
  return testsupport::readFile(path);
}

// version.dat of client 1.0.0.3 after package 3, zip versions 1, 2, 3.
std::string versionFileBytes() {
  std::string bytes(40, '\0');
  // The first field packs the version text in 16-bit parts, the leftmost number lowest: 1 in bits
  // 0-15 and 3 in bits 48-63 read as 1.0.0.3. The others are the last package id and the Good,
  // Gift and Clint zip versions.
  const uint64_t fields[5] = {1ull | 3ull << 48, 3, 1, 2, 3};
  // Writes each field lowest byte first whatever the machine's own order, so the first field
  // becomes 01 00 00 00 00 00 03 00.
  for (int f = 0; f < 5; ++f)
    for (int i = 0; i < 8; ++i) bytes[static_cast<size_t>(f * 8 + i)] = static_cast<char>(fields[f] >> (8 * i) & 0xFF);
  return bytes;
}

struct Pkg {
  const char* kind;
  int ver;
  std::vector<ziptest::Entry> entries;
  // Body chooses what the peer sends for the package, and Digest what the list claims about it.
  // The two are independent, so a corrupt archive can still carry a matching digest and get as far
  // as the installation.
  enum Body { kZip, kCorrupt, kNotFound, kCrafted } body = kZip;
  enum Digest { kRight, kEmpty, kMalformed, kWrong, kUpper } digest = kRight;
  std::string crafted = {};  // the archive's bytes for kCrafted
};

struct Version {
  int id;
  const char* verNum;
  std::vector<Pkg> pkgs;
};

// A client tree, its settings pointing at the loopback peer, and a manager on a
// recording window.
struct UpdateFixture {
  // The order of the members matters: window is built from tree.config, so tree has to come first.
  boottest::Tree tree;
  peer::ScriptedHttpPeer server;
  boottest::RecordingWindow window{tree.config};
  std::vector<std::string> packagePaths;

  std::string configText(const std::string& urlFormat) const {
    return "<Config><Launcher><Check DNS=\"localhost\" IP=\"10.9.9.9\" URL=\"" + urlFormat +
           "\"/><Update IP=\"127.0.0.1\"/><Register URL=\"http://127.0.0.1/reg\"/></Launcher></Config>";
  }
  // The port is filled in here because the peer chooses it at run time. %s and %lld are left for
  // the manager to fill.
  std::string defaultFormat() const {
    return "http://%s:" + std::to_string(server.port()) + "/res/ReInfo.aspx?version=%lld";
  }

  // The version list of these versions, each package scripted under /pkg/.
  std::string serve(const std::vector<Version>& versions) {
    // Package names are numbered across all versions, p1.zip, p2.zip and so on, and packagePaths
    // gets them in the same order. Tests rely on that order to find the requests for a given
    // package.
    std::string list = "<root>";
    int n = 0;
    for (const Version& v : versions) {
      list += "<version VerID=\"" + std::to_string(v.id) + "\" VerNum=\"" + v.verNum + "\">";
      for (const Pkg& p : v.pkgs) {
        const std::string name = "p" + std::to_string(++n) + ".zip";
        const std::string bytes = p.body == Pkg::kCorrupt   ? std::string("PK\x03\x04 not really a zip archive")
                                  : p.body == Pkg::kCrafted ? p.crafted
                                                            : zipBytes(p.entries);
        // The digest starts as that of the real archive bytes and is then spoiled as asked. The
        // malformed one keeps its 32 characters but ends in "g", so only a check of the digits
        // finds it. The wrong one is well formed, so the mismatch can only be found after the
        // download.
        std::string digest = md5Of(bytes);
        if (p.digest == Pkg::kEmpty) digest.clear();
        if (p.digest == Pkg::kMalformed) digest = digest.substr(0, 31) + "g";
        if (p.digest == Pkg::kWrong) digest = md5Of(bytes + "x");
        if (p.digest == Pkg::kUpper)
          for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        peer::HttpReply reply;
        if (p.body == Pkg::kNotFound) {
          reply.status = 404;
          reply.body = "<html>Not Found</html>";
        } else {
          // The digest above belongs to these bytes; for kNotFound it does not describe the HTML
          // page that is sent.
          reply.body = bytes;
        }
        server.script("/pkg/" + name, reply);
        packagePaths.push_back("/pkg/" + name);
        list += std::string("<") + p.kind + " Ver=\"" + std::to_string(p.ver) + "\" PkgName=\"" + name +
                "\" SevMD5=\"" + digest + "\" UpTime=\"2026-01-01\" Url=\"" + server.url("/pkg/" + name) + "\"/>";
      }
      list += "</version>";
    }
    return list + "</root>";
  }
  // Replies are scripted by path without the query, so this one answers whatever id the manager
  // asks with.
  void scriptList(const std::string& body, int status = 200) {
    peer::HttpReply reply;
    reply.status = status;
    reply.body = body;
    server.script("/res/ReInfo.aspx", reply);
  }
  std::string versionFile() const { return testsupport::readFile(tree.program + "version.dat"); }
};

// Options shared by the runs here. Tests that drive the states by hand also set startThread to
// false.
CMainMgr::Options quick() {
  CMainMgr::Options o;
  o.stepMs = 10;
  o.candidates = {"http://127.0.0.1/"};
  return o;
}

struct RunCase {
  const char* what;
  std::vector<Version> versions;
  // An answer given here replaces the list text, and the row then leaves versions empty.
  const char* list;  // a scripted answer in place of the versions' list; null: theirs
  bool peerDown;
  bool ends;  // the run reaches its end (a download that keeps failing does not)
  // line0 is only the version number; the loop puts kVersion in front of it. A null line3 is not
  // compared, as that text varies while a download is being retried.
  const char* line0;
  const char* line1;
  const char* line3;
  bool enter;
  bool recorded;  // version.dat holds the last package; otherwise it is unchanged
  const char* clientVersion;
  // The values expected in version.dat after the run. The starting file gives 3, 1, 2, 3, so a
  // package that was not recorded leaves exactly these.
  int64_t lastId, goodZip, giftZip, clintZip;
  std::vector<std::pair<const char*, const char*>> files;  // under the root; null content: absent
};

using E = ziptest::Entry;

// Archives no well-behaved writer makes: 50 entries over one member of 4 MiB, and a
// member that inflates past the size its entry declares.
std::string sharedArchive() {
  std::vector<zipcraft::Entry> entries;
  // Each entry, m100 to m149, points at record 0. The archive itself stays small, but unpacking it
  // in full would write 50 times 4 MiB, that is 200 MiB.
  for (int i = 0; i < 50; ++i) entries.push_back({"m" + std::to_string(100 + i), 0});
  return zipcraft::archive({zipcraft::deflated("m100", std::string(4 << 20, '\0'))}, entries);
}
std::string overlongArchive() {
  zipcraft::Record big = zipcraft::deflated("big.txt", std::string(4000, 'b'), 1000);
  const std::string declared(1000, 'b');  // the check sum is that of the declared bytes
  // With the check sum of the first 1000 bytes, a reader that stopped at the declared size would
  // find nothing wrong. The entry has to be refused because its data goes on to 4000 bytes.
  big.crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(declared.data()), 1000));
  return zipcraft::archive({zipcraft::deflated("a.txt", "a"), big}, {{"a.txt", 0}, {"big.txt", 1}});
}

TEST(UpdateRun, RunTable) {
  // The rows fall into three groups. Some finish and allow entry. Others end in refusal because
  // the list or the package can never become good, such as an empty digest or a broken archive.
  // The 404 and the wrong digest are tried again and again, so they have ends = false. Where a
  // package is refused after an earlier one was installed, the earlier one stays recorded: last id
  // 4 and Good zip 5.
  const RunCase cases[] = {
      {"two packages in two version elements",
       {{5, "1.0.0.5", {{"GoodZIP", 4, {E{"OgreRes/a/b.png", "png"}, E{"readme.txt", "first"}}}}},
        {6, "1.0.0.6", {{"ClintZIP", 9, {E{"readme.txt", "second"}, E{"bin/release/data.ini", "ini"}}}}}},
       nullptr,
       false,
       true,
       "1.0.0.6",
       "更新完成！",
       "",
       true,
       true,
       "1.0.0.6",
       6,
       4,
       2,
       9,
       {{"readme.txt", "second"},
        {"bin/release/data.ini", "ini"},
        {"bin/release/Update", nullptr},
        {"Update", nullptr}}},
      {"a digest in capitals",
       {{4, "1.0.0.4", {{"GiftZIP", 7, {E{"g.txt", "g"}}, Pkg::kZip, Pkg::kUpper}}}},
       nullptr,
       false,
       true,
       "1.0.0.4",
       "更新完成！",
       "",
       true,
       true,
       "1.0.0.4",
       4,
       1,
       7,
       3,
       {{"g.txt", "g"}}},
      {"a list without packages",
       {},
       "<root/>",
       false,
       true,
       "1.0.0.3",
       "当前为最新版本！",
       "",
       true,
       false,
       "1.0.0.3",
       3,
       1,
       2,
       3,
       {}},
      {"an HTML answer",
       {},
       "<html><body>Server Error</body></html>",
       false,
       true,
       "1.0.0.3",
       "请求服务器版本失败！",
       "",
       false,
       false,
       "1.0.0.3",
       3,
       1,
       2,
       3,
       {}},
      {"the peer is down",
       {},
       nullptr,
       true,
       true,
       "1.0.0.3",
       "请求服务器版本失败！",
       "",
       false,
       false,
       "1.0.0.3",
       3,
       1,
       2,
       3,
       {}},
      {"a package answered 404",
       {{4, "1.0.0.4", {{"GoodZIP", 5, {E{"a.txt", "a"}}, Pkg::kNotFound}}}},
       nullptr,
       false,
       false,
       "1.0.0.3",
       kFailed.c_str(),
       nullptr,
       false,
       false,
       "1.0.0.3",
       3,
       1,
       2,
       3,
       {{"a.txt", nullptr}}},
      {"an empty SevMD5",
       {{4, "1.0.0.4", {{"GoodZIP", 5, {E{"a.txt", "a"}}, Pkg::kZip, Pkg::kEmpty}}}},
       nullptr,
       false,
       true,
       "1.0.0.3",
       kFailed.c_str(),
       "",
       false,
       false,
       "1.0.0.3",
       3,
       1,
       2,
       3,
       {{"a.txt", nullptr}, {"bin/release/Update", nullptr}}},
      {"a malformed SevMD5",
       {{4, "1.0.0.4", {{"GoodZIP", 5, {E{"a.txt", "a"}}, Pkg::kZip, Pkg::kMalformed}}}},
       nullptr,
       false,
       true,
       "1.0.0.3",
       kFailed.c_str(),
       "",
       false,
       false,
       "1.0.0.3",
       3,
       1,
       2,
       3,
       {{"a.txt", nullptr}}},
      {"bytes that do not match SevMD5",
       {{4, "1.0.0.4", {{"GoodZIP", 5, {E{"a.txt", "a"}}, Pkg::kZip, Pkg::kWrong}}}},
       nullptr,
       false,
       false,
       "1.0.0.3",
       kFailed.c_str(),
       nullptr,
       false,
       false,
       "1.0.0.3",
       3,
       1,
       2,
       3,
       {{"a.txt", nullptr}}},
      {"a corrupt archive",
       {{4, "1.0.0.4", {{"GoodZIP", 5, {}, Pkg::kCorrupt}}}},
       nullptr,
       false,
       true,
       "1.0.0.3",
       kFailed.c_str(),
       "",
       false,
       false,
       "1.0.0.3",
       3,
       1,
       2,
       3,
       {{"bin/release/Update", nullptr}}},
      {"a file that cannot be moved in",
       {{4, "1.0.0.4", {{"GoodZIP", 5, {E{"a.txt", "a"}, E{"b.txt", "b"}}}}}},
       nullptr,
       false,
       true,
       "1.0.0.3",
       kFailed.c_str(),
       "",
       false,
       false,
       "1.0.0.3",
       3,
       1,
       2,
       3,
       {{"b.txt/x", "x"}, {"bin/release/Update", nullptr}}},
      {"the second of two packages refused",
       {{4, "1.0.0.4", {{"GoodZIP", 5, {E{"a.txt", "a"}}}}},
        {5, "1.0.0.5", {{"GoodZIP", 6, {}, Pkg::kZip, Pkg::kEmpty}}}},
       nullptr,
       false,
       true,
       "1.0.0.4",
       kFailed.c_str(),
       "",
       false,
       true,
       "1.0.0.4",
       4,
       5,
       2,
       3,
       {{"a.txt", "a"}}},
      {"a package whose entries share one member's data",
       {{4, "1.0.0.4", {{"GoodZIP", 5, {}, Pkg::kCrafted, Pkg::kRight, sharedArchive()}}}},
       nullptr,
       false,
       true,
       "1.0.0.3",
       kFailed.c_str(),
       "",
       false,
       false,
       "1.0.0.3",
       3,
       1,
       2,
       3,
       {{"m100", nullptr}, {"m101", nullptr}, {"bin/release/Update", nullptr}}},
      {"a package with a member that inflates past its declared size",
       {{4, "1.0.0.4", {{"GoodZIP", 5, {}, Pkg::kCrafted, Pkg::kRight, overlongArchive()}}}},
       nullptr,
       false,
       true,
       "1.0.0.3",
       kFailed.c_str(),
       "",
       false,
       false,
       "1.0.0.3",
       3,
       1,
       2,
       3,
       {{"a.txt", nullptr}, {"big.txt", nullptr}, {"bin/release/Update", nullptr}}},
  };
  // Each row gets its own tree, peer and window, so no recorded line or request carries over.
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateFixture run;
    ASSERT_TRUE(run.server.running());
    run.tree.writeConfig(run.configText(run.defaultFormat()));
    // Written before the manager starts, since the run takes its version and last package id from
    // this file.
    run.tree.dir.write("bin/release/version.dat", versionFileBytes());
    // In the way of b.txt: a folder, and one of its ".bak" name.
    run.tree.dir.write("b.txt/x", "x");
    // The folder b.txt stops a file from being moved to that name, and b.txt.bak stops it from
    // being moved aside first. Both hold a file, so neither is an empty folder that could simply
    // be replaced.
    run.tree.dir.write("b.txt.bak/y", "y");
    run.scriptList(c.list ? c.list : run.serve(c.versions));
    if (c.peerDown) {
      int port = 0;
      {
        // The peer lives only inside this block. Its port is kept and used after it has gone, so a
        // connection there finds nobody listening.
        peer::ScriptedHttpPeer gone;
        port = gone.port();
      }
      run.tree.writeConfig(run.configText("http://%s:" + std::to_string(port) + "/res/ReInfo.aspx?version=%lld"));
    }
    CMainMgr mgr(&run.window, run.tree.program, quick());
    mgr.Start();
    // A run that ends makes two enable calls, one at the start and one at the end. A download that
    // keeps failing never makes the second, so the test waits for the failure text and stops the
    // run itself.
    if (c.ends) {
      ASSERT_TRUE(run.window.waitEnables(2));
    } else {
      ASSERT_TRUE(run.window.waitLine(1, kFailed));
    }
    // Stop comes before the checks so that the state thread no longer changes the window or the
    // files.
    mgr.Stop();
    EXPECT_EQ(run.window.line(0), kVersion + c.line0);
    EXPECT_EQ(run.window.line(1), c.line1);
    if (c.line3) {
      EXPECT_EQ(run.window.line(3), c.line3);
    }
    const auto enables = run.window.enables();
    ASSERT_FALSE(enables.empty());
    EXPECT_EQ(enables.front(), std::make_pair(3, false));
    // For rows that do not end, the last call is still the first one, with false, which agrees
    // with their enter value.
    EXPECT_EQ(enables.back(), std::make_pair(3, c.enter));
    if (c.ends) {
      const auto bar0 = run.window.bars(0), bar1 = run.window.bars(1);
      ASSERT_FALSE(bar0.empty());
      EXPECT_EQ(bar0.back(), 0.0f);
      EXPECT_EQ(bar1.back(), 0.0f);
    }
    if (!c.recorded) {
      // The whole file is compared, so a failed run may not rewrite even one field.
      EXPECT_EQ(run.versionFile(), versionFileBytes());
    }
    // A new manager reads the file, so these values come from disk and not from the memory of the
    // one that ran.
    CMainMgr check("", run.tree.program);
    ASSERT_TRUE(check.readVersionFile());
    EXPECT_EQ(check.clientVersionText(), c.clientVersion);
    EXPECT_EQ(check.lastPackageId(), c.lastId);
    EXPECT_EQ(check.goodZipVersion(), c.goodZip);
    EXPECT_EQ(check.giftZipVersion(), c.giftZip);
    EXPECT_EQ(check.clintZipVersion(), c.clintZip);
    for (const auto& f : c.files) {
      const std::string path = run.tree.root + f.first;
      if (f.second) {
        EXPECT_EQ(testsupport::readFile(path), f.second) << f.first;
      } else {
        EXPECT_FALSE(fs::exists(path)) << f.first;
      }
    }
    const auto lists = run.server.requests("/res/ReInfo.aspx");
    if (!c.peerDown) {
      ASSERT_EQ(lists.size(), 1u);
      // The query carries the last package id from version.dat, here 3, and the list is asked for
      // once even when the answer is unusable.
      EXPECT_EQ(lists[0].target, "/res/ReInfo.aspx?version=3");
    }
    // Refused packages are never fetched.
    size_t n = 0;
    // Walks versions and packages just as serve() did, so n matches packagePaths. It has to
    // advance for packages that are not refused too, or later paths would be off.
    for (const Version& v : c.versions)
      for (const Pkg& p : v.pkgs) {
        const bool refused = p.digest == Pkg::kEmpty || p.digest == Pkg::kMalformed;
        if (refused) {
          EXPECT_TRUE(run.server.requests(run.packagePaths[n]).empty()) << run.packagePaths[n];
        }
        ++n;
      }
    if (c.line1 == kFailed) {
      // A failure must also leave something in the log, not only on the window.
      EXPECT_FALSE(boottest::logLines().empty());
    }
  }
}

TEST(UpdateRun, PackagesGoIntoThePackageFilesInOrder) {
  UpdateFixture run;
  run.tree.writeConfig(run.configText(run.defaultFormat()));
  // Both packages carry OgreRes/a/b.png. The member must read "new" at the end, which holds only
  // if package 2 goes in after package 1.
  run.scriptList(run.serve({{1, "1.0.0.1", {{"GoodZIP", 1, {E{"OgreRes/a/b.png", "old"}, E{"UIRes/w.layout", "w"}}}}},
                            {2, "1.0.0.2", {{"GoodZIP", 2, {E{"OgreRes/a/b.png", "new"}}}}}}));
  CMainMgr mgr(&run.window, run.tree.program, quick());
  mgr.Start();
  ASSERT_TRUE(run.window.waitEnables(2));
  mgr.Stop();
  EXPECT_EQ(pkgpeek::memberText(run.tree.root + "OgreRes.pkg", "OgreRes/a/b.png"), "new");
  EXPECT_EQ(pkgpeek::memberText(run.tree.root + "UIRes.pkg", "UIRes/w.layout"), "w");
  EXPECT_EQ(run.window.lines(2),
            (std::vector<std::string>{"p1.zip", "文件全部更新完成！", "p2.zip", "文件全部更新完成！"}));
  // The second package was asked for only after the first was installed.
  const auto requests = run.server.requests();
  // A lower bound, because the test does not fix how many requests one download takes. Only the
  // first and the last are pinned.
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests[0].path, "/res/ReInfo.aspx");
  EXPECT_EQ(requests.back().path, "/pkg/p2.zip");
}

// The overall bar is shared out by package and not by version element: three packages in two
// elements give steps of 33, the whole part of 100 / 3, and so end at 99.
TEST(UpdateRun, ThreePackagesShareTheOverallBar) {
  UpdateFixture run;
  run.tree.writeConfig(run.configText(run.defaultFormat()));
  run.scriptList(run.serve({{1, "1.0.0.1", {{"GoodZIP", 1, {E{"a.txt", "a"}}}, {"GiftZIP", 1, {E{"b.txt", "b"}}}}},
                            {2, "1.0.0.2", {{"ClintZIP", 1, {E{"c.txt", "c"}}}}}}));
  CMainMgr mgr(&run.window, run.tree.program, quick());
  mgr.Start();
  ASSERT_TRUE(run.window.waitEnables(2));
  mgr.Stop();
  const std::vector<float> bar0 = run.window.bars(0);
  const std::vector<float> bar1 = run.window.bars(1);
  ASSERT_GE(bar0.size(), 6u);
  // Starts at 0 from reading the version, ends with 0 from the end of the run.
  EXPECT_EQ(bar0.front(), 0.0f);
  EXPECT_EQ(bar0.back(), 0.0f);
  EXPECT_EQ(bar1.back(), 0.0f);
  std::vector<float> seen;
  float last = 0;
  // Leaves out the first and the last value. The closing 0 would otherwise break the check that
  // the bar never goes back.
  for (size_t i = 1; i + 1 < bar0.size(); ++i) {
    const float v = bar0[i];
    EXPECT_EQ(v, static_cast<float>(static_cast<int>(v))) << "whole numbers";
    EXPECT_GE(v, last) << "never back";
    EXPECT_LE(v, 99.0f);
    last = v;
    // Comparing floats with == is exact here, since small whole numbers have exact float values.
    if (v == 33.0f || v == 66.0f || v == 99.0f) seen.push_back(v);
  }
  EXPECT_NE(std::find(seen.begin(), seen.end(), 33.0f), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), 66.0f), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), 99.0f), seen.end());
  for (size_t i = 0; i + 1 < bar1.size(); ++i) EXPECT_LE(bar1[i], 100.0f);
  // The second bar follows a single package, so unlike the overall bar it does reach 100.
  EXPECT_NE(std::find(bar1.begin(), bar1.end(), 100.0f), bar1.end());
  EXPECT_EQ(testsupport::readFile(run.tree.root + "c.txt"), "c");
}

TEST(UpdateRun, WithoutAVersionFileTheClientIsTheFirstVersion) {
  UpdateFixture run;
  run.tree.writeConfig(run.configText(run.defaultFormat()));
  run.scriptList("<root/>");
  run.tree.dir.write("bin/release/Introducer.ini", "[Introducer]\nName=n1\nSubName=s1\nMacAddr=00-11\n");
  CMainMgr mgr(&run.window, run.tree.program, quick());
  mgr.Start();
  ASSERT_TRUE(run.window.waitEnables(2));
  mgr.Stop();
  EXPECT_TRUE(fs::exists(run.tree.program + "version.dat"));
  EXPECT_EQ(run.window.lines(0).front(), kVersion + "1.0.0.0");
  EXPECT_EQ(run.window.lines(1).front(), "检测当前更新...");
  EXPECT_EQ(run.window.lines(3).front(), "0%");
  // The three values of the ini file reach the window in the order Name, SubName, MacAddr.
  EXPECT_EQ(run.window.introducer(), (std::vector<std::string>{"n1", "s1", "00-11"}));
  const auto lists = run.server.requests("/res/ReInfo.aspx");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].target, "/res/ReInfo.aspx?version=0");
}

TEST(UpdateRun, TheCheckUrlSettingIsFilledWithTheHostThenTheId) {
  UpdateFixture run;
  // The id sits in the path here and not in the query, so the scripted reply is found only if the
  // setting itself was filled in.
  run.tree.writeConfig(run.configText("http://%s:" + std::to_string(run.server.port()) + "/list/%lld/get"));
  run.tree.dir.write("bin/release/version.dat", versionFileBytes());
  peer::HttpReply reply;
  reply.body = "<root/>";
  run.server.script("/list/3/get", reply);
  CMainMgr mgr(&run.window, run.tree.program, quick());
  mgr.Start();
  ASSERT_TRUE(run.window.waitEnables(2));
  mgr.Stop();
  const auto requests = run.server.requests("/list/3/get");
  ASSERT_EQ(requests.size(), 1u);
  // The request names the host as configured, not the address it was resolved to.
  EXPECT_EQ(requests[0].header("Host"), "localhost:" + std::to_string(run.server.port()));
  EXPECT_EQ(run.window.line(1), "当前为最新版本！");
  // The check name resolved: its address replaces the stored one.
  const std::string saved = testsupport::readFile(run.tree.config);
  EXPECT_NE(saved.find("IP=\"127.0.0.1\""), std::string::npos) << saved;
  EXPECT_EQ(saved.find("10.9.9.9"), std::string::npos) << saved;
}

TEST(UpdateRun, UrlFormatsAreFilledWithoutAFormatter) {
  const struct {
    const char* format;
    const char* url;
  } cases[] = {
      {"http://%s/res/ReInfo.aspx?version=%lld", "http://h.example/res/ReInfo.aspx?version=42"},
      {"http://x/%lld/%s", "http://x/42/h.example"},
      {"http://fixed/list", "http://fixed/list"},
      {"http://%s/%s?v=%lld&w=%lld", "http://h.example/%s?v=42&w=%lld"},
      {"http://%n%d%x/%s", "http://%n%d%x/h.example"},
      {"%lld", "42"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CMainMgr::fillUrlFormat(c.format, "h.example", 42), c.url) << c.format;
  EXPECT_EQ(CMainMgr::fillUrlFormat("v=%lld", "h", -1), "v=-1");
  // This is 2^53 + 1, which a double cannot hold; passing through one would print ...992.
  EXPECT_EQ(CMainMgr::fillUrlFormat("v=%lld", "h", 9007199254740993LL), "v=9007199254740993");
  // The built-in format with the built-in host.
  boottest::Tree tree;
  CMainMgr mgr("", tree.program);
  // Neither a settings file nor version.dat exists here, so host and format are the built-in ones
  // and the id is 0.
  EXPECT_EQ(mgr.versionListUrl(), std::string("http://") + VELA_BOOT_TEST_CHECK_HOST + "/res/ReInfo.aspx?version=0");
}

TEST(UpdateRun, DigestsOfFiles) {
  testsupport::TempDir dir("vela_boot_md5");
  const std::string file = dir.write("f.bin", "The quick brown fox");
  const std::string digest = md5Of("The quick brown fox");
  std::string upper = digest;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // Only 32 hex digits in either case can match, so 31, 33 or a "z" at the end fail. The missing
  // file and the folder are given the digest of no bytes, to show that something unreadable is not
  // taken for an empty file.
  const struct {
    std::string path, digest;
    bool ok;
  } cases[] = {
      {file, digest, true},
      {file, upper, true},
      {file, md5Of("The quick brown fo"), false},
      {file, "", false},
      {file, digest.substr(1), false},
      {file, digest + "0", false},
      {file, digest.substr(0, 31) + "z", false},
      {dir.file("missing.bin"), md5Of(""), false},
      {dir.path(), md5Of(""), false},
  };
  for (const auto& c : cases) EXPECT_EQ(CMainMgr::fileMatchesDigest(c.path, c.digest), c.ok) << c.digest;
  const std::string empty = dir.write("empty.bin", "");
  // A file that does exist and is empty matches the digest of no bytes.
  EXPECT_TRUE(CMainMgr::fileMatchesDigest(empty, "d41d8cd98f00b204e9800998ecf8427e"));
}

TEST(UpdateRun, WithoutSettingsTheRunWaitsToResolve) {
  UpdateFixture run;
  CMainMgr::Options o = quick();
  o.startThread = false;
  CMainMgr mgr(&run.window, run.tree.program, o);
  mgr.Start();
  // Without settings the state does not move on, but tick() still returns true, so the run waits
  // and does not fail.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(mgr.tick());
  EXPECT_EQ(mgr.state(), CMainMgr::eResolveHosts);
  EXPECT_EQ(run.window.line(1), "检测当前更新...");
  EXPECT_TRUE(run.server.requests().empty());
  // The file appears: the next tick goes on.
  run.tree.writeConfig(run.configText(run.defaultFormat()));
  ASSERT_TRUE(mgr.tick());
  // The settings are read again on a later try, so no new manager is needed once the file is
  // there.
  EXPECT_EQ(mgr.state(), CMainMgr::eQueryVersions);
  mgr.Stop();
  EXPECT_EQ(mgr.state(), CMainMgr::eStopped);
}

TEST(UpdateRun, DotsWhileAFinishedDownloadWaits) {
  UpdateFixture run;
  run.tree.writeConfig(run.configText(run.defaultFormat()));
  run.scriptList(run.serve({{1, "1.0.0.1", {{"GoodZIP", 1, {E{"a.txt", "a"}}}}}}));
  // The dots are timed by this clock, which moves only when the test sets it. It is declared
  // before the manager because the lambda refers to it.
  std::atomic<uint32_t> now{5000};
  CMainMgr::Options o = quick();
  o.startThread = false;
  o.clock = [&now] { return now.load(); };
  CMainMgr mgr(&run.window, run.tree.program, o);
  mgr.Start();
  // The count of 100 turns a run that never gets there into a failed assertion and not a hang.
  for (int i = 0; i < 100 && mgr.state() != CMainMgr::eDownloadPackage; ++i) ASSERT_TRUE(mgr.tick());
  ASSERT_EQ(mgr.state(), CMainMgr::eDownloadPackage);
  // Only the status follows the download; the package is not polled, so it stays in wait.
  const size_t before = run.window.lines(3).size();
  // The clock stands at 5000 all through this wait, so only the first dot can appear. The download
  // itself takes real time, hence the sleeps, up to about 30 seconds.
  for (int i = 0; i < 3000 && run.window.line(3) != "."; ++i) {
    mgr.showTaskStatus();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(run.window.line(3), ".");
  // Each dot changes only more than 1000 ms after the one before.
  const struct {
    uint32_t now;
    const char* line3;
  } steps[] = {{6000, "."},   {6001, ".."}, {7001, ".."}, {7002, "..."},
               {8002, "..."}, {8003, ""},   {8500, ""},   {9004, "."}};
  for (const auto& step : steps) {
    now = step.now;
    mgr.showTaskStatus();
    EXPECT_EQ(run.window.line(3), step.line3) << step.now;
  }
  const std::vector<std::string> line3 = run.window.lines(3);
  // Five texts for eight steps: a call that changes nothing sends nothing to the window.
  EXPECT_EQ(std::vector<std::string>(line3.begin() + static_cast<long>(before), line3.end()),
            (std::vector<std::string>{".", "..", "...", "", "."}));
  mgr.Stop();
}

TEST(UpdateRun, StopDuringAnInstallationWaitsForIt) {
  UpdateFixture run;
  run.tree.writeConfig(run.configText(run.defaultFormat()));
  run.scriptList(run.serve(
      {{1, "1.0.0.1", {{"GoodZIP", 1, {E{"a.txt", "a"}}}}}, {2, "1.0.0.2", {{"GoodZIP", 2, {E{"b.txt", "b"}}}}}}));
  CMainMgr mgr(&run.window, run.tree.program, quick());
  std::thread stopper;
  std::atomic<bool> stopped{false};
  std::atomic<bool> stoppedDuringInstall{false};
  // Holds the installation at its very start until Stop has begun. Stop runs on a thread of its
  // own, because it waits for the installation that this callback is holding up and would never
  // return if called from here.
  run.window.onStatus = [&](int line, const std::string& text) {
    // The joinable() test lets only the first installation start a stopper; assigning to a thread
    // that is still joinable would end the program.
    if (line != 1 || text != "下载完成，正在安装..." || stopper.joinable()) return;
    stopper = std::thread([&] {
      mgr.Stop();
      stopped = true;
    });
    // The state thread goes on with the installation once Stop has begun.
    for (int i = 0; i < 5000 && mgr.state() != CMainMgr::eStopped; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // True only if the state already reads stopped while Stop() has not yet returned, which is the
    // proof that it waits.
    stoppedDuringInstall = mgr.state() == CMainMgr::eStopped && !stopped;
  };
  mgr.Start();
  ASSERT_TRUE(run.window.waitLine(1, "下载完成，正在安装..."));
  // Polls with a limit of about 30 seconds, so a Stop() that hangs fails the test.
  for (int i = 0; i < 6000 && !stopped; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(stopped);
  stopper.join();
  EXPECT_TRUE(stoppedDuringInstall);
  // The installation in hand ended; nothing after it ran.
  EXPECT_EQ(testsupport::readFile(run.tree.root + "a.txt"), "a");
  EXPECT_EQ(run.window.line(1), "更新完成！");
  EXPECT_TRUE(run.server.requests("/pkg/p2.zip").empty());
  EXPECT_EQ(mgr.state(), CMainMgr::eStopped);
  CMainMgr check("", run.tree.program);
  ASSERT_TRUE(check.readVersionFile());
  // Package 1 was recorded although the stop came in the middle of it, so the next run would go on
  // from there.
  EXPECT_EQ(check.lastPackageId(), 1);
}

}  // namespace

namespace {

// The digest has to hold again at installation, not only when the download ends. The states are
// driven by hand so that the file can be swapped in between.
TEST(UpdateRun, ADownloadChangedBeforeItsInstallationIsRefused) {
  UpdateFixture run;
  run.tree.writeConfig(run.configText(run.defaultFormat()));
  run.scriptList(run.serve({{1, "1.0.0.1", {{"GoodZIP", 1, {E{"a.txt", "a"}}}}}}));
  CMainMgr::Options o = quick();
  o.startThread = false;
  CMainMgr mgr(&run.window, run.tree.program, o);
  mgr.Start();
  for (int i = 0; i < 100 && mgr.state() != CMainMgr::eDownloadPackage; ++i) ASSERT_TRUE(mgr.tick());
  ASSERT_EQ(mgr.state(), CMainMgr::eDownloadPackage);
  // The first dot shows that the download is in place.
  for (int i = 0; i < 3000 && run.window.line(3) != "."; ++i) {
    // Only the status is polled. A tick() here could install the package before it is swapped.
    mgr.showTaskStatus();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(run.window.line(3), ".");
  const std::string file = run.tree.program + "Update/1.0.0.1/p1.zip";
  ASSERT_TRUE(fs::exists(file));
  // Another archive, well formed, takes its place.
  {
    // This archive is well formed, so the digest from the list is the only thing that can refuse
    // it. The block closes the stream, so all its bytes are on disk before the next tick.
    const std::string other = zipBytes({E{"a.txt", "changed"}, E{"evil.txt", "e"}});
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(other.data(), static_cast<std::streamsize>(other.size()));
  }
  mgr.tick();
  // One tick ends the run. A mismatch at this point is not downloaded again, and the whole Update
  // folder is removed.
  EXPECT_EQ(mgr.state(), CMainMgr::eFinished);
  EXPECT_EQ(run.window.line(1), kFailed);
  EXPECT_FALSE(fs::exists(run.tree.root + "a.txt"));
  EXPECT_FALSE(fs::exists(run.tree.root + "evil.txt"));
  EXPECT_FALSE(fs::exists(run.tree.program + "Update"));
  // The closing enable call, with false, comes from the tick after the one that reached eFinished.
  mgr.tick();
  const auto enables = run.window.enables();
  ASSERT_FALSE(enables.empty());
  EXPECT_EQ(enables.back(), std::make_pair(3, false));
  CMainMgr check("", run.tree.program);
  ASSERT_TRUE(check.readVersionFile());
  // version.dat exists from the start of the run but still holds id 0, so the refused package was
  // not recorded.
  EXPECT_EQ(check.lastPackageId(), 0);
  mgr.Stop();
}

}  // namespace
