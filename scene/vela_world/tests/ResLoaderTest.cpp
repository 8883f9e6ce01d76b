// The reading conventions shared by every configuration reader.
#include <gtest/gtest.h>

#include "ResFixture.h"
#include "basekit/testing/DeepXml.h"

namespace {

using worldtest::ResFixture;

// Pins down how configuration text becomes values and what the readers do with files they cannot
// use. The first three tests feed tables of texts to functions of CResLoader that need no object.
// The others write XML into the fixture's temporary folder, call one of the loader's reading
// methods, and then look at the avatar manager or the recorded log. Files have to be written
// before the call that reads them, including those that the main file only names.
TEST(ReadingConventions, FilePathsJoinWithOneSeparator) {
  const struct {
    const char* folder;
    const char* name;
    const char* path;
  } cases[] = {
      {"c/Config", "a.xml", "c/Config/a.xml"},          {"c/Config/", "a.xml", "c/Config/a.xml"},
      {"c/Config", "/a.xml", "c/Config/a.xml"},         {"c/Config/", "/a.xml", "c/Config/a.xml"},
      {"c/Config", "sub\\a.xml", "c/Config/sub/a.xml"}, {"c/Config", "\\a.xml", "c/Config/a.xml"},
      {"c/Config/", "\\a.xml", "c/Config/a.xml"},
  };
  // Backslashes in the name turn into slashes, and the separators where the two parts meet shrink
  // to one: "c/Config/" and "\a.xml" give "c/Config/a.xml".
  for (const auto& c : cases) EXPECT_EQ(CResLoader::joinPath(c.folder, c.name), c.path) << c.folder << " + " << c.name;
}

TEST(ReadingConventions, IdsAreLeadingDecimalDigits) {
  const struct {
    const char* text;
    uint32_t id;
  } cases[] = {
      {" 12abc", 12}, {"abc", 0},  {"012", 12},
      {"08", 8},      {"0x1A", 0}, {"-3", 0},
      {"", 0},        {"\t 7", 7}, {"4294967295", 4294967295u},
      {"1 2", 1},     {"+5", 0},   {"99999999999", 4294967295u},
  };
  // Leading blanks are skipped and digits are read up to the first other character, so " 12abc"
  // gives 12 and "0x1A" stops at the x with 0. A leading zero does not mean octal ("08" is 8), a
  // sign is not accepted ("-3" and "+5" give 0), and a number that is too large ends at
  // 4294967295.
  for (const auto& c : cases) EXPECT_EQ(CResLoader::parseId(c.text), c.id) << '"' << c.text << '"';
  EXPECT_EQ(CResLoader::parseId(nullptr), 0u);
}

TEST(ReadingConventions, VectorTextsRepeatTheirLastNumber) {
  const struct {
    const char* text;
    Ogre::Vector3 v;
  } cases[] = {
      {"1,0;  0", Ogre::Vector3(1, 0, 0)}, {"2", Ogre::Vector3(2, 2, 2)},    {"1 2", Ogre::Vector3(1, 2, 2)},
      {"", Ogre::Vector3(0, 0, 0)},        {",;  ", Ogre::Vector3(0, 0, 0)}, {"1.5;-2,3 9", Ogre::Vector3(1.5f, -2, 3)},
  };
  // Commas, semicolons and blanks separate numbers in any mix. Components without a number repeat
  // the last one read, so "1 2" becomes (1, 2, 2); a text without numbers gives zeros, and a
  // fourth number is ignored.
  for (const auto& c : cases) EXPECT_EQ(CResLoader::parseVector(c.text), c.v) << '"' << c.text << '"';
}

class ReadingFiles : public ResFixture {};

// An attribute that is missing takes the number read last, even across elements. The first
// decoration reads x 1.5, y missing so 1.5, z 2, and its empty Rotate then becomes (2, 2, 2). The
// second starts with that 2 for x, keeps it for y because "abc" is no number, and reads z as -4.
// Reading the attributes in another order would change these results.
TEST_F(ReadingFiles, AScratchFloatCarriesOverWithinACall) {
  write("avatarconfig.xml", "<AvatarConfig><AvatarList><Avatar FileName='girl.xml'/></AvatarList></AvatarConfig>");
  write("girl.xml",
        "<Avatar Name='girl'><DecorationList>"
        "<Decoration ID='1' Link='hand' FileType='entity' File='a.mesh'>"
        "<Position x='1.5' z='2'/><Rotate/></Decoration>"
        "<Decoration ID='2' Link='hand' FileType='entity' File='b.mesh'>"
        "<Position y='abc' z='-4'/><Rotate x='7'/></Decoration>"
        "</DecorationList></Avatar>");
  ASSERT_TRUE(loader()._loadAvatarConfig());
  boost::shared_ptr<CResAvatar> girl = avatars().getResAvatar("girl", true);
  ASSERT_TRUE(girl);
  const _tAvatarDecoration* first = girl->getDecoration(1);
  const _tAvatarDecoration* second = girl->getDecoration(2);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->position, Ogre::Vector3(1.5f, 1.5f, 2));
  EXPECT_EQ(first->rotate, Ogre::Vector3(2, 2, 2));
  // A text that is no number leaves the scratch as it was.
  EXPECT_EQ(second->position, Ogre::Vector3(2, 2, -4));
  EXPECT_EQ(second->rotate, Ogre::Vector3(7, 7, 7));
}

TEST_F(ReadingFiles, MissingOrMalformedFilesAreSkippedSilently) {
  // With no file at all, and below with a main file that breaks off, the call itself fails.
  EXPECT_FALSE(loader()._loadAvatarConfig());
  write("avatarconfig.xml", "<AvatarConfig><AvatarList><Avatar FileName='a.xml'");
  EXPECT_FALSE(loader()._loadAvatarConfig());
  write("avatarconfig.xml",
        "<AvatarConfig><AvatarList><Avatar FileName='missing.xml'/><Avatar FileName='broken.xml'/>"
        "<Avatar FileName='good.xml'/></AvatarList>"
        "<AnimList><Anim FileName='nomodule.xml'/><Anim FileName='broken.xml'/></AnimList></AvatarConfig>");
  write("broken.xml", "<Avatar Name='boy'><PartList>");
  write("good.xml", "<Avatar Name='boy'/>");
  // The main file is sound, so the call succeeds although two of the three avatars it names cannot
  // be read; the reader goes on to good.xml.
  ASSERT_TRUE(loader()._loadAvatarConfig());
  EXPECT_TRUE(loader()._loadAnimModules());
  EXPECT_TRUE(avatars().getResAvatar("boy", true));
  EXPECT_FALSE(avatars().getResAvatar("girl", true));
  EXPECT_TRUE(m_log.lines().empty());
}

// Nested far deeper than the parser's stack allows: refused before it is parsed, logged.
TEST_F(ReadingFiles, FilesNestedTooDeepAreRefused) {
  const std::string deep = testxml::deepXml();
  const struct {
    const char* file;
    // A member function pointer lets one loop run the four readers, each with the file it opens.
    bool (CResLoader::*read)();
  } cases[] = {
      {"avatarconfig.xml", &CResLoader::_loadAvatarConfig},
      {"stageconfig.xml", &CResLoader::_loadStageConfig},
      {"cameraconfig.xml", &CResLoader::_loadCameraConfig},
      {"item_gift.xml", &CResLoader::_loadItemGift},
  };
  for (const auto& c : cases) {
    // Cleared for each row, so that every reader has to log its own refusal and cannot pass on the
    // line of the one before.
    m_log.lines().clear();
    write(c.file, deep);
    EXPECT_FALSE((loader().*c.read)()) << c.file;
    EXPECT_TRUE(m_log.contains(1, "elements nested deeper than 256")) << c.file;
  }
  // A file the configuration names is skipped like a malformed one.
  write("avatarconfig.xml", "<AvatarConfig><AvatarList><Avatar FileName='deep.xml'/></AvatarList></AvatarConfig>");
  // The nesting sits inside an avatar named "boy", so a reader that kept the part before the deep
  // elements would be caught by the lookup below.
  write("deep.xml", "<Avatar Name='boy'>" + deep);
  m_log.lines().clear();
  EXPECT_TRUE(loader()._loadAvatarConfig());
  EXPECT_FALSE(avatars().getResAvatar("boy", true));
  EXPECT_TRUE(m_log.contains(1, "elements nested deeper than 256"));
}

}  // namespace
