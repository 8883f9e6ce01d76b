#pragma once
// A fresh folder for one test, removed with everything in it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempDir.h"

class TempDir : public testsupport::TempDir {
 public:
  TempDir() : testsupport::TempDir("bundlezip") {}
};
