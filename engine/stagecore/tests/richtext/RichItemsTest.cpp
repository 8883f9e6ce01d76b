/*
 * Checks the items of the edit and display families one by one: the protocol, show and filter text
 * they give, the size they measure, and the animation that an animated image puts on its window.
 * The plain tests build items on the stack and need just the fonts and images that the global
 * environment registers. The RichAniTest cases also need a live window and an animation manager,
 * which the EditTest fixture makes anew for each test. Their attached animations are read back
 * from the manager's map, keyed by window.
 */
#include <ctime>
#include <memory>

#include "RichFixture.h"
#include "basekit/testing/DeepXml.h"
#include "stagecore/CCiCoreUiExShow.h"

namespace {

using namespace richtest;
using Edit = Ci::CCiCoreUiExEdit;
using Show = Ci::CCiCoreUiExShow;

// Registered during static initialisation, so its SetUp runs before the first test. GoogleTest
// takes ownership of the object and deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new CeguiEnv);

struct EscapeCase {
  const char* character;  // GBK
  const char* escaped;
};

// Every entity the reader decodes, a plain and a double-byte character.
const EscapeCase kEscapes[] = {
    {" ", "&#32;"},   {"<", "&lt;"},  {">", "&gt;"}, {"'", "&apos;"},
    {"\"", "&quot;"}, {"&", "&amp;"}, {"你", "你"},  {"a", "a"},
};

TEST(RichItemEscaping, EditFamilyEscapesDisplayFamilyDoesNot) {
  for (const EscapeCase& c : kEscapes) {
    SCOPED_TRACE(c.character);
    const CEGUI::String ch = cs(c.character);
    Edit::ItemText editText("1", "Dejavu", "FFFFFFFF", ch);
    EXPECT_EQ(mbc(editText.getProtocolText()), c.escaped);
    // The character stands inside one attribute and at the start of the other, so both are seen to
    // be escaped: "<" gives show="x&lt;y" and link="&lt;z".
    Edit::ItemLink editLink("Dejavu", "FFFFFFFF", "x" + ch + "y", ch + "z");
    EXPECT_EQ(mbc(editLink.getProtocolText()),
              std::string("<link type=\"link\" show=\"x") + c.escaped + "y\" link=\"" + c.escaped + "z\" />");

    // The display family gets the same input and hands the character back as it came, so the
    // expected strings use character instead of escaped.
    Show::ItemText showText("1", "Dejavu", "FFFFFFFF", ch);
    EXPECT_EQ(mbc(showText.getProtocolText()), c.character);
    Show::ItemLink showLink("Dejavu", "FFFFFFFF", "x" + ch + "y", ch + "z");
    EXPECT_EQ(mbc(showLink.getProtocolText()),
              std::string("<link type=\"link\" show=\"x") + c.character + "y\" link=\"" + c.character + "z\" />");
  }
}

TEST(RichItemEscaping, TypedEntityTextStaysText) {
  // "&lt;" typed by the user must not arrive as "<".
  std::string out;
  // One item per character, as typing makes them. Just the ampersand changes, so the pieces join
  // to "&amp;" + "l" + "t" + ";", which a reader decodes to the four typed characters.
  for (const char* ch : {"&", "l", "t", ";"})
    out += mbc(Edit::ItemText("1", "Dejavu", "FFFFFFFF", cs(ch)).getProtocolText());
  EXPECT_EQ(out, "&amp;lt;");
}

TEST(RichItems, KindsCountsAndSizes) {
  Edit::ItemText ascii("1", "Dejavu", "FF00FF00", "a");
  Edit::ItemText wide("1", "simhei", "FF00FF00", cs("你"));
  Edit::ItemImage image("RichSet", "Face", "pic");
  Edit::ItemLink link("Dejavu", "FFFF0000", cs("看我"), "http://x");
  EXPECT_EQ(ascii.type, 0);
  EXPECT_EQ(ascii.number, 1);
  // number counts a double-byte character as two, so the two characters of the link below make 4.
  // An image counts as 1.
  EXPECT_EQ(wide.number, 2);
  EXPECT_EQ(image.type, 1);
  EXPECT_EQ(image.number, 1);
  EXPECT_EQ(link.type, 2);
  EXPECT_EQ(link.number, 4);
  // No edit has laid this item out, so its box still holds the starting value -1.
  EXPECT_EQ(ascii.left, -1.0f);
  EXPECT_EQ(ascii.bottom, -1.0f);

  const CEGUI::Font& dejavu = CEGUI::FontManager::getSingleton().get("Dejavu");
  EXPECT_FLOAT_EQ(ascii.width, dejavu.getTextExtent("a"));
  EXPECT_GT(ascii.width, 0.0f);
  EXPECT_FLOAT_EQ(ascii.height, dejavu.getFontHeight());
  EXPECT_FLOAT_EQ(link.height, dejavu.getFontHeight());
  EXPECT_GT(wide.width, 0.0f);
  EXPECT_FLOAT_EQ(image.width, 20.0f);
  EXPECT_FLOAT_EQ(image.height, 18.0f);

  // A font change is measured again.
  ascii.fontName = "simhei";
  // height is a stored value: it follows the new font name once updateSize has run.
  ascii.updateSize();
  EXPECT_FLOAT_EQ(ascii.height, CEGUI::FontManager::getSingleton().get("simhei").getFontHeight());
}

TEST(RichItems, ShowTextIsMarkupCeguiReads) {
  Edit::ItemText text("1", "Dejavu", "FF00FF00", "a");
  EXPECT_EQ(mbc(text.getShowText()), "[colour='FF00FF00'][font='Dejavu']a");
  Edit::ItemLink link("Dejavu", "FFFF0000", "go", "x");
  EXPECT_EQ(mbc(link.getShowText()), "[colour='FFFF0000'][font='Dejavu']go");
  Edit::ItemImage image("RichSet", "Wide", "pic");
  EXPECT_EQ(mbc(image.getShowText()), "[colour='FFFFFFFF'][image='RichSet/Wide']");
  Show::ItemImage showImage("RichSet", "Wide", "pic");
  EXPECT_EQ(showImage.getShowText(), image.getShowText());

  // CEGUI's own markup parser finds the image: the line is exactly as wide as it.
  CEGUI::BasicRenderedStringParser parser;
  CEGUI::RenderedString rs = parser.parse(image.getShowText(), nullptr, nullptr);
  EXPECT_FLOAT_EQ(rs.getHorizontalExtent(nullptr), 32.0f);
  // Items can be joined by plain concatenation, because each one's markup opens with its own
  // colour tag. The line is then as wide as both together.
  CEGUI::RenderedString both = parser.parse(text.getShowText() + image.getShowText(), nullptr, nullptr);
  EXPECT_FLOAT_EQ(both.getHorizontalExtent(nullptr), 32.0f + text.width);
}

TEST(RichItems, ImageProtocolAndFilterText) {
  Edit::ItemImage image("RichSet", "Face", "face<1>");
  EXPECT_EQ(mbc(image.getProtocolText()), "<img type=\"img\" set=\"RichSet\" image=\"Face\" src=\"face<1>\" />");
  EXPECT_EQ(mbc(image.getFilterText()), "0");
  std::wstring rest = L"*xy";
  // An item takes as many characters from the front of the filtered text as it gave to it, and
  // leaves the rest for the next item. An image gave "0", so it drops one character, here the
  // star.
  image.setFilterText(rest);
  EXPECT_EQ(rest, L"xy");
  Edit::ItemLink link("Dejavu", "FFFFFFFF", "abc", "l");
  EXPECT_EQ(mbc(link.getFilterText()), "abc");
  rest = L"a*cd";
  // The link gave three characters, so it takes "a*c" as its new text and leaves "d".
  link.setFilterText(rest);
  EXPECT_EQ(mbc(link.showText), "a*c");
  EXPECT_EQ(rest, L"d");
}

TEST(RichItems, UnknownFontOrImageRaisesCeguiException) {
  // Items measure themselves in the constructor, so an unknown font or image shows up there and no
  // item comes into being.
  EXPECT_THROW(Edit::ItemText("1", "NoSuchFont", "FFFFFFFF", "a"), CEGUI::UnknownObjectException);
  EXPECT_THROW(Edit::ItemImage("RichSet", "Nope", ""), CEGUI::UnknownObjectException);
  EXPECT_THROW(Show::ItemLink("NoSuchFont", "FFFFFFFF", "a", "b"), CEGUI::UnknownObjectException);
}

// ---------------------------------------------------------------- animated images

using RichAniTest = EditTest;

TEST_F(RichAniTest, SameXmlWithinOneSecondGivesDifferentNames) {
  const std::string prefix = "ani_Star_";
  // The clock is read on both sides of the constructors, so the check holds even if the second
  // changes between the two items.
  std::time_t before = std::time(nullptr);
  Edit::ItemImageAni a("RichSet", "Face", edit, cs(starXml().c_str()));
  Edit::ItemImageAni b("RichSet", "Face", edit, cs(starXml().c_str()));
  std::time_t after = std::time(nullptr);
  EXPECT_NE(a.aniName, b.aniName);
  EXPECT_EQ(mbc(a.aniTemplate), "Star");
  for (const auto* item : {&a, &b}) {
    std::string name = mbc(item->aniName);
    ASSERT_EQ(name.rfind(prefix, 0), 0u) << name;
    // stoll stops at the underscore after the seconds, so the counter at the end of the name is
    // not read. That counter is what keeps two names of the same second apart.
    long long secs = std::stoll(name.substr(prefix.size()));
    EXPECT_GE(secs, before);
    EXPECT_LE(secs, after);
  }
  EXPECT_EQ(a.type, 3);
  EXPECT_EQ(a.number, 1);
  EXPECT_FLOAT_EQ(a.width, 20.0f);
  EXPECT_FLOAT_EQ(a.height, 18.0f);
  // src carries the template name from the XML, not the instance name with its time and counter.
  EXPECT_EQ(mbc(a.getProtocolText()), "<img type=\"imgani\" set=\"RichSet\" image=\"Face\" src=\"Star\" />");
  EXPECT_EQ(mbc(a.getFilterText()), "0");
  // The animation of each is on the window under the instance name.
  EXPECT_EQ(aniNames(), (std::vector<std::string>{mbc(a.aniName), mbc(b.aniName)}));
  ASSERT_NE(a.ani, nullptr);
  EXPECT_EQ(a.ani->getWindow(), edit);
  EXPECT_TRUE(a.ani->playing());
}

TEST_F(RichAniTest, CounterWrapsAfter999999) {
  // The counter is static and goes up before it is used: 999998 gives 999999, then 0, then 1. The
  // changed value stays for later tests, so they must not count on a certain number.
  Edit::ItemImageAni::aniCounter = 999998;
  std::vector<std::string> tails;
  for (int i = 0; i < 3; ++i) {
    Edit::ItemImageAni item("RichSet", "Face", edit, cs(starXml().c_str()));
    std::string name = mbc(item.aniName);
    tails.push_back(name.substr(name.rfind('_') + 1));
  }
  EXPECT_EQ(tails, (std::vector<std::string>{"999999", "0", "1"}));
  EXPECT_EQ(Edit::ItemImageAni::aniCounter, 1);
}

TEST_F(RichAniTest, AnimationLivesAsLongAsItsItem) {
  auto item = std::make_unique<Edit::ItemImageAni>("RichSet", "Face", edit, cs(starXml().c_str()));
  EXPECT_EQ(aniNames().size(), 1u);
  // Destroying the item takes its animation off the window.
  item.reset();
  EXPECT_TRUE(aniNames().empty());
}

TEST_F(RichAniTest, DisplayFamilyNamesAndOwner) {
  Show show("RichTestShow", "Show");
  show.init(aniMgr);
  {
    // The inner scope ends the item before the window it points to.
    Show::ItemImageAni item("RichSet", "Face", &show, cs(starXml("Glow").c_str()));
    EXPECT_EQ(mbc(item.aniName).rfind("show_ani_Glow_", 0), 0u);
    ASSERT_NE(item.ani, nullptr);
    EXPECT_EQ(item.ani->getWindow(), &show);
    EXPECT_EQ(aniMgr->_getWndAniMap()[&show].size(), 1u);
  }
  EXPECT_TRUE(aniMgr->_getWndAniMap()[&show].empty());
  // The map is keyed by the window's address, and operator[] makes an entry where there is none.
  // The manager outlives this local window, so the entry is erased while the window still exists.
  aniMgr->_getWndAniMap().erase(&show);
}

TEST_F(RichAniTest, XmlWithoutNameOrThatDoesNotParse) {
  // Fewer than two double quotes: no name, no animation; the still image keeps its size.
  Edit::ItemImageAni none("RichSet", "Wide", edit, "<Ani Name=Star/>");
  EXPECT_TRUE(none.aniTemplate.empty());
  EXPECT_EQ(none.ani, nullptr);
  EXPECT_FLOAT_EQ(none.width, 32.0f);
  EXPECT_FLOAT_EQ(none.height, 16.0f);
  EXPECT_TRUE(aniNames().empty());
  // Broken XML keeps its name but makes no animation.
  Edit::ItemImageAni broken("RichSet", "Face", edit, "<Ani Name=\"Bad\" TotalTime=\"1\"><Prop>");
  // The name does not depend on the XML being parsed, so it is there even when no animation can be
  // made.
  EXPECT_EQ(mbc(broken.aniTemplate), "Bad");
  EXPECT_EQ(broken.ani, nullptr);
  EXPECT_TRUE(aniNames().empty());
}

TEST_F(RichAniTest, XmlNestedTooDeepMakesNoAnimation) {
  // The name stands ahead of the nested part, so it is still found although the text yields no
  // animation.
  const std::string deep = "<Ani Name=\"Deep\" TotalTime=\"1\">" + testxml::deepXml();
  Edit::ItemImageAni item("RichSet", "Face", edit, CEGUI::String(deep));
  EXPECT_EQ(mbc(item.aniTemplate), "Deep");
  EXPECT_EQ(item.ani, nullptr);
  EXPECT_TRUE(aniNames().empty());
}

TEST_F(RichAniTest, UnknownImageLeavesNoAnimation) {
  // The XML is good and just the image is unknown. A constructor that throws gets no destructor
  // call for its item, so nothing may be left on the window by then.
  EXPECT_THROW(Edit::ItemImageAni("RichSet", "Nope", edit, cs(starXml().c_str())), CEGUI::UnknownObjectException);
  EXPECT_TRUE(aniNames().empty());
}

}  // namespace
