/*
 * Checks the binary tree document byte by byte: how a built tree is saved, that loading gives the
 * same tree back, and that bad input is refused with the old tree kept and the reason logged. A
 * record holds a name, its attributes, a child count and then the children in the same form;
 * lengths and counts take two bytes, low byte first. The tests go through one file path owned by
 * the fixture, or through the memory forms of load and save, and the file is removed after each
 * test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "basekit/CBmwDoc.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

using Co::CBmwAttr;
using Co::CBmwDoc;
using Co::CBmwNode;

// Takes ints so that values above 127 can be listed without a cast. The bytes are appended one at
// a time, so a zero byte does not end the string.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += static_cast<char>(b);
  return s;
}

class CBmwDocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and neighbouring tests from using the
    // same file.
    path = ::testing::TempDir() + "bmw_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bmw";
  }
  void TearDown() override { std::remove(path.c_str()); }

  std::string savedBytes(const CBmwDoc& doc) {
    // EXPECT and not ASSERT, because an ASSERT can only be used in a function returning void. The
    // file stays in place, so a test may load it afterwards.
    EXPECT_TRUE(doc.save(path));
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void writeFile(const std::string& content) {
    // The stream is closed and flushed when the function returns, so a load that follows sees the
    // whole content.
    std::ofstream out(path, std::ios::binary);
    out << content;
  }

  std::string path;
};

// Fills a node with one attribute of every type.
void addEveryType(CBmwNode* n) {
  // The C++ type of each value must match the type code beside it: a getter or a save with another
  // type throws bad_any_cast. That is why the numbers are cast, and why kLong also gets an
  // int32_t.
  n->addAttr("bool", CBmwAttr::kBool, true);
  n->addAttr("short", CBmwAttr::kShort, int16_t(-2));
  n->addAttr("int", CBmwAttr::kInt, int32_t(-100000));
  n->addAttr("long", CBmwAttr::kLong, int32_t(0x7FFFFFFF));
  n->addAttr("float", CBmwAttr::kFloat, 1.5f);
  n->addAttr("double", CBmwAttr::kDouble, -0.1);
  n->addAttr("utf", CBmwAttr::kUtfString, std::string(reinterpret_cast<const char*>(u8"歌曲")));
  n->addAttr("utfEmpty", CBmwAttr::kUtfString, std::string());
  n->addAttr("wide", CBmwAttr::kWString, std::wstring(L"房间\U0001F600x"));
  n->addAttr("wideEmpty", CBmwAttr::kWString, std::wstring());
}

void expectEveryType(const CBmwNode* n) {
  EXPECT_EQ(n->getAttrBool("bool"), true);
  EXPECT_EQ(n->getAttrShort("short"), -2);
  EXPECT_EQ(n->getAttrInt("int"), -100000);
  EXPECT_EQ(n->getAttrLong("long"), 0x7FFFFFFF);
  EXPECT_EQ(n->getAttrFloat("float"), 1.5f);
  EXPECT_EQ(n->getAttrDouble("double"), -0.1);
  EXPECT_EQ(n->getAttrUtfString("utf"), reinterpret_cast<const char*>(u8"歌曲"));
  EXPECT_EQ(n->getAttrUtfString("utfEmpty"), "");
  EXPECT_EQ(n->getAttrWString("wide"), L"房间\U0001F600x");
  EXPECT_EQ(n->getAttrWString("wideEmpty"), L"");
  // The count shows that the two empty strings were stored as attributes and that nothing was
  // added.
  EXPECT_EQ(n->getAttrs().size(), 10u);
}

TEST_F(CBmwDocTest, EmptyRootIsSixZeroBytes) {
  CBmwDoc doc;
  // Three zero fields of two bytes: name length, attribute count and child count.
  EXPECT_EQ(savedBytes(doc), std::string(6, '\0'));
}

TEST_F(CBmwDocTest, NamedRootWithOneIntAttribute) {
  CBmwDoc named;
  // The root is created empty; build the named one through a loaded record.
  ASSERT_TRUE(named.load(bytes({1, 0, 'a', 0, 0, 0, 0}).data(), 7));
  named.get()->addAttr("k", CBmwAttr::kInt, int32_t(7));
  // Name length 1 and "a", one attribute, key length 1 and "k", type 3, the value 7 in four bytes,
  // then no children: 16 bytes in all.
  EXPECT_EQ(savedBytes(named),
            bytes({0x01, 0x00, 0x61, 0x01, 0x00, 0x01, 0x00, 0x6B, 0x03, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(CBmwDocTest, AttributesAreWrittenInKeyOrder) {
  CBmwDoc doc;
  // Added as b, then a, but the file must hold a first. A bool value takes a single byte after its
  // two-byte type.
  doc.get()->addAttr("b", CBmwAttr::kBool, false);
  doc.get()->addAttr("a", CBmwAttr::kBool, true);
  EXPECT_EQ(savedBytes(doc), bytes({0, 0, 2, 0, 1, 0, 'a', 1, 0, 1, 1, 0, 'b', 1, 0, 0, 0, 0}));
}

TEST_F(CBmwDocTest, WideStringsAreUtf16WithSurrogates) {
  CBmwDoc doc;
  doc.get()->addAttr("w", CBmwAttr::kWString, std::wstring(L"\U0001F600"));
  // The length counts UTF-16 units, not characters: U+1F600 becomes the pair D83D DE00, so the
  // length is 2 and four bytes follow, low byte first.
  EXPECT_EQ(savedBytes(doc), bytes({0, 0, 1, 0, 1, 0, 'w', 8, 0, 2, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}));
}

TEST_F(CBmwDocTest, EveryAttributeTypeRoundTrips) {
  CBmwDoc doc;
  addEveryType(doc.get());
  // The full set of attributes is placed on the root and on a grandchild, so a value read with the
  // wrong size would shift what follows it and show up further down.
  CBmwNode* child = doc.get()->appendChildNode("child");
  addEveryType(child->appendChildNode(reinterpret_cast<const char*>(u8"孙")));
  doc.get()->appendChildNode("");
  // This save also leaves the file that the load below reads.
  const std::string first = savedBytes(doc);

  CBmwDoc back;
  ASSERT_TRUE(back.load(path));
  const CBmwNode* root = back.get();
  expectEveryType(root);
  ASSERT_EQ(root->getChildNodeNum(), 2);
  EXPECT_EQ(root->getChildNode(0)->getName(), "child");
  ASSERT_EQ(root->getChildNode(0)->getChildNodeNum(), 1);
  expectEveryType(root->getChildNode(0)->getChildNode(0));
  EXPECT_EQ(root->getChildNode(1)->getName(), "");
  // Comparing the saved bytes covers what the getters above do not look at, such as the order of
  // attributes.
  EXPECT_EQ(savedBytes(back), first);

  // The memory form parses the same bytes.
  CBmwDoc fromMemory;
  ASSERT_TRUE(fromMemory.load(first.data(), first.size()));
  std::string again;
  ASSERT_TRUE(fromMemory.saveToBuffer(again));
  EXPECT_EQ(again, first);
}

TEST_F(CBmwDocTest, GettersDoNotConvertBetweenTypes) {
  CBmwDoc doc;
  doc.get()->addAttr("s", CBmwAttr::kShort, int16_t(3));
  // The value is held as a short, so even the wider int getter throws instead of converting.
  EXPECT_THROW(doc.get()->getAttrInt("s"), boost::bad_any_cast);
  EXPECT_THROW(doc.get()->getAttrUtfString("s"), boost::bad_any_cast);
  EXPECT_THROW(doc.get()->getAttrShort("missing"), std::out_of_range);
  EXPECT_THROW(doc.get()->getChildNode(0), std::out_of_range);
  // Adding an existing key replaces both its type and its value.
  doc.get()->addAttr("s", CBmwAttr::kDouble, 2.0);
  EXPECT_EQ(doc.get()->getAttrDouble("s"), 2.0);
}

TEST_F(CBmwDocTest, MissingFileKeepsTheTree) {
  CBmwDoc doc;
  doc.get()->appendChildNode("kept");
  EXPECT_FALSE(doc.load(path + ".none"));
  ASSERT_EQ(doc.get()->getChildNodeNum(), 1);
  EXPECT_EQ(doc.get()->getChildNode(0)->getName(), "kept");
}

// Root "r" whose every child claims `claim` children of its own, `depth` levels deep.
std::string nestedClaims(int depth, int claim) {
  // The root stops before its child count, which the first round of the loop supplies. Each round
  // adds a count, an empty name and zero attributes, so the text ends where the deepest child
  // count would be.
  std::string s = bytes({1, 0, 'r', 0, 0});
  for (int i = 0; i < depth; ++i) s += bytes({claim & 0xFF, claim >> 8, 0, 0, 0, 0});
  return s;
}

TEST_F(CBmwDocTest, BlocksAndFilesThatAreNotADocumentAreRefusedWithTheReason) {
  // Reasons give the bytes left after the field just read. In "ends inside the child list" three
  // children are claimed with 3 bytes left, although even an empty record takes 6.
  const struct {
    const char* name;
    std::string block;
    const char* reason;
  } bad[] = {
      {"one byte", bytes({0}), "node name needs 2 bytes, 1 left"},
      {"ends inside the child list", bytes({1, 0, 'r', 0, 0, 3, 0, 1, 0, 'x'}), "claims 3 children, 3 bytes left"},
      {"ends inside a child", bytes({1, 0, 'r', 0, 0, 1, 0, 1, 0, 'x', 0, 0, 0}), "child count needs 2 bytes, 1 left"},
      {"ends inside a value", bytes({0, 0, 1, 0, 1, 0, 'k', 3, 0, 7, 0}), "int value needs 4 bytes, 2 left"},
      {"string longer than the block", bytes({0, 0, 1, 0, 1, 0, 'k', 7, 0, 9, 0, 'a', 'b'}),
       "string value of 9 bytes, 2 left"},
      {"wide string longer than the block", bytes({0, 0, 1, 0, 1, 0, 'k', 8, 0, 3, 0, 'a', 0, 0, 0}),
       "wide string of 3 units, 4 bytes left"},
      {"name longer than the block", bytes({0x10, 0, 'a', 'b'}), "node name of 16 bytes, 2 left"},
      {"attributes beyond the block", bytes({0, 0, 0x40, 0x1F, 0, 0, 0, 0}), "claims 8000 attributes, 4 bytes left"},
      {"children beyond the block", nestedClaims(1, 32767), "claims 32767 children, 4 bytes left"},
      {"children beyond the block, level by level", nestedClaims(300, 300), "claims 300 children"},
      {"bytes after the root", bytes({0, 0, 0, 0, 0, 0, 0}), "1 bytes after the root record"},
  };
  for (const auto& c : bad) {
    // File and memory input must be refused alike; only the source named in the log line differs.
    for (const bool fromFile : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (fromFile ? " (file)" : " (block)"));
      testlog::Scope log;
      CBmwDoc doc;
      // A marker child: if a failed load had replaced or cleared the tree, it would be gone.
      doc.get()->appendChildNode("kept");
      if (fromFile) {
        writeFile(c.block);
        EXPECT_FALSE(doc.load(path));
      } else {
        EXPECT_FALSE(doc.load(c.block.data(), c.block.size()));
      }
      ASSERT_EQ(doc.get()->getChildNodeNum(), 1);
      EXPECT_EQ(doc.get()->getChildNode(0)->getName(), "kept");
      EXPECT_TRUE(log.contains(1, c.reason)) << (log.lines().empty() ? "no line" : log.lines().back().text);
      EXPECT_TRUE(log.contains(1, fromFile ? path : "in memory"));
    }
  }
  CBmwDoc doc;
  EXPECT_FALSE(doc.load(nullptr, 6));
  EXPECT_FALSE(doc.load("", 0));
  // The root "r" has one child, and that child is the six zero bytes of an empty record.
  const std::string good = bytes({1, 0, 'r', 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(doc.load(good.data(), good.size()));
  EXPECT_EQ(doc.get()->getName(), "r");
  EXPECT_EQ(doc.get()->getChildNodeNum(), 1);
  writeFile(good);
  CBmwDoc fromFile;
  ASSERT_TRUE(fromFile.load(path));
  EXPECT_EQ(fromFile.get()->getChildNodeNum(), 1);
}

TEST_F(CBmwDocTest, DeepTreeSavesLoadsAndIsDestroyed) {
  CBmwDoc doc;
  CBmwNode* n = doc.get();
  // A walk that recursed once per level would need 200000 stack frames. Saving, loading and the
  // destructors at the end of the test all have to cope with this depth.
  for (int i = 0; i < 200000; ++i) n = n->appendChildNode("d");
  std::string data;
  ASSERT_TRUE(doc.saveToBuffer(data));
  // The unnamed root takes 6 bytes and each "d" record 2 + 1 + 2 + 2 = 7, which gives 1400006.
  EXPECT_EQ(data.size(), 6u + 200000u * 7u);
  CBmwDoc back;
  ASSERT_TRUE(back.load(data.data(), data.size()));
  const CBmwNode* m = back.get();
  int depth = 0;
  while (m->getChildNodeNum() == 1) {
    m = m->getChildNode(0);
    ++depth;
  }
  EXPECT_EQ(depth, 200000);
}

TEST_F(CBmwDocTest, SaveRefusesWhatTheFileCannotHold) {
  CBmwDoc doc;
  doc.get()->addAttr(std::string(32768, 'k'), CBmwAttr::kBool, true);
  EXPECT_FALSE(doc.save(path));
  // The refusal comes before the file is created, so no empty or partial file is left.
  EXPECT_FALSE(std::ifstream(path).good());

  CBmwDoc longText;
  // 32767 bytes is the longest string accepted; one more, below, makes the save fail.
  longText.get()->addAttr("t", CBmwAttr::kUtfString, std::string(32767, 'x'));
  EXPECT_TRUE(longText.save(path));
  longText.get()->addAttr("t", CBmwAttr::kUtfString, std::string(32768, 'x'));
  std::string out;
  EXPECT_FALSE(longText.saveToBuffer(out));
}

TEST_F(CBmwDocTest, ValueOfTheWrongTypeThrowsBeforeTheFileIsWritten) {
  writeFile("previous");
  CBmwDoc doc;
  // addAttr accepts the mismatch; it surfaces only when the value is written.
  doc.get()->addAttr("x", CBmwAttr::kShort, 5);  // an int, not a short
  EXPECT_THROW(doc.save(path), boost::bad_any_cast);
  std::ifstream in(path, std::ios::binary);
  // The old content survives because the exception leaves save before the file is opened for
  // writing.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "previous");
}

TEST_F(CBmwDocTest, UnknownTypeCarriesNoValue) {
  // Type 9 is followed directly by the child count. If the loader expected a value there, it would
  // run out of bytes.
  const std::string block = bytes({0, 0, 1, 0, 1, 0, 'u', 9, 0, 0, 0});
  CBmwDoc doc;
  ASSERT_TRUE(doc.load(block.data(), block.size()));
  ASSERT_TRUE(doc.get()->existAttr("u"));
  std::string out;
  ASSERT_TRUE(doc.saveToBuffer(out));
  EXPECT_EQ(out, block);
}

}  // namespace
