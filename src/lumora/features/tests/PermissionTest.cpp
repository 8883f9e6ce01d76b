// The room permission table: files and checks as one table, the reading rules of the bit
// lists, and a read-only "rightEx.xml" opened for reading only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "lumora/features/CPermissionManagerEx.h"
#include "support/TempDir.h"
#include "vela_root/testing/RecordingLog.h"

namespace {

// Loads "rightEx.xml" from a folder into a permission table and asks the table who may do what.
// Roles and VIP levels are turned into positions, an option's list says which positions are
// granted, and a type-2 option also looks at the target's position. The file cases pair an XML
// text with checks on the table it yields, so a reading rule shows up as a granted or denied
// check. Further tests cover the shipped table, the mapping to positions and the way the file is
// opened.
const char* const kNoFile = nullptr;

// A check: actor role, VIP, flag, target role, VIP, flag, option, expected.
struct Check {
  // The three target fields are -1 when a check is asked without a target.
  int actor, actorVip, actorFlag, target, targetVip, targetFlag, option;
  bool granted;
};

// A file that is absent or malformed still has checks: its table has to deny them, not merely
// report the failed load.
struct FileCase {
  const char* what;
  const char* xml;  // null: no file
  bool loads;
  std::vector<Check> checks;
};

// A VIP level of 100 to 199 stands on position 10, so role 1005 with level 150 is granted, but
// only with flag 1. Level 250 stands on position 11 and is denied.
const char* const kType1Position10 =
    "<rights><rightdetail type=\"1\" optionid=\"2\"><USER userid=\"10\" property=\"1\"/></rightdetail></rights>";

// The outer USER is the actor's position and the nested ones are the targets' positions. Role 1000
// (position 1) may act on role 1005 (position 0) and on VIP levels 200 to 299 (position 11). The
// root element's name does not matter.
const char* const kType2Owner =
    "<?xml version=\"1.0\" encoding=\"gbk\"?><anything>"
    "<rightdetail type=\"2\" optionid=\"9\">"
    "<USER userid=\"1\" property=\"1\"><USER userid=\"0\" property=\"1\"/><USER userid=\"11\" property=\"1\"/></USER>"
    "</rightdetail></anything>";

// Entries 4 and 6 come before the 20 and count, which grants roles 1002 and 1004. Entry 7 comes
// after it and is not read, so role 1006 is denied.
const char* const kListEnds =
    "<r><rightdetail type=\"1\" optionid=\"5\">"
    "<USER userid=\"4\" property=\"1\"/><USER userid=\"6\" property=\"1\"/>"
    "<USER userid=\"20\" property=\"1\"/><USER userid=\"7\" property=\"1\"/></rightdetail></r>";

// Property 2 is enough in a type-1 list, so role 1003 on position 5 is granted option 7. As a
// type-2 actor's property it is not, so role 1002 on position 4 is denied option 8.
const char* const kReadingRules =
    "<r><rightdetail type=\"1\" optionid=\"7\">"
    "<USER userid=\"4\"/>"                                                    // no property: skipped
    "<USER userid=\"-3\" property=\"1\"/>"                                    // negative position: skipped
    "<USER userid=\"5\" property=\"2\"/>"                                     // nonzero grants
    "<USER userid=\"6\" property=\"1\"/><USER userid=\"6\" property=\"0\"/>"  // 0 removes
    "</rightdetail>"
    "<rightdetail type=\"2\" optionid=\"8\">"
    "<USER userid=\"4\" property=\"2\"><USER userid=\"0\" property=\"1\"/></USER>"  // actor must have 1
    "<USER userid=\"5\" property=\"1\"><USER userid=\"0\" property=\"1\"/></USER>"
    "</rightdetail></r>";

// A later element replaces the earlier one for the same option and is not merged with it: option 3
// loses position 0 and keeps only position 6. The type is replaced too, so option 4 becomes type
// 2, and option 13 ends with type 7, which grants nothing.
const char* const kSecondWins =
    "<r><rightdetail type=\"1\" optionid=\"3\"><USER userid=\"0\" property=\"1\"/></rightdetail>"
    "<rightdetail type=\"1\" optionid=\"3\"><USER userid=\"6\" property=\"1\"/></rightdetail>"
    "<rightdetail type=\"1\" optionid=\"4\"><USER userid=\"0\" property=\"1\"/></rightdetail>"
    "<rightdetail type=\"2\" optionid=\"4\"><USER userid=\"1\" property=\"1\"><USER userid=\"0\" "
    "property=\"1\"/></USER>"
    "</rightdetail>"
    "<rightdetail type=\"1\" optionid=\"13\"><USER userid=\"1\" property=\"1\"/></rightdetail>"
    "<rightdetail type=\"7\" optionid=\"13\"><USER userid=\"1\" property=\"1\"/></rightdetail></r>";

// Skipped elements do not make the load fail. The check on option 49 shows that the entry for 50
// was not stored under its neighbour.
const char* const kIgnored =
    "<r><rightdetail type=\"1\" optionid=\"50\"><USER userid=\"0\" property=\"1\"/></rightdetail>"
    "<rightdetail optionid=\"1\"><USER userid=\"0\" property=\"1\"/></rightdetail>"
    "<rightdetail type=\"1\" optionid=\"-1\"><USER userid=\"0\" property=\"1\"/></rightdetail>"
    "<other type=\"1\" optionid=\"2\"><USER userid=\"0\" property=\"1\"/></other></r>";

const std::vector<FileCase>& fileCases() {
  static const std::vector<FileCase> cases = {
      {"no file",
       kNoFile,
       false,
       {{1005, 0, 0, -1, -1, -1, 2, false}, {1000, 0, 0, 1005, 0, 0, 9, false}, {1000, 0, 0, 1005, 0, 0, 10, false}}},
      {"malformed XML",
       "<r><rightdetail type=\"1\" optionid=\"2\"><USER userid=\"0\"",
       false,
       {{1005, 0, 0, -1, -1, -1, 2, false}, {1006, 0, 0, 1005, 0, 0, 9, false}, {1006, 0, 0, 1005, 0, 0, 10, false}}},
      {"type 1 granting position 10",
       kType1Position10,
       true,
       {{1005, 150, 1, -1, -1, -1, 2, true},
        {1005, 150, 0, -1, -1, -1, 2, false},
        {1005, 150, 2, -1, -1, -1, 2, false},
        {999, 150, 1, -1, -1, -1, 2, false},
        {1005, 0, 0, -1, -1, -1, 2, false},
        {1005, 250, 1, -1, -1, -1, 2, false},
        {1005, 150, 1, 1000, 0, 0, 2, true}}},  // a type-1 option ignores the target
      {"type 2, the owner on positions 0 and 11",
       kType2Owner,
       true,
       {{1000, 0, 0, 1005, 0, 0, 9, true},
        {1000, 0, 0, 1005, 250, 1, 9, true},
        {1000, 0, 0, 1005, 350, 1, 9, false},
        {1000, 0, 0, 1005, 350, 0, 9, true},  // without its flag the VIP level does not count
        {1000, 0, 0, -1, -1, -1, 9, false},   // asked without a target
        {1000, 0, 0, 1004, 0, 0, 9, false},
        {1005, 0, 0, 1005, 0, 0, 9, false},
        {1005, 150, 1, 1005, 0, 0, 9, false},
        {999, 0, 0, 1005, 0, 0, 9, false}}},
      {"a position above 19 ends its list",
       kListEnds,
       true,
       {{1002, 0, 0, -1, -1, -1, 5, true}, {1004, 0, 0, -1, -1, -1, 5, true}, {1006, 0, 0, -1, -1, -1, 5, false}}},
      {"reading rules",
       kReadingRules,
       true,
       {{1002, 0, 0, -1, -1, -1, 7, false},
        {1003, 0, 0, -1, -1, -1, 7, true},
        {1004, 0, 0, -1, -1, -1, 7, false},
        {1002, 0, 0, 1005, 0, 0, 8, false},
        {1003, 0, 0, 1005, 0, 0, 8, true}}},
      {"the second of two elements wins",
       kSecondWins,
       true,
       {{1005, 0, 0, -1, -1, -1, 3, false},
        {1004, 0, 0, -1, -1, -1, 3, true},
        {1005, 0, 0, -1, -1, -1, 4, false},  // now type 2: without a target it denies
        {1000, 0, 0, 1005, 0, 0, 4, true},
        {1000, 0, 0, -1, -1, -1, 13, false}}},  // another type denies
      {"ignored elements",
       kIgnored,
       true,
       {{1005, 0, 0, -1, -1, -1, 1, false}, {1005, 0, 0, -1, -1, -1, 2, false}, {1005, 0, 0, -1, -1, -1, 49, false}}},
  };
  return cases;
}

void writeFile(const std::string& path, const std::string& text) {
  // The stream closes when the function returns, so the text is completely on disk before a table
  // loads it.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

TEST(Permissions, FilesAndChecks) {
  testlog::Scope log;
  for (const FileCase& c : fileCases()) {
    // Each case gets its own folder and table, so no option can carry over from the file before.
    testsupport::TempDir folder;
    if (c.xml) writeFile(folder.path() + "/rightEx.xml", c.xml);
    CPermissionManagerEx table;
    EXPECT_EQ(table.load(folder.path()), c.loads) << c.what;
    for (const Check& k : c.checks)
      EXPECT_EQ(table.checkPermission(k.actor, k.actorVip, k.actorFlag, k.target, k.targetVip, k.targetFlag, k.option),
                k.granted)
          << c.what << ": " << k.actor << "/" << k.actorVip << "/" << k.actorFlag << " on " << k.target << "/"
          << k.targetVip << "/" << k.targetFlag << " option " << k.option;
  }
  // A table that was never loaded answers too: an option above the range and a negative one are
  // denied.
  CPermissionManagerEx table;
  EXPECT_FALSE(table.checkPermission(1000, 0, 0, -1, -1, -1, 50));
  EXPECT_FALSE(table.checkPermission(1000, 0, 0, -1, -1, -1, -1));
}

// The table shipped beside the program: each role acts on the roles below it, the GM on all.
TEST(Permissions, TheShippedTableGrantsByRank) {
  testlog::Scope log;
  CPermissionManagerEx table;
  // The checks below mean nothing without the table, so a failed load stops the test here.
  ASSERT_TRUE(table.load(SHIPPED_PROGRAM_FOLDER));
  // The target's VIP level and flag are 0 in these checks. In the pair for option 3 only the
  // actor's level differs: 150 stands on position 10 and is granted, 50 stands on position 9 and
  // is denied.
  const struct {
    int actor, actorVip, actorFlag, target, option;
    bool granted;
  } checks[] = {
      {1000, 0, 0, 1005, 10, true},  {1005, 0, 0, 1000, 10, false}, {1002, 0, 0, 1001, 10, false},
      {1002, 0, 0, 1004, 9, true},   {1006, 0, 0, 1000, 10, true},  {1003, 0, 0, -1, 5, true},
      {1005, 0, 0, -1, 5, false},    {1004, 0, 0, -1, 2, true},     {1005, 0, 0, -1, 2, false},
      {1005, 150, 1, -1, 3, true},   {1005, 50, 1, -1, 3, false},   {1000, 0, 0, 1004, 23, true},
      {1001, 0, 0, 1004, 24, false}, {1000, 0, 0, -1, 18, true},    {1000, 0, 0, 1005, 18, true},
      {1005, 0, 0, -1, 26, false},   {1001, 0, 0, -1, 26, true},    {1004, 0, 0, 1005, 14, false},
  };
  for (const auto& k : checks)
    EXPECT_EQ(table.checkPermission(k.actor, k.actorVip, k.actorFlag, k.target, 0, 0, k.option), k.granted)
        << k.actor << "/" << k.actorVip << " on " << k.target << " option " << k.option;
  // A line that names the class would mean the shipped file gave it something to report.
  for (const testlog::Line& line : log.lines())
    EXPECT_EQ(line.text.find("CPermissionManagerEx"), std::string::npos) << line.text;
}

// Codes 1 to 499 fall into bands of a hundred on positions 9 to 13: 99 gives 9, 100 gives 10 and
// 399 gives 12. The roles have their own positions from 0 to 8, with 0 and 1005 sharing position
// 0. Codes outside both, such as 500, 999, 1007 or a negative one, give -1.
TEST(Permissions, RolePositions) {
  struct Case {
    int code, position;
  };
  const Case cases[] = {{0, 0},    {1005, 0}, {1000, 1}, {1002, 4},  {1003, 5},  {1004, 6}, {1006, 7}, {1001, 8},
                        {1, 9},    {99, 9},   {100, 10}, {199, 10},  {200, 11},  {399, 12}, {400, 13}, {499, 13},
                        {500, -1}, {999, -1}, {-1, -1},  {1007, -1}, {2000, -1}, {-500, -1}};
  for (const Case& c : cases) EXPECT_EQ(CPermissionManagerEx::rolePosition(c.code), c.position) << c.code;
}

TEST(Permissions, AReadOnlyFileIsOpenedForReadingOnly) {
  testsupport::TempDir folder;
  const std::string path = folder.path() + "/rightEx.xml";
  writeFile(path, kType1Position10);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // Root may open the file for writing anyway: watch how it is closed instead.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Added after writeFile has closed the file and before the load, so the write that created it is
  // not seen and the close by the load is.
  ASSERT_GE(::inotify_add_watch(watch, path.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE), 0);
  CPermissionManagerEx table;
  EXPECT_TRUE(table.load(folder.path()));
  EXPECT_TRUE(table.checkPermission(1005, 150, 1, -1, -1, -1, 2));
  uint32_t seen = 0;
  // Events are read in place through a cast, so the buffer needs the alignment of inotify_event.
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(watch, buffer, sizeof(buffer));
    // The descriptor does not block, so an empty queue makes read fail and ends the loop instead
    // of hanging the test.
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      seen |= event->mask;
      // Events differ in length: the fixed part is followed by len bytes of name, so the next one
      // starts after both.
      at += ssize_t(sizeof(inotify_event) + event->len);
    }
  }
  ::close(watch);
  // The kernel reports the close by how the file was opened, even if nothing was written, so the
  // two masks tell a read-only open from a writable one.
  EXPECT_TRUE(seen & IN_CLOSE_NOWRITE);
  EXPECT_FALSE(seen & IN_CLOSE_WRITE);
  ::chmod(path.c_str(), 0644);
}

}  // namespace
