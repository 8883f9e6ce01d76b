/*
 * Checks how URLs are split, turned into request bytes and refused. A URL goes through ParseUrl
 * into a ParsedUrl, which BuildHttpRequest turns into the exact text to send, so the request test
 * parses first and stops if that fails.
 */
#include "wiretalk/transport/HttpSocket.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ParseUrl, Cases) {
  struct Case {
    std::string url;
    bool ok;
    const char* scheme;
    const char* host;
    const char* path;
    uint16_t port;
  };
  // The rows sit on the limits: a host of 255 characters passes and 256 fails, and a slash plus
  // 1023 characters makes a path of 1024, which is refused. A missing port gives 80, even for
  // https.
  const Case cases[] = {
      {"http://Web.Example-1.com:8080/Some/Page?Q=a&b=C", true, "HTTP", "WEB.EXAMPLE-1.COM", "/Some/Page?Q=a&b=C",
       8080},
      {"https://secure.example.com/", true, "HTTPS", "SECURE.EXAMPLE.COM", "/", 80},
      {"http://host.example", true, "HTTP", "HOST.EXAMPLE", "", 80},
      {"http://h:99999/", false, "", "", "", 0},
      {"http://h:/", false, "", "", "", 0},
      {"http://" + std::string(256, 'a') + "/", false, "", "", "", 0},
      {"http://" + std::string(255, 'a') + "/", true, "HTTP", nullptr, "/", 80},
      {"http://h/" + std::string(1023, 'p'), false, "", "", "", 0},
      {std::string(20, 'x') + "://h/", false, "", "", "", 0},
  };
  for (const Case& c : cases) {
    ac::ParsedUrl u;
    const bool ok = ac::ParseUrl(c.url.c_str(), u);
    ASSERT_EQ(ok, c.ok) << c.url;
    if (!ok) continue;
    EXPECT_EQ(u.scheme, c.scheme) << c.url;
    // Null skips the comparison for the 255-character host.
    if (c.host) {
      EXPECT_EQ(u.host, c.host) << c.url;
    }
    EXPECT_EQ(u.path, c.path) << c.url;
    EXPECT_EQ(u.port, c.port) << c.url;
  }
}

TEST(HttpRequest, GetAndPostBytes) {
  ac::ParsedUrl u;
  ASSERT_TRUE(ac::ParseUrl("http://web.example:81/a?B=c", u));
  EXPECT_EQ(ac::BuildHttpRequest(u, nullptr, nullptr, 0), "GET /a?B=c HTTP/1.1\r\nHost: WEB.EXAMPLE\r\n\r\n\r\n");
  ac::ParsedUrl bare;
  ASSERT_TRUE(ac::ParseUrl("http://web.example", bare));
  // An empty path goes out as a slash; 16 is the length of this line with its CRLF.
  EXPECT_EQ(ac::BuildHttpRequest(bare, nullptr, nullptr, 0).substr(0, 16), "GET / HTTP/1.1\r\n");
  const uint8_t body[] = {'a', '=', '1', '&', 'b'};
  // Content-Length counts the five body bytes, not the two CRLFs after them.
  EXPECT_EQ(ac::BuildHttpRequest(u, "Content-Type: application/x-www-form-urlencoded\r\n", body, 5),
            "POST /a?B=c HTTP/1.1\r\nContent-Length: 5\r\nHost: WEB.EXAMPLE\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n\r\na=1&b\r\n\r\n");
}

TEST(HttpSocket, RefusesOtherSchemesAndBadUrls) {
  ac::CHttpSocket http(nullptr);
  EXPECT_FALSE(http.Request("https://127.0.0.1/", nullptr, 0));
  EXPECT_FALSE(http.Request("ftp://127.0.0.1/", nullptr, 0));
  EXPECT_FALSE(http.Request(nullptr, nullptr, 0));
  EXPECT_FALSE(http.busy());
}

}  // namespace
