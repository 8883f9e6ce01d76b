/*
 * These tests cover the way from a version server's XML answer to a list of tVersionInfo records.
 * The first group passes text straight to CVersionQuery::parse and checks the records, the URL
 * escaping and the change of character set. The second group sends query to a scripted HTTP server
 * on the same machine and checks the result code, the request and the log. Both groups keep a
 * valid but empty list apart from an answer that is no list, because query reports the first as
 * nothing newer and the second as a failure.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BootTestSupport.h"
#include "basekit/testing/DeepXml.h"
#include "http/ScriptedHttpPeer.h"
#include "vela_boot/VersionQuery.h"

namespace {

struct Expected {
  int32_t id;
  const char* verNum;
  int32_t ver;
  // The name of the package's own element, such as GoodZIP, not an attribute.
  const char* kind;
  const char* pkgName;
  const char* md5;
  const char* upTime;
  const char* url;
};

struct ParseCase {
  const char* what;
  std::string text;
  // Whether the text is a complete document with the element root at its top. It can be true with
  // no records, as for an empty root.
  bool isList;
  std::vector<Expected> records;
};

// Returns void because ASSERT_EQ leaves the function with a plain return. That ends only this
// helper, not the calling test, and it keeps the loop from indexing past a shorter list.
void expectRecords(const std::vector<tVersionInfo>& got, const std::vector<Expected>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    const tVersionInfo& g = got[i];
    const Expected& w = want[i];
    EXPECT_EQ(g.VerID, w.id) << what << " #" << i;
    EXPECT_EQ(g.VerNum, w.verNum) << what << " #" << i;
    EXPECT_EQ(g.Ver, w.ver) << what << " #" << i;
    EXPECT_EQ(g.kind, w.kind) << what << " #" << i;
    EXPECT_EQ(g.PkgName, w.pkgName) << what << " #" << i;
    EXPECT_EQ(g.SevMD5, w.md5) << what << " #" << i;
    EXPECT_EQ(g.UpTime, w.upTime) << what << " #" << i;
    EXPECT_EQ(g.Url, w.url) << what << " #" << i;
  }
}

// "歌曲包.zip" in UTF-8 as the server sends it, and in GBK as the launcher keeps it.
const std::string kUtf8Name = "\xE6\xAD\x8C\xE6\x9B\xB2\xE5\x8C\x85.zip";
const std::string kGbkName = "歌曲包.zip";

// Within one version element a package inherits the attributes it lacks from the package before
// it: GiftZIP has only a PkgName and so takes Ver 2, SevMD5 m1 and the Url of a.zip. A package
// with no Url of its own or inherited gives no record, and the next version element starts empty
// again. In the escaping case the XML parser first turns the entity into a plain ampersand, which
// then becomes %26. Numbers stop at the first character that does not fit, so " 12abc" is 12.
TEST(VersionList, ParseTable) {
  const ParseCase cases[] = {
      {"two version elements in document order",
       "<root><version VerID=\"5\" VerNum=\"1.0.0.5\"><GoodZIP Ver=\"3\" PkgName=\"g.zip\" SevMD5=\"abc\" "
       "UpTime=\"2020-01-01\" Url=\"http://h/g.zip\"/></version>"
       "<version VerID=\"6\" VerNum=\"1.0.0.6\"><ClintZIP Ver=\"1\" PkgName=\"c.zip\" Url=\"http://h/c.zip\"/>"
       "</version></root>",
       true,
       {{5, "1.0.0.5", 3, "GoodZIP", "g.zip", "abc", "2020-01-01", "http://h/g.zip"},
        {6, "1.0.0.6", 1, "ClintZIP", "c.zip", "", "", "http://h/c.zip"}}},
      {"a package without Url takes the one before it; a package before any Url is left out",
       "<root><version VerID=\"7\"><Lead PkgName=\"none.zip\"/><GoodZIP Ver=\"2\" PkgName=\"a.zip\" "
       "SevMD5=\"m1\" Url=\"http://h/a.zip\"/><GiftZIP PkgName=\"b.zip\"/></version></root>",
       true,
       {{7, "", 2, "GoodZIP", "a.zip", "m1", "", "http://h/a.zip"},
        {7, "", 2, "GiftZIP", "b.zip", "m1", "", "http://h/a.zip"}}},
      {"nothing carries over into the next version element",
       "<root><version VerID=\"1\" VerNum=\"1.1\"><A Ver=\"4\" PkgName=\"a\" Url=\"http://h/a\"/></version>"
       "<version><B PkgName=\"b\"/></version></root>",
       true,
       {{1, "1.1", 4, "A", "a", "", "", "http://h/a"}}},
      {"question mark and ampersand escaped, colon and slash kept",
       "<root><version VerID=\"2\"><A Url=\"http://h:81/get?f=a b&amp;x=1\"/></version></root>",
       true,
       {{2, "", 0, "A", "", "", "", "http://h:81/get%3Ff=a%20b%26x=1"}}},
      {"PkgName from UTF-8 to GBK",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><version VerID=\"3\"><A PkgName=\"" + kUtf8Name +
           "\" Url=\"http://h/s\"/></version></root>",
       true,
       {{3, "", 0, "A", kGbkName.c_str(), "", "", "http://h/s"}}},
      {"PkgName from UTF-8 to GBK without a declaration",
       "<root><version VerID=\"3\"><A PkgName=\"" + kUtf8Name + "\" Url=\"http://h/s\"/></version></root>",
       true,
       {{3, "", 0, "A", kGbkName.c_str(), "", "", "http://h/s"}}},
      {"numbers in the C form",
       "<root><version VerID=\" 12abc\"><A Ver=\"-3\" Url=\"u\"/></version></root>",
       true,
       {{12, "", -3, "A", "", "", "", "u"}}},
      {"empty root", "<root/>", true, {}},
      {"other children of root", "<root><item VerID=\"1\"><A Url=\"u\"/></item></root>", true, {}},
      {"another root", "<html><body>Error</body></html>", false, {}},
      {"not XML", "Service unavailable", false, {}},
      {"cut short", "<root><version VerID=\"1\"><A Url=\"u\"/>", false, {}},
      {"ends inside a UTF-8 sequence", "<root><version VerID=\"1\"><A Url=\"\xE6\xAD", false, {}},
  };
  for (const ParseCase& c : cases) {
    std::vector<tVersionInfo> list;
    // Starts as the opposite of the expected value, so the check passes only if parse really sets
    // it.
    bool isList = !c.isList;
    // The result tells whether the list holds any record after the call; the list is new here, so
    // that equals whether this text gave one.
    const bool any = CVersionQuery::parse(c.text, list, &isList);
    EXPECT_EQ(isList, c.isList) << c.what;
    EXPECT_EQ(any, !c.records.empty()) << c.what;
    expectRecords(list, c.records, c.what);
  }
}

TEST(VersionList, RecordsAreAppendedToTheList) {
  std::vector<tVersionInfo> list(1);
  list[0].Url = "first";
  // An empty root adds nothing, but the result is still true because the list already holds a
  // record. The flag for a valid list is optional and left out here.
  EXPECT_TRUE(CVersionQuery::parse("<root/>", list));
  EXPECT_TRUE(CVersionQuery::parse("<root><version><A Url=\"second\"/></version></root>", list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].Url, "second");
}

// urlEncode returns the encoded length without the terminator: "a?b" grows from 3 to 5 because one
// character becomes three. The hyphen is escaped too, so the second text goes from 8 to 10, while
// colon, slash, dot, underscore and equals sign stay. Bytes that are not valid UTF-8 make
// utf8ToLocal return an empty string.
TEST(VersionList, UrlEncodingIsTheMainProgramsOne) {
  char buf[16];
  EXPECT_EQ(urlEncode("a?b", 3, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "a%3Fb");
  EXPECT_EQ(urlEncode("A-z_.:/=", 8, buf, sizeof buf), 10);
  EXPECT_STREQ(buf, "A%2Dz_.:/=");
  EXPECT_EQ(utf8ToLocal(kUtf8Name), kGbkName);
  EXPECT_EQ(utf8ToLocal(""), "");
  EXPECT_EQ(utf8ToLocal("\xFF\xFE"), "");
}

const char* kList =
    "<root><version VerID=\"8\" VerNum=\"1.0.0.8\"><GoodZIP Ver=\"1\" PkgName=\"g.zip\" "
    "SevMD5=\"0123456789abcdef0123456789abcdef\" Url=\"http://127.0.0.1/g.zip\"/></version></root>";

struct QueryCase {
  const char* what;
  peer::HttpReply reply;
  int result;
  size_t records;
};

// A status of 200 is not enough for success. The HTML page and the empty answer both arrive with
// 200 and still give kFailed, because their text is no list; an empty root gives kNothingNewer.
TEST(VersionQuery, AnswersOverHttp) {
  auto reply = [](int status, std::string body) {
    peer::HttpReply r;
    r.status = status;
    r.body = std::move(body);
    return r;
  };
  peer::HttpReply cut = reply(200, kList);
  // The reply keeps status 200 and the full list as its body, so only the early end of the
  // connection can make this case fail.
  cut.closeAfter = 40;
  const QueryCase cases[] = {
      {"packages", reply(200, kList), CVersionQuery::kPackages, 1},
      {"nothing newer", reply(200, "<root/>"), CVersionQuery::kNothingNewer, 0},
      {"an HTML error page", reply(200, "<html><body>Server Error</body></html>"), CVersionQuery::kFailed, 0},
      {"not found", reply(404, "<html>Not Found</html>"), CVersionQuery::kFailed, 0},
      {"an answer cut short", cut, CVersionQuery::kFailed, 0},
      {"an empty answer", reply(200, ""), CVersionQuery::kFailed, 0},
  };
  for (const QueryCase& c : cases) {
    boottest::Tree tree;
    // A new server for each case keeps the request count below to this case alone.
    peer::ScriptedHttpPeer server;
    ASSERT_TRUE(server.running());
    // Scripted under the path alone; the query string shows up only in the recorded target.
    server.script("/res/ReInfo.aspx", c.reply);
    std::vector<tVersionInfo> list;
    EXPECT_EQ(CVersionQuery::instance().query(server.url("/res/ReInfo.aspx?version=7"), list), c.result) << c.what;
    EXPECT_EQ(list.size(), c.records) << c.what;
    const auto requests = server.requests("/res/ReInfo.aspx");
    // Exactly one request, also for the failing cases, so a failure is not tried again. It must
    // stop the test when there is none, since requests[0] is read next.
    ASSERT_EQ(requests.size(), 1u) << c.what;
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/res/ReInfo.aspx?version=7");
    EXPECT_EQ(requests[0].header("User-Agent"), "Vivra(0.9/;p)");
    // Compares two truth values: the log must have lines when the query failed and none when it
    // succeeded.
    EXPECT_EQ(c.result == CVersionQuery::kFailed, !boottest::logLines().empty()) << c.what;
  }
}

TEST(VersionQuery, AListNestedTooDeepIsRefused) {
  const std::string deep = testxml::deepXml();
  std::vector<tVersionInfo> list;
  // Starts as true so that parse has to clear it.
  bool isList = true;
  EXPECT_FALSE(CVersionQuery::parse(deep, list, &isList));
  EXPECT_FALSE(isList);

  boottest::Tree tree;
  peer::ScriptedHttpPeer server;
  ASSERT_TRUE(server.running());
  peer::HttpReply reply;
  reply.status = 200;
  reply.body = deep;
  server.script("/res/ReInfo.aspx", reply);
  EXPECT_EQ(CVersionQuery::instance().query(server.url("/res/ReInfo.aspx?version=7"), list), CVersionQuery::kFailed);
  // The same list went through parse and query, so this shows that neither left part of the deep
  // document in it.
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(boottest::logLines().empty());
}

TEST(VersionQuery, APeerThatIsDownFails) {
  boottest::Tree tree;
  std::string url;
  {
    peer::ScriptedHttpPeer server;
    ASSERT_TRUE(server.running());
    // Taken while the server runs; after the scope ends the address is still well formed, but
    // nothing answers there.
    url = server.url("/res/ReInfo.aspx?version=0");
  }
  std::vector<tVersionInfo> list;
  EXPECT_EQ(CVersionQuery::instance().query(url, list), CVersionQuery::kFailed);
  EXPECT_TRUE(list.empty());
  // Each call must give the same object, not a new one.
  EXPECT_EQ(&CVersionQuery::instance(), &CVersionQuery::instance());
}

}  // namespace
