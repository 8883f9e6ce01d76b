/*
 * Runs the CSV parser over a table of small texts and then over real files. The same parse name
 * serves both: a const char* is the text itself, a std::string is the path of a file. Results go
 * into a table passed by the caller, and the tests fix when that table is replaced, partly filled,
 * cleared or left alone.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "basekit/CFileCsv.h"

namespace {

using Co::CsvTable;

// One text with its verdict and, for good texts, the expected rows.
struct GrammarCase {
  const char* name;
  std::string text;
  bool ok;
  CsvTable rows;  // checked only when ok
};

TEST(CFileCsvGrammar, Cases) {
  // Blanks matter only around quotes: a line of blanks is a row with one field, while an empty
  // line gives no row at all. An empty quoted field does make a row.
  const GrammarCase cases[] = {
      {"comma and line feed", ",\n", true, {{"", ""}}},
      {"final line end adds no row", "a,b\n", true, {{"a", "b"}}},
      {"empty line between rows", "a\n\nb", true, {{"a"}, {"b"}}},
      {"blanks kept around unquoted field", "  a  ", true, {{"  a  "}}},
      {"blanks outside quotes dropped", "  \"  a  \"  ", true, {{"  a  "}}},
      {"tabs outside quotes dropped", "\t\"x\"\t,y", true, {{"x", "y"}}},
      {"quoted comma, line feed and quote", "\"a,b\nc\"\"d\"", true, {{"a,b\nc\"d"}}},
      {"two doubled quotes", "\"\"\"\"\"\"", true, {{"\"\""}}},
      {"empty quoted field is a row", "\"\"", true, {{""}}},
      {"quote inside unquoted field", "a\"b", false, {}},
      {"characters after a quoted field", "\"a\"x,b", false, {}},
      {"missing closing quote", "\"abc", false, {}},
      {"empty text", "", true, {}},
      {"line with only blanks", "a\n  \nb", true, {{"a"}, {"  "}, {"b"}}},
      {"carriage return ends a line", "a\rb", true, {{"a"}, {"b"}}},
      {"line feed ends a line", "a\nb", true, {{"a"}, {"b"}}},
      {"both together end one line", "a\r\nb", true, {{"a"}, {"b"}}},
      {"carriage return twice is an empty line", "a\r\rb", true, {{"a"}, {"b"}}},
      {"several rows and fields", "1,2,3\r\nx,,z\r\n", true, {{"1", "2", "3"}, {"x", "", "z"}}},
      {"high bytes are kept", "\xC4\xE3,\xBA\xC3", true, {{"\xC4\xE3", "\xBA\xC3"}}},
  };
  Co::CFileCsv csv;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The old row must be gone after a successful parse, even for the empty text, which succeeds
    // with no rows.
    CsvTable rows{{"stale"}};
    // c_str() selects the overload that parses text; passing the std::string would open a file of
    // that name.
    EXPECT_EQ(csv.parse(c.text.c_str(), rows), c.ok);
    if (c.ok) {
      EXPECT_EQ(rows, c.rows);
    }
  }
}

TEST(CFileCsvGrammar, FailureKeepsTheRowsBeforeIt) {
  Co::CFileCsv csv;
  CsvTable rows;
  // The second line fails at the quote inside an unquoted field, after the row "a,b" is complete.
  EXPECT_FALSE(csv.parse("a,b\nc\"d\ne", rows));
  // At least one row, so the test does not settle whether the unfinished row is also present.
  ASSERT_GE(rows.size(), 1u);
  EXPECT_EQ(rows[0], (Co::CsvRow{"a", "b"}));
  // The cast picks the text overload. A null text fails, but unlike a syntax error it also clears
  // the rows.
  EXPECT_FALSE(csv.parse(static_cast<const char*>(nullptr), rows));
  EXPECT_TRUE(rows.empty());
}

class CFileCsvFile : public ::testing::Test {
 protected:
  void SetUp() override { path = ::testing::TempDir() + "csv_" + std::to_string(getpid()) + ".csv"; }
  void TearDown() override { std::remove(path.c_str()); }
  void write(const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
  }
  std::string path;
};

TEST_F(CFileCsvFile, ReadsTheWholeFile) {
  write("id,name\r\n1,\"x, y\"\r\n");
  Co::CFileCsv csv;
  CsvTable rows;
  ASSERT_TRUE(csv.parse(path, rows));
  EXPECT_EQ(rows, (CsvTable{{"id", "name"}, {"1", "x, y"}}));
}

TEST_F(CFileCsvFile, TextEndsAtAZeroByte) {
  // The explicit length of 13 carries the zero byte into the file. The stray quote behind it would
  // make the parse fail if it were read.
  write(std::string("a,b\n\0garbage\"", 13));
  Co::CFileCsv csv;
  CsvTable rows;
  ASSERT_TRUE(csv.parse(path, rows));
  EXPECT_EQ(rows, (CsvTable{{"a", "b"}}));
}

TEST_F(CFileCsvFile, EmptyOrMissingFileLeavesTheResult) {
  write("");
  Co::CFileCsv csv;
  CsvTable rows{{"kept"}};
  // An empty file fails and keeps the rows, unlike an empty text, which succeeds and clears them.
  EXPECT_FALSE(csv.parse(path, rows));
  EXPECT_FALSE(csv.parse(path + ".none", rows));
  EXPECT_EQ(rows, (CsvTable{{"kept"}}));
}

}  // namespace
