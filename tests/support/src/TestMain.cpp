// The main of every test program: GoogleTest's own, except that a run whose cases were
// all skipped (no display, say) ends with 77, which CTest reports as skipped. A run
// with a failing case fails, whatever else was skipped.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  const testing::UnitTest& run = *testing::UnitTest::GetInstance();
  if (result == 0 && run.test_to_run_count() > 0 && run.skipped_test_count() == run.test_to_run_count()) return 77;
  return result;
}
