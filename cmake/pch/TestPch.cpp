// Owner of the test programs' shared precompiled header; it runs no test.
#include <gtest/gtest.h>
