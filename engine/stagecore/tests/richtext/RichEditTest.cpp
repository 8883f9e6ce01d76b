#include <gtest/gtest.h>
TEST(RichPending2, Builds) { EXPECT_TRUE(true); }
