// The plug-in beside an engine that lacks one of its entry points.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "oskit/Library.h"
#include "scoring/IGrade.h"

namespace {

// True while the process holds the stub engine (probed without loading it).
bool stubHeld() {
  void* h = dlopen(STUB_ENGINE_SO, RTLD_LAZY | RTLD_NOLOAD);
  if (!h) return false;
  dlclose(h);
  return true;
}

TEST(GradeStubEngine, IncompleteEngineIsRefusedAndHeldUntilUnload) {
  Os::CLibrary plugin;
  ASSERT_TRUE(plugin.open(NOTEMETER_SO)) << plugin.lastError();
  auto create = plugin.function<CreateGradeObjectFn>("CreateGradeObject");
  ASSERT_NE(create, nullptr);
  IGrade* grade = create();
  ASSERT_NE(grade, nullptr);
  ASSERT_FALSE(stubHeld());

  EXPECT_FALSE(grade->load()) << "TJE_GetIfAutoTone is missing";
  EXPECT_TRUE(stubHeld()) << "the library stays held after a missing name";
  EXPECT_FALSE(grade->InitDefault("/tmp/")) << "not loaded";
  EXPECT_EQ(grade->sentenceChanged(0, nullptr, nullptr, nullptr), 0);

  EXPECT_FALSE(grade->load()) << "a held library is not bound again";
  EXPECT_TRUE(stubHeld());

  grade->unload();
  EXPECT_FALSE(stubHeld());
  EXPECT_FALSE(grade->load());
  EXPECT_TRUE(stubHeld());
  grade->release();
  EXPECT_FALSE(stubHeld()) << "release unloads";
}

}  // namespace
