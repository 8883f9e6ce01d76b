// Every XML reader of the main program's frame, stores and features refuses a text nested
// far deeper than the parsers' stack allows, with a log line, instead of overflowing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "basekit/testing/DeepXml.h"
#include "lumora/features/CPermissionManagerEx.h"
#include "lumora/frame/CFrameMedia.h"
#include "lumora/frame/FrameConfig.h"
#include "lumora/frame/FrameHelpers.h"
#include "lumora/stores/CUpdate.h"
#include "lumora/stores/CWebApiClient.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"
#include "webapi/WebApiPeer.h"

namespace {

using testsupport::TempDir;

// Gives readers with different inputs one common shape, so the tests below can treat them alike.
struct Reader {
  const char* name;
  // Hands the text to the reader through its file or answer; true when the reader took it.
  std::function<bool(const TempDir&, const std::string&)> read;
};

// Built once and returned by reference. The order matters: GoodTextsAreRead pairs its texts with
// these entries by index, so a new reader needs a good text at the same position.
const std::vector<Reader>& readers() {
  static const std::vector<Reader> table = {
      {"configuration",
       [](const TempDir& dir, const std::string& text) {
         _tFrameConfig config;
         return Frame::loadConfig(dir.write("config.xml", text), config);
       }},
      {"network configuration",
       [](const TempDir& dir, const std::string& text) {
         _tFrameConfig config;
         return Frame::loadNetConfig(dir.write("netconfig.xml", text), config, false);
       }},
      {"media table",
       [](const TempDir& dir, const std::string& text) {
         // The media table is stored as hex pairs, not plain XML. The reader is given bin/release,
         // two levels below the directory that holds media, so that directory is created too.
         dir.write("media/Sonara/Media.dog", Frame::toHexPairs(text));
         std::filesystem::create_directories(dir.file("bin/release"));
         return CFrameMedia(dir.file("bin/release")).loaded();
       }},
      {"rights table",
       [](const TempDir& dir, const std::string& text) {
         dir.write("rightEx.xml", text);
         CPermissionManagerEx table;
         return table.load(dir.path());
       }},
      {"web-service version answer",
       [](const TempDir&, const std::string& text) {
         // This reader takes the text directly and needs no file; the outputs are only there to
         // satisfy the call.
         int version = 0;
         std::string url, digest;
         return CWebApiClient::parseVersion(text, version, url, digest);
       }},
      {"resource updater's version file",
       [](const TempDir& dir, const std::string& text) {
         // The reader returns a number, not a success flag, so success means getting the 7 written
         // in the matching good text. The two values must be changed together.
         return CUpdate::readItemVersion(dir.write("version.xml", text)) == 7;
       }},
  };
  return table;
}

TEST(XmlReaders, GoodTextsAreRead) {
  // Shows that each reader accepts a suitable text. Without this, a reader that refused everything
  // would pass the deep test below.
  const std::vector<std::string> good = {
      "<Config><App><FrameLimit Frame=\"30\"/></App></Config>",
      "<Config><Net><Server Ip=\"127.0.0.1\" Port=\"1\"/></Net></Config>",
      "<Media><Dir/><File/></Media>",
      "<RIGHT><rightdetail type=\"1\" optionid=\"1\"><USER userid=\"0\" property=\"1\"/></rightdetail></RIGHT>",
      "<root><item version=\"2\" url=\"http://h/p\" md5=\"0\"/></root>",
      "<root><version property=\"7\"/></root>",
  };
  // Stops before the loop if the two lists differ in length, as the index would otherwise run past
  // the end of the table.
  ASSERT_EQ(good.size(), readers().size());
  for (size_t i = 0; i < good.size(); ++i) {
    SCOPED_TRACE(readers()[i].name);
    TempDir dir("xmlreaders");
    EXPECT_TRUE(readers()[i].read(dir, good[i]));
  }
}

TEST(XmlReaders, DeepTextsAreRefusedWithALogLine) {
  const std::string deep = testxml::deepXml();
  for (const Reader& reader : readers()) {
    SCOPED_TRACE(reader.name);
    // A new log for each reader, so that a line written by an earlier one can't satisfy the check.
    testlog::Scope log;
    TempDir dir("xmlreaders");
    EXPECT_FALSE(reader.read(dir, deep));
    EXPECT_TRUE(log.contains(1, "elements nested deeper than 256"));
  }
}

// Over HTTP: a deep answer fails the call as a cut one does.
TEST(XmlReaders, AWebServiceAnswerNestedTooDeepFailsTheCall) {
  peer::ScriptedHttpPeer server;
  ASSERT_TRUE(server.running());
  tWebAddresses addresses;
  addresses.modifyPwd = server.url("/user/password");
  CWebApiClient client(addresses);
  peer::HttpReply reply;
  reply.body = "<?xml version=\"1.0\"?><string>0";
  server.script("/user/password", reply);
  // The result for a cut document is measured, not written as a number, so the test asks only that
  // both failures look the same to the caller.
  const int cut = client.modifyPassword("user", "old", "new");

  // Opened after the first call, so the line found below must come from the deep answer.
  testlog::Scope log;
  reply.body = "<?xml version=\"1.0\"?><string>" + testxml::deepXml();
  server.script("/user/password", reply);
  EXPECT_EQ(client.modifyPassword("user", "old", "new"), cut);
  // Both answers leave the string element unclosed and give the same code. The log line is what
  // shows that the depth limit stopped this one.
  EXPECT_TRUE(log.contains(1, "elements nested deeper than 256"));
}

}  // namespace
