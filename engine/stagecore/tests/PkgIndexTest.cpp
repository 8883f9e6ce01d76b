/*
 * Checks a hashed table that maps file names to two numbers, and the archive, tree and stream
 * classes around it. Most table rules are written as short scripts of add, remove, modify and
 * find, run in order on one fresh table, with the return codes and found values compared step by
 * step. Separate tests cover what depends on slot positions: growth, colliding names and the reuse
 * of removed slots. The archive tests work in a temporary directory, since they create and open
 * real files.
 */
#include "stagecore/PkgIndex.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace {

using Ci::CPkgInfoFile;

// Widens each character to two bytes, low byte first, so "ab" becomes 61 00 62 00. This is the
// form in which the table hashes its names. The high byte is fixed at 0, so the input must be
// plain ASCII.
std::vector<unsigned char> utf16le(const std::string& ascii) {
  std::vector<unsigned char> bytes;
  for (char c : ascii) {
    bytes.push_back(static_cast<unsigned char>(c));
    bytes.push_back(0);
  }
  return bytes;
}

// Gives the slot where the probing for a name starts: hash kind 0 modulo the capacity. Kinds 1 and
// 2 are the check hashes kept in the record and say nothing about the position.
uint32_t home(const CPkgInfoFile& f, const std::string& name, uint32_t capacity) {
  std::vector<unsigned char> b = utf16le(name);
  return f.hashBytes(b.data(), b.size(), 0) % capacity;
}

TEST(PkgHeadTest, InitialValues) {
  Ci::_tPkgHead head;
  EXPECT_EQ(head.magic, 0xE45362Bu);
  EXPECT_EQ(head.version, 1u);
  for (uint32_t word : head.reserved) EXPECT_EQ(word, 0u);
  // Checked while compiling, so padding or an added member stops the build instead of failing a
  // test run.
  static_assert(sizeof(Ci::_tPkgHead) == 32, "eight 32-bit words");
}

TEST(PkgInfoFileTest, MpqHashValues) {
  CPkgInfoFile file;
  EXPECT_EQ(file.cryptTable()[0], 0x55C636E2u);
  const char* listfile = "(listfile)";
  const auto* bytes = reinterpret_cast<const unsigned char*>(listfile);
  // These hashes run over 10 single bytes, while the table hashes a stored name as two bytes per
  // character. The values here therefore differ from the hashA and hashB of a record with the same
  // name.
  EXPECT_EQ(file.hashBytes(bytes, 10, 1), 0xFD657910u);
  EXPECT_EQ(file.hashBytes(bytes, 10, 2), 0x4E9B98A7u);
  // Lower case hashes as upper case.
  const char* lower = "(LISTFILE)";
  EXPECT_EQ(file.hashBytes(reinterpret_cast<const unsigned char*>(lower), 10, 1), 0xFD657910u);
}

// A script of operations on one default table.
enum Op { Add, Remove, Modify, Find };
// The result is compared as a plain number: 0 is done, 1 is a name already present, 2 is not
// found. Remove and Modify ignore value1 and value2, and so does a Find that expects a miss.
struct Step {
  Op op;
  const wchar_t* name;
  const wchar_t* other;  // new name of Modify
  int result;
  uint32_t value1, value2;  // values given to Add, expected of Find
};
// The label also becomes the last part of the test's name, so it must be unique among the cases
// and hold just letters, digits and underscores.
struct InfoCase {
  const char* label;
  std::vector<Step> steps;
};
void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.label; }

class PkgInfoScriptTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(PkgInfoScriptTest, Runs) {
  CPkgInfoFile file;
  int n = 0;
  for (const Step& s : GetParam().steps) {
    // Puts the step's index, counted from 0, into failure messages, because the steps share the
    // same few source lines.
    SCOPED_TRACE(n++);
    CPkgInfoFile::_tInfoRecord rec;
    switch (s.op) {
      case Add: EXPECT_EQ(file.add(s.name, s.value1, s.value2), s.result); break;
      case Remove: EXPECT_EQ(file.remove(s.name), s.result); break;
      case Modify: EXPECT_EQ(file.modify(s.name, s.other), s.result); break;
      case Find:
        EXPECT_EQ(file.find(s.name, rec), s.result);
        if (s.result == 0) {
          EXPECT_TRUE(rec.used);
          EXPECT_EQ(rec.value1, s.value1);
          EXPECT_EQ(rec.value2, s.value2);
        }
        break;
    }
  }
}

// Names match regardless of case, which decides the rename cases. Renaming "one" to "TWO" gives 1,
// because "two" is already there, and both entries keep their values. Renaming "abc" to "ABC"
// gives 0, because the one entry that matches the new name is the entry being renamed.
INSTANTIATE_TEST_SUITE_P(
    Scripts, PkgInfoScriptTest,
    ::testing::Values(
        InfoCase{"addTwice",
                 {{Add, L"a/b.txt", nullptr, 0, 1, 2},
                  {Add, L"a/b.txt", nullptr, 1, 3, 4},
                  {Find, L"a/b.txt", nullptr, 0, 1, 2}}},
        InfoCase{"caseInsensitive",
                 {{Add, L"Media/UI.xml", nullptr, 0, 5, 6},
                  {Add, L"MEDIA/ui.XML", nullptr, 1, 0, 0},
                  {Find, L"media/ui.xml", nullptr, 0, 5, 6}}},
        InfoCase{"notFound",
                 {{Find, L"x", nullptr, 2, 0, 0}, {Remove, L"x", nullptr, 2, 0, 0}, {Modify, L"x", L"y", 2, 0, 0}}},
        InfoCase{"removeThenFind",
                 {{Add, L"x", nullptr, 0, 1, 1},
                  {Remove, L"x", nullptr, 0, 0, 0},
                  {Find, L"x", nullptr, 2, 0, 0},
                  {Remove, L"x", nullptr, 2, 0, 0},
                  {Add, L"x", nullptr, 0, 7, 8},
                  {Find, L"x", nullptr, 0, 7, 8}}},
        InfoCase{"modifyKeepsValues",
                 {{Add, L"old", nullptr, 0, 11, 22},
                  {Modify, L"old", L"new", 0, 0, 0},
                  {Find, L"old", nullptr, 2, 0, 0},
                  {Find, L"new", nullptr, 0, 11, 22}}},
        InfoCase{"modifyOntoPresentName",
                 {{Add, L"one", nullptr, 0, 1, 1},
                  {Add, L"two", nullptr, 0, 2, 2},
                  {Modify, L"one", L"TWO", 1, 0, 0},
                  {Find, L"one", nullptr, 0, 1, 1},
                  {Find, L"two", nullptr, 0, 2, 2}}},
        InfoCase{
            "modifyCaseOnly",
            {{Add, L"abc", nullptr, 0, 3, 4}, {Modify, L"abc", L"ABC", 0, 0, 0}, {Find, L"abc", nullptr, 0, 3, 4}}},
        InfoCase{"chineseNames",
                 {{Add, L"\u6b4c\u66f2/\u4f60\u597d.ogg", nullptr, 0, 9, 9},
                  {Find, L"\u6b4c\u66f2/\u4f60\u597d.ogg", nullptr, 0, 9, 9},
                  {Find, L"\u6b4c\u66f2/\u4f60.ogg", nullptr, 2, 0, 0}}}),
    [](const ::testing::TestParamInfo<InfoCase>& info) { return std::string(info.param.label); });

TEST(PkgInfoFileTest, StoresTheNameAndCheckHashes) {
  CPkgInfoFile file;
  ASSERT_EQ(file.add(L"Dir/File.dat", 1, 2), CPkgInfoFile::eDone);
  CPkgInfoFile::_tInfoRecord rec;
  ASSERT_EQ(file.find(L"dir/file.dat", rec), CPkgInfoFile::eDone);
  // The record keeps the spelling given to add, although the search used lower case. The default
  // table has 1024 slots, so one entry leaves 1023 free.
  EXPECT_EQ(std::u16string(rec.name), u"Dir/File.dat");
  std::vector<unsigned char> b = utf16le("Dir/File.dat");
  EXPECT_EQ(rec.hashA, file.hashBytes(b.data(), b.size(), 1));
  EXPECT_EQ(rec.hashB, file.hashBytes(b.data(), b.size(), 2));
  EXPECT_EQ(file.freeCount(), 1023u);
}

// The first 1024 names fill the default table, and the 1025th makes it grow by 512 slots to 1536,
// leaving 511 free.
TEST(PkgInfoFileTest, GrowsOnceTo1536AndKeepsEveryName) {
  CPkgInfoFile file;
  for (int i = 0; i < 1025; ++i) ASSERT_EQ(file.add(L"name" + std::to_wstring(i), i, 2 * i), CPkgInfoFile::eDone) << i;
  EXPECT_EQ(file.capacity(), 1536u);
  EXPECT_EQ(file.freeCount(), 1536u - 1025u);
  // A name's home slot depends on the capacity, so growing has to place the records anew. A hash
  // of 1100 starts at slot 76 of 1024 but at slot 1100 of 1536. A record left in its old place
  // could no longer be found.
  for (int i = 0; i < 1025; ++i) {
    CPkgInfoFile::_tInfoRecord rec;
    ASSERT_EQ(file.find(L"NAME" + std::to_wstring(i), rec), CPkgInfoFile::eDone) << i;
    EXPECT_EQ(rec.value1, static_cast<uint32_t>(i));
    EXPECT_EQ(rec.value2, static_cast<uint32_t>(2 * i));
  }
}

TEST(PkgInfoFileTest, NameBehindARemovedOneIsStillFound) {
  const uint32_t capacity = 16;
  CPkgInfoFile file(capacity);
  // Two names with the same home slot: the second sits behind the first.
  std::string first, second;
  // With 16 slots, two of the first 17 names must share a home, so the search ends long before
  // 200. Both loops test second, so the first pair found is kept.
  for (int i = 0; i < 200 && second.empty(); ++i)
    for (int j = 0; j < i && second.empty(); ++j)
      if (home(file, "n" + std::to_string(i), capacity) == home(file, "n" + std::to_string(j), capacity)) {
        first = "n" + std::to_string(j);
        second = "n" + std::to_string(i);
      }
  ASSERT_FALSE(second.empty());
  std::wstring a(first.begin(), first.end()), b(second.begin(), second.end());
  ASSERT_EQ(file.add(a, 1, 1), CPkgInfoFile::eDone);
  ASSERT_EQ(file.add(b, 2, 2), CPkgInfoFile::eDone);
  // Removing the first name opens a gap in the probe path of the second. The search has to go on
  // past a removed slot; if it stopped there as at an unused one, b would be lost.
  ASSERT_EQ(file.remove(a), CPkgInfoFile::eDone);
  CPkgInfoFile::_tInfoRecord rec;
  EXPECT_EQ(file.find(b, rec), CPkgInfoFile::eDone);
  EXPECT_EQ(rec.value1, 2u);
  // Add has to look past the gap too before it reuses it, or b would be stored twice and the later
  // remove would leave a copy behind.
  EXPECT_EQ(file.add(b, 3, 3), CPkgInfoFile::eExists);  // no duplicate
  EXPECT_EQ(file.remove(b), CPkgInfoFile::eDone);
  EXPECT_EQ(file.find(b, rec), CPkgInfoFile::eNotFound);
  EXPECT_EQ(file.freeCount(), capacity);
}

TEST(PkgInfoFileTest, FullTableReusesRemovedSlots) {
  CPkgInfoFile file(4);
  for (const wchar_t* n : {L"a", L"b", L"c", L"d"}) ASSERT_EQ(file.add(n, 0, 0), CPkgInfoFile::eDone);
  // All four slots have been used by now, so no untouched slot is left to end a search for a
  // missing name. "e" then takes the slot of "c" without growth, and "f" finds nothing free and
  // grows the table to 516.
  ASSERT_EQ(file.remove(L"c"), CPkgInfoFile::eDone);
  CPkgInfoFile::_tInfoRecord rec;
  EXPECT_EQ(file.find(L"e", rec), CPkgInfoFile::eNotFound);  // the search ends after one round
  EXPECT_EQ(file.add(L"e", 5, 5), CPkgInfoFile::eDone);
  EXPECT_EQ(file.capacity(), 4u);
  EXPECT_EQ(file.add(L"f", 6, 6), CPkgInfoFile::eDone);
  EXPECT_EQ(file.capacity(), 4u + 512u);
  for (const wchar_t* n : {L"a", L"b", L"d", L"e", L"f"}) EXPECT_EQ(file.find(n, rec), CPkgInfoFile::eDone);
}

TEST(PkgInfoFileTest, NamesThatDoNotFitAreRefused) {
  CPkgInfoFile file;
  // The longest name accepted has 259 characters; 260 is one too many.
  EXPECT_EQ(file.add(std::wstring(259, L'x'), 1, 1), CPkgInfoFile::eDone);
  EXPECT_EQ(file.add(std::wstring(260, L'y'), 1, 1), CPkgInfoFile::eInvalidName);
  // The explicit length of 3 keeps the inner null in the string; the literal alone would end after
  // "a".
  EXPECT_EQ(file.add(std::wstring(L"a\0b", 3), 1, 1), CPkgInfoFile::eInvalidName);
  // A refused rename must leave the entry as it was: the old name is still found below, and the
  // free count shows a single entry.
  EXPECT_EQ(file.modify(std::wstring(259, L'x'), std::wstring(300, L'z')), CPkgInfoFile::eInvalidName);
  CPkgInfoFile::_tInfoRecord rec;
  EXPECT_EQ(file.find(std::wstring(259, L'X'), rec), CPkgInfoFile::eDone);
  EXPECT_EQ(file.freeCount(), 1023u);
}

class BundleIndexTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.ok()); }
  // Widens the path byte by byte, which is right for ASCII paths.
  std::wstring path(const std::string& name) const {
    std::string p = dir.file(name);
    return std::wstring(p.begin(), p.end());
  }
  testsupport::TempDir dir{"stagecore-pkg"};
};

TEST_F(BundleIndexTest, CreateOpenAndFree) {
  Ci::CBundleIndex index;
  EXPECT_EQ(index.open(path("a.pkg")), nullptr);  // not there yet
  EXPECT_EQ(index.create(path("missing/a.pkg")), nullptr);
  Ci::CPkgArchive* created = index.create(path("a.pkg"));
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(created->valid());
  EXPECT_EQ(created->head().magic, 0xE45362Bu);
  Ci::CPkgArchive* opened = index.open(path("a.pkg"));
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->openFlag(), Ci::CPkgArchive::eOpen);
  EXPECT_EQ(index.size(), 2u);

  // Entries are matched by pointer, not by path. This archive names the same file as the two held
  // ones, yet freeing it changes nothing. The failed open and create above left no entry either,
  // hence the size of 2.
  Ci::CPkgArchive stranger(path("a.pkg"), Ci::CPkgArchive::eOpen);
  index.free(&stranger);  // not held: ignored
  EXPECT_EQ(index.size(), 2u);
  EXPECT_TRUE(stranger.valid());
  index.free(created);
  EXPECT_EQ(index.size(), 1u);
}

TEST(PkgInfoTreeTest, IsABmwDocument) {
  Ci::CPkgInfoTree tree;
  ASSERT_NE(tree.get(), nullptr);
  tree.get()->appendChildNode("pkg");
  std::string bytes;
  ASSERT_TRUE(tree.saveToBuffer(bytes));
  Ci::CPkgInfoTree back;
  // The length is passed along because load takes a pointer and a size, not a terminated string.
  ASSERT_TRUE(back.load(bytes.data(), static_cast<unsigned long>(bytes.size())));
  ASSERT_EQ(back.get()->getChildNodeNum(), 1);
  EXPECT_EQ(back.get()->getChildNode(0)->getName(), "pkg");
}

TEST(PkgDatastreamTest, ReadsNothing) {
  Ci::CPkgDatastream stream;
  char buf[4];
  // Asking for 4 bytes gives 0, and the stream reports its end.
  EXPECT_EQ(stream.read(buf, 4), 0u);
  EXPECT_TRUE(stream.eof());
  EXPECT_EQ(stream.size(), 0u);
  EXPECT_EQ(stream.tell(), 0u);
  EXPECT_EQ(stream.getAsString(), "");
}

}  // namespace
