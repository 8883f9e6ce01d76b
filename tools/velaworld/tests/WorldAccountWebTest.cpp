// The account pages and the password change over HTTP: a registration that makes an
// account the game login takes, the reset page, the play-time page, the password change on
// MD5 digests with each of its answers, the room-icon upload kept for the room's owner
// only, and the downloads of the default content, whole or resumed, never from outside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include "WorldFixture.h"
#include "basekit/CMD5.h"

namespace worldtest {
namespace {

using namespace worldwire;

// The digest as text, the form in which the password change takes both passwords; the shop login
// accepts it as well.
std::string md5(const std::string& text) {
  Co::CMD5 m;
  m.feed(text);
  return m.hex();
}

// Helpers for one-shot web requests: http() returns the raw answer, and bodyOf and answerOf cut it
// down to the part a test compares.
class WorldAccountWebTest : public WorldFixture {
 protected:
  // The whole answer of one request: status line, head and body.
  std::string http(const std::string& method, const std::string& target, const std::string& body = "",
                   const std::string& type = "application/x-www-form-urlencoded") {
    // Each request has a link of its own, and readAll gathers the answer until the world closes it
    // or the time-out passes. A failed connect or send gives "", which the tests' searches then
    // miss.
    WireClient link;
    if (!link.connect(world->webPort())) return "";
    const std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
                                "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    if (!link.sendRaw(Bytes(request.begin(), request.end()))) return "";
    return link.readAll();
  }
  static std::string bodyOf(const std::string& answer) {
    // The first blank line ends the head; later ones belong to the body and stay in it.
    const size_t at = answer.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : answer.substr(at + 4);
  }
  // The services' answer element's text.
  static std::string answerOf(const std::string& answer) {
    const std::string body = bodyOf(answer);
    // The search for '>' starts at the tag's name, so attributes are passed over: <string
    // a="b">0</string> gives "0". Without the element the result is "?", which matches none of the
    // numeric answers.
    const size_t open = body.find('>', body.find("<string"));
    const size_t close = body.find("</string>");
    return open == std::string::npos || close == std::string::npos ? "?" : body.substr(open + 1, close - open - 1);
  }
};

// One account is followed through refusals, registration, login and reset, so the steps depend on
// their order.
TEST_F(WorldAccountWebTest, ARegisteredAccountLogsInAndTheResetPageChangesItsPassword) {
  EXPECT_NE(http("GET", "/user/register?introducer=a&subintro=b&mac=c").find("<form"), std::string::npos);
  const struct {
    const char* name;
    const char* form;
    const char* says;
  } refused[] = {
      {"a bad account", "account=no%20spaces&nick=x&password=secret1&password2=secret1", "letters, digits"},
      {"a short password", "account=newbie&nick=x&password=abc&password2=abc", "6 to 32"},
      {"two passwords", "account=newbie&nick=x&password=secret1&password2=secret2", "differ"},
      {"a taken account", "account=singer1&nick=x&password=secret1&password2=secret1", "taken"},
  };
  // Each form breaks one rule, and the words looked for tell which one was noticed. Two of them
  // already name newbie; the registration below succeeds just because those refusals made no
  // account.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(http("POST", "/user/register", c.form).find(c.says), std::string::npos);
  }
  EXPECT_NE(
      http("POST", "/user/register", "account=newbie&nick=New&password=secret1&password2=secret1").find("is ready"),
      std::string::npos);
  // 0 means the login was taken.
  EXPECT_EQ(authenticate("newbie", "secret1"), 0);
  // Checked after the web forms and the game login have both carried this password.
  EXPECT_EQ(logCount("secret1"), 0) << "no password in the log";

  // The refused reset comes first. Had it changed the password all the same, the next reset, which
  // gives secret1 as the current one, would fail.
  EXPECT_NE(http("POST", "/user/reset", "account=newbie&password=wrong11&newpassword=better22").find("wrong"),
            std::string::npos);
  EXPECT_NE(http("POST", "/user/reset", "account=newbie&password=secret1&newpassword=better22").find("changed"),
            std::string::npos);
  // Both sides are checked: the old password has stopped working and the new one works.
  EXPECT_NE(authenticate("newbie", "secret1"), 0);
  EXPECT_EQ(authenticate("newbie", "better22"), 0);
  EXPECT_NE(http("GET", "/playtime").find("200 OK"), std::string::npos);
}

// The cases share one world and run in order. Those before "changed" must leave pw-one in force,
// or that case would not answer 0, and the last one needs the change to have happened.
TEST_F(WorldAccountWebTest, ThePasswordChangeAnswersEachCase) {
  const std::string old = md5("pw-one"), fresh = md5("fresh-one");
  const struct {
    const char* name;
    std::string form;
    const char* answer;
  } cases[] = {
      {"no such user", "UserId=nobody&OldPwd=" + old + "&NewPwd=" + fresh, "1"},
      {"a wrong old password", "UserId=singer1&OldPwd=" + md5("nope") + "&NewPwd=" + fresh, "2"},
      {"no digest", "UserId=singer1&OldPwd=pw-one&NewPwd=" + fresh, "3"},
      {"an empty new password", "UserId=singer1&OldPwd=" + old + "&NewPwd=" + md5(""), "4"},
      {"changed", "UserId=singer1&OldPwd=" + old + "&NewPwd=" + fresh, "0"},
      {"the old one no more", "UserId=1001&OldPwd=" + old + "&NewPwd=" + fresh, "2"},
  };
  // The last case names singer1 by the number 1001. Its answer is 2, not 1, so the number was
  // found as a user and just the old password was refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(answerOf(http("POST", "/user/password", c.form)), c.answer);
  }
  EXPECT_NE(authenticate("singer1", "pw-one"), 0);
  EXPECT_EQ(authenticate("singer1", "fresh-one"), 0) << "the game login takes the new password";
  // After a restart the login has to work from what the world stored, not from what it held in
  // memory.
  restartWorld();
  EXPECT_EQ(authenticate("singer1", "fresh-one"), 0);
}

// The same field takes the plain password or its MD5 digest. A digest of another account's
// password, an empty field and an unknown account get no token.
TEST_F(WorldAccountWebTest, TheShopLoginTakesThePasswordOrItsDigest) {
  struct Case {
    std::string form;
    bool token;
  };
  const Case cases[] = {
      {"id=singer1&pwd=pw-one", true},
      {"id=singer1&pwd=" + md5("pw-one"), true},
      {"id=singer1&pwd=" + md5("pw-two"), false},
      {"id=singer1&pwd=", false},
      {"id=nobody&pwd=" + md5("pw-one"), false},
  };
  for (const Case& c : cases) {
    const std::string answer = answerOf(http("POST", "/shop/login", c.form));
    // A token's text is not known beforehand, so the check is that the answer is neither the
    // refusal "-1" nor empty.
    EXPECT_EQ(answer != "-1" && !answer.empty(), c.token) << c.form << ": " << answer;
  }
}

TEST_F(WorldAccountWebTest, TheRoomIconIsKeptForTheRoomsOwnerOnly) {
  LobbySession one;
  lobbyLogin(one, "singer1", "pw-one");
  // singer1 creates the room and so is the owner whose token the upload needs.
  const uint32_t room = createRoom(one, "Icons", "");
  const std::string token = answerOf(http("POST", "/shop/login", "id=singer1&pwd=pw-one"));
  // This token comes from a login that succeeds, so its refusal below is about who owns the room,
  // not about a bad token.
  const std::string other = answerOf(http("POST", "/shop/login", "id=singer2&pwd=pw-two"));
  // Six bytes that begin a PNG and 100 of filler, 106 in all; it is no complete picture, yet the
  // upload takes it.
  const std::string icon = std::string("\x89PNG\r\n", 6) + std::string(100, 'p');
  // Builds the multipart body by hand: an empty Email field, then the file. Each delimiter is "--"
  // and the boundary, and the last has "--" after it as well. Room and token travel in the query,
  // not in the body.
  const auto upload = [&](const std::string& tokenText, const std::string& fileName, const std::string& bytes) {
    const std::string boundary = "----velatest";
    const std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"Email\"\r\n\r\n\r\n--" +
                             boundary + "\r\nContent-Disposition: form-data; name=\"filedata\"; filename=\"" +
                             fileName + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n--" +
                             boundary + "--\r\n";
    return bodyOf(http("POST", "/roomlogo.aspx?roomid=" + std::to_string(room) + "&token=" + tokenText, body,
                       "multipart/form-data; boundary=" + boundary));
  };
  // The answer is "1" for a refused upload and "0" for one that is kept.
  EXPECT_EQ(upload(other, "icon.png", icon), "1") << "another account's token";
  EXPECT_EQ(upload(token, "icon.exe", icon), "1") << "not a picture";
  // 250 * 1024 + 1 is 256001 bytes, one more than 250 KiB.
  EXPECT_EQ(upload(token, "icon.png", std::string(250 * 1024 + 1, 'x')), "1") << "over 250 KiB";
  // The climbing path in the name does no harm to the upload: the file lands under the room's id,
  // as the two reads below show.
  EXPECT_EQ(upload(token, "../../icon.png", icon), "0");
  EXPECT_EQ(bodyOf(http("GET", "/roomlogo/" + std::to_string(room) + ".png")), icon);
  EXPECT_EQ(testsupport::readFile(dir.path() + "/roomlogo/" + std::to_string(room) + ".png"), icon)
      << "kept by the room's id whatever the upload's name";
  // %2f is an encoded slash. Decoded, the path would lead from the icon folder up to the world's
  // database.
  EXPECT_NE(http("GET", "/roomlogo/..%2fworld.db").find("404"), std::string::npos);
  EXPECT_NE(http("GET", "/roomlogo/x.png").find("404"), std::string::npos);
}

// Adds a content folder to the web helpers, with one file to resume and one link that leads out of
// it.
class WorldContentTest : public WorldAccountWebTest {
 protected:
  // The files and config.contentFolder are in place before startWorld, so the world has them from
  // its start. The symbolic link lies inside the folder but points at the database outside, a case
  // that checking the path's text alone would not catch.
  void SetUp() override {
    // Ten bytes, each equal to its own offset, so a range can be read off the body.
    dir.write("content/songs/1001.dat", "0123456789");
    dir.write("content/config/shop_gift.xml", "<shopgift/>");
    config.contentFolder = dir.path() + "/content";
    ::symlink((dir.path() + "/world.db").c_str(), (dir.path() + "/content/escape.db").c_str());
    startWorld();
  }
};

TEST_F(WorldContentTest, ContentFilesAreDownloadedWholeOrResumedAndNothingElse) {
  std::string answer = http("GET", "/content/songs/1001.dat");
  EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 200");
  EXPECT_EQ(bodyOf(answer), "0123456789");
  // %5f is an encoded underscore: the target has to be decoded before the file is looked up.
  EXPECT_EQ(bodyOf(http("GET", "/content/config/shop%5fgift.xml")), "<shopgift/>");
  WireClient link;
  ASSERT_TRUE(link.connect(world->webPort()));
  // Written by hand because http() sends no Range header. "bytes=4-" asks for offset 4 to the end,
  // so of 10 bytes the answer holds 4 to 9, six bytes, with status 206.
  const std::string ranged = "GET /content/songs/1001.dat HTTP/1.1\r\nHost: x\r\nRange: bytes=4-\r\n\r\n";
  ASSERT_TRUE(link.sendRaw(Bytes(ranged.begin(), ranged.end())));
  answer = link.readAll();
  EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 206");
  EXPECT_NE(answer.find("Content-Range: bytes 4-9/10"), std::string::npos);
  EXPECT_EQ(bodyOf(answer), "456789");
  // In turn: climbing out plainly, climbing out with encoded slashes, the symbolic link, a folder,
  // a missing file and an absolute path after a double slash. All get the same 404, so the answer
  // does not tell a forbidden file from one that is not there.
  for (const char* target : {"/content/../world.db", "/content/songs/..%2f..%2fworld.db", "/content/escape.db",
                             "/content/songs", "/content/songs/none.dat", "/content//etc/passwd"}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(http("GET", target).substr(0, 12), "HTTP/1.1 404");
  }
  // The reason for the refusal goes to the world's log.
  EXPECT_TRUE(logHas("refused: no such file of the content"));
}

}  // namespace
}  // namespace worldtest
