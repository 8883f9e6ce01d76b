/*
 * Runs short scripts of frees and requests against an id pool and compares the ids it issues with
 * an expected list. Each case gets a new pool, so counting starts at 1 again.
 */
#include "stagecore/UniqueId.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// A script of steps: a positive number frees that id, 0 asks for an id.
struct IdCase {
  const char* name;
  std::vector<int> steps;
  std::vector<int> issued;
};

void PrintTo(const IdCase& c, std::ostream* os) { *os << c.name; }

class UniqueIdTest : public ::testing::TestWithParam<IdCase> {};

TEST_P(UniqueIdTest, IssuesIdsInOrder) {
  const IdCase& c = GetParam();
  Ci::CUniqueId pool;
  std::vector<int> issued;
  for (int step : c.steps) {
    if (step == 0)
      issued.push_back(pool.genUniqueId());
    else
      pool.freeUniqueId(step);
  }
  EXPECT_EQ(issued, c.issued);
}

// In lastFreedFirst 5 and then 3 are freed, so the next requests give 3, then 5, then 6 from the
// counter. freedTwice shows that duplicates are kept: 7 comes out twice.
INSTANTIATE_TEST_SUITE_P(
    Cases, UniqueIdTest,
    ::testing::Values(IdCase{"counts", {0, 0, 0}, {1, 2, 3}},
                      IdCase{"freedComesBack", {0, 0, 0, 2, 0, 0}, {1, 2, 3, 2, 4}},
                      IdCase{"lastFreedFirst", {0, 0, 0, 0, 0, 5, 3, 0, 0, 0}, {1, 2, 3, 4, 5, 3, 5, 6}},
                      IdCase{"freedTwice", {7, 7, 0, 0, 0}, {7, 7, 1}}, IdCase{"neverIssued", {0, 9, 0, 0}, {1, 9, 2}}),
    [](const ::testing::TestParamInfo<IdCase>& info) { return std::string(info.param.name); });

}  // namespace
