/*
 * Checks GenericHTTPClient in two ways: its URL, content-type and form-text helpers against
 * literal values, and its requests against a scripted HTTP peer on the loopback address. An
 * exchange test scripts a reply for a path, sends a request to the peer's port, then compares what
 * the client kept of the response with the reply, and what the peer recorded with the expected
 * request. The fixture swaps in short process-wide time-outs before a test and restores the saved
 * ones after it.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "common/GenericHTTPClient.h"
#include "http/ScriptedHttpPeer.h"
#include "oskit/Internet.h"

namespace {

// A URL and the parts it must split into. The object keeps its leading slash and its query.
struct UrlCase {
  const char* url;
  const char* scheme;
  const char* host;
  int port;
  const char* object;
};

// A URL without a path gives an empty object rather than "/". A scheme the client does not know,
// such as ftp, still splits and gets port 80, and the colon in "h:81" starts a port, not a scheme.
const UrlCase kUrls[] = {
    {"http://h:8080/a/b?x=1", "http", "h", 8080, "/a/b?x=1"},
    {"h/a", "http", "h", 80, "/a"},
    {"http://h", "http", "h", 80, ""},
    {"https://h/x", "https", "h", 443, "/x"},
    {"HTTPS://h/x", "HTTPS", "h", 80, "/x"},  // only "https" itself means 443
    {"h:81", "http", "h", 81, ""},
    {"ftp://h/f", "ftp", "h", 80, "/f"},
};

TEST(GenericHTTPClientUrl, SplitsIntoSchemeHostPortObject) {
  for (const UrlCase& c : kUrls) {
    std::string scheme, host, object;
    // No row expects -1, so a parseUrl that left the port untouched would fail the comparison.
    int port = -1;
    GenericHTTPClient::parseUrl(c.url, scheme, host, port, object);
    EXPECT_EQ(scheme, c.scheme) << c.url;
    EXPECT_EQ(host, c.host) << c.url;
    EXPECT_EQ(port, c.port) << c.url;
    EXPECT_EQ(object, c.object) << c.url;
  }
}

TEST(GenericHTTPClientContentType, ExtensionLookUp) {
  EXPECT_EQ(GenericHTTPClient::getContentType("/tmp/icon.png"), "image/png");
  EXPECT_EQ(GenericHTTPClient::getContentType("/tmp/ICON.PNG"), "image/png");
  EXPECT_EQ(GenericHTTPClient::getContentType("/tmp/a.jpg"), "image/jpeg");
  EXPECT_EQ(GenericHTTPClient::getContentType("/tmp/noext"), "application/octet-stream");
  // A name without a dot has no extension, even if the whole name spells a known one.
  EXPECT_EQ(GenericHTTPClient::getContentType("png"), "application/octet-stream");
  EXPECT_EQ(GenericHTTPClient::getContentType("/tmp/a.unknownext"), "application/octet-stream");
  EXPECT_EQ(GenericHTTPClient::getContentType("/tmp/a."), "application/octet-stream");
}

TEST(GenericHTTPClientForm, FormTextCutsToTheBuffer) {
  GenericHTTPClient c;
  c.addParam("a", "1");
  c.addIntParam("b", -2);
  char buf[64];
  // The count leaves out the terminator: "a=1&b=-2" is 8 characters.
  EXPECT_EQ(c.getFormText(buf, sizeof buf), 8u);
  EXPECT_STREQ(buf, "a=1&b=-2");
  // Four bytes hold three characters and the terminator. The result is the length written, 3, not
  // the 8 that the full text needs.
  EXPECT_EQ(c.getFormText(buf, 4), 3u);
  EXPECT_STREQ(buf, "a=1");
  c.clearParams();
  EXPECT_EQ(c.getFormText(buf, sizeof buf), 0u);
  EXPECT_STREQ(buf, "");
  // Names and values keep to their record fields.
  c.addParam(std::string(300, 'n'), std::string(2000, 'v'));
  // The buffer is larger than the expected 1279 bytes, so the cut seen below comes from the
  // parameter record and not from the buffer.
  std::vector<char> big(4096);
  // 255 bytes of the name, one "=", and 1023 bytes of the value.
  EXPECT_EQ(c.getFormText(big.data(), big.size()), 255u + 1 + 1023u);
}

class GenericHTTPClientTest : public ::testing::Test {
 protected:
  // The old time-outs are saved before the assertion, because TearDown runs even if SetUp fails
  // and would otherwise put back unset values.
  void SetUp() override {
    m_saved = Os::internetTimeouts();
    Os::setInternetTimeouts({2000, 1});
    ASSERT_TRUE(m_peer.running());
  }
  void TearDown() override { Os::setInternetTimeouts(m_saved); }

  // Leaves out the scheme, which the callers put in front. The port is known only at run time, so
  // it is asked of the peer.
  std::string address(const std::string& path) { return "127.0.0.1:" + std::to_string(m_peer.port()) + path; }

  peer::ScriptedHttpPeer m_peer;
  Os::InternetTimeouts m_saved;
};

TEST_F(GenericHTTPClientTest, FormPostSendsTheFormText) {
  m_peer.script("/svc", peer::HttpReply{200, "", {}, "<string>0</string>"});
  GenericHTTPClient c;
  c.addParam("a", "1");
  c.addParam("b", "2");
  // The query stays in the URL while the parameters travel in the body; the target and body checks
  // below keep the two apart.
  ASSERT_TRUE(c.request("http://" + address("/svc?op=x"), GenericHTTPClient::kMethodPost, "agent"));
  EXPECT_STREQ(c.getResponseBody(), "<string>0</string>");
  EXPECT_EQ(c.getResponseHeaders().compare(0, 12, "HTTP/1.1 200"), 0);
  // The parameters outlive the request, so the form text can be built again and compared with the
  // body the peer received.
  char form[64];
  c.getFormText(form, sizeof form);

  const auto seen = m_peer.requests("/svc");
  // This must be an ASSERT: seen[0] is read next and would be out of range if nothing had arrived.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].version, "HTTP/1.0");
  EXPECT_EQ(seen[0].target, "/svc?op=x");
  EXPECT_EQ(seen[0].header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(seen[0].header("Accept"), "*/*");
  EXPECT_EQ(seen[0].header("User-Agent"), "agent");
  EXPECT_EQ(seen[0].body, "a=1&b=2");
  EXPECT_EQ(seen[0].body, form);
}

TEST_F(GenericHTTPClientTest, MultipartPostSendsPartsAndFileBytes) {
  const std::string folder = ::testing::TempDir();
  const std::string file = folder + "/vela_multipart_icon.png";
  // The explicit length 13 is needed because the data has a NUL in the middle; without it the
  // string would end after 8 bytes. The NUL also shows that the client does not treat file bytes
  // as C text.
  const std::string bytes("\x89PNG\r\n\x1a\n\0\x01\x02zz", 13);
  {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  m_peer.script("/upload", peer::HttpReply{200, "", {}, "ok"});
  GenericHTTPClient c;
  c.addParam("room", "7");
  c.addParam("icon", file, true);
  ASSERT_TRUE(c.request("http://" + address("/upload"), GenericHTTPClient::kMethodMultipart, "agent"));
  std::remove(file.c_str());

  // The boundary itself starts with two dashes, and a delimiter line adds two more, hence four
  // here and two in the Content-Type header. The filename is the full path given to addParam.
  const std::string expected =
      "----MULTI-PARTS-FORM-DATA-BOUNDARY\r\n"
      "Content-Disposition: form-data; name=\"room\"\r\n"
      "\r\n"
      "7\r\n"
      "----MULTI-PARTS-FORM-DATA-BOUNDARY\r\n"
      "Content-Disposition: form-data; name=\"icon\"; filename=\"" +
      file +
      "\"\r\n"
      "Content-Type: image/png\r\n"
      "\r\n" +
      bytes +
      "\r\n"
      "----MULTI-PARTS-FORM-DATA-BOUNDARY--\r";
  const auto seen = m_peer.requests("/upload");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].version, "HTTP/1.0");
  EXPECT_EQ(seen[0].header("Content-Type"), "multipart/form-data; boundary=--MULTI-PARTS-FORM-DATA-BOUNDARY");
  EXPECT_EQ(seen[0].header("Content-Length"), std::to_string(expected.size()));
  EXPECT_EQ(seen[0].body, expected);

  // A file parameter that cannot be read sends nothing.
  c.clearParams();
  c.addParam("icon", folder + "/vela_no_such_icon", true);
  EXPECT_FALSE(c.request("http://" + address("/upload"), GenericHTTPClient::kMethodMultipart, "agent"));
  // The count is still 1 from the first request, so the failed one never reached the peer.
  EXPECT_EQ(m_peer.requests("/upload").size(), 1u);
}

TEST_F(GenericHTTPClientTest, MultipartFileWithoutKnownTypeIsOctetStream) {
  const std::string file = ::testing::TempDir() + "/vela_multipart_blob";
  { std::ofstream(file, std::ios::binary) << "xyz"; }
  GenericHTTPClient c;
  c.addParam("f", file, true);
  // Builds the body directly with the short boundary "B" and sends nothing. The file is removed
  // before the body is read, so the body must already hold its bytes.
  const long n = c.buildMultipartBody("B");
  std::remove(file.c_str());
  const std::string expected = "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"" + file +
                               "\"\r\nContent-Type: application/octet-stream\r\n\r\nxyz\r\n--B--\r";
  EXPECT_EQ(c.getMultipartBody(), expected);
  EXPECT_EQ(n, static_cast<long>(expected.size()));
}

TEST_F(GenericHTTPClientTest, GetSendsAcceptAndReturnsTheBody) {
  m_peer.script("/res", peer::HttpReply{200, "", {}, "<ReInfo/>"});
  GenericHTTPClient c;
  // For a GET the parameters must show up neither in the target nor in the body.
  c.addParam("ignored", "for GET");
  ASSERT_TRUE(c.request("http://" + address("/res?version=3"), GenericHTTPClient::kMethodGet, "launcher"));
  EXPECT_STREQ(c.getResponseBody(), "<ReInfo/>");
  EXPECT_EQ(c.getResponseLength(), 9u);
  const auto seen = m_peer.requests("/res");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].version, "HTTP/1.0");
  EXPECT_EQ(seen[0].header("Accept"), "*/*");
  EXPECT_EQ(seen[0].target, "/res?version=3");
  EXPECT_TRUE(seen[0].body.empty());
}

TEST_F(GenericHTTPClientTest, FailedExchanges) {
  GenericHTTPClient c;
  // An empty body.
  m_peer.script("/empty", peer::HttpReply{200, "", {}, ""});
  // Status 200 is not enough: a reply without a body counts as a failed request.
  EXPECT_FALSE(c.request("http://" + address("/empty"), 1, "a"));

  // A refused connection.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port lets the system pick a free one at bind, and getsockname reads it back. Once
  // the socket is closed nobody listens there, so a connection is refused.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  EXPECT_FALSE(c.request("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/x", 1, "a"));

  // A peer that goes silent past the low-speed time-out.
  peer::HttpReply silent;
  silent.body = "never";
  silent.stallAfter = 0;
  m_peer.script("/silent", silent);
  EXPECT_FALSE(c.request("http://" + address("/silent"), 2, "a"));

  // No host.
  EXPECT_FALSE(c.request("http://:80/x", 1, "a"));
}

struct BodySizeCase {
  size_t size;
  bool whole;
};

TEST_F(GenericHTTPClientTest, BodyLimitKeepsTheTerminator) {
  // 1048575 bytes and the terminator fill exactly 1 MiB. One byte more, or a few thousand more,
  // makes the request fail instead of returning a shortened body.
  const BodySizeCase cases[] = {{1048575, true}, {1048576, false}, {1048577 + 4096, false}};
  for (const BodySizeCase& bc : cases) {
    std::string body(bc.size, 'x');
    body[0] = 'a';
    body[bc.size - 1] = 'z';
    peer::HttpReply r;
    r.body = body;
    r.chunk = 65536;
    m_peer.script("/big", r);
    GenericHTTPClient c;
    EXPECT_EQ(c.request("http://" + address("/big"), 1, "a"), bc.whole) << bc.size;
    if (bc.whole) {
      EXPECT_EQ(c.getResponseLength(), bc.size);
      // strlen agrees with the size only if the terminator sits right after the last body byte.
      EXPECT_EQ(std::strlen(c.getResponseBody()), bc.size);
      EXPECT_EQ(c.getResponseBody()[bc.size - 1], 'z');
    }
  }
}

}  // namespace
