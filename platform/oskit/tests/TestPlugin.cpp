/*
 * Builds the plug-in, whose object answers 42; creation and destruction are both exported, so new
 * and delete run inside the same module.
 */
#include "TestPlugin.h"

namespace {
class CTestPlugin : public ITestPlugin {
 public:
  int answer() const override { return 42; }
};
}  // namespace

extern "C" TESTPLUG_API ITestPlugin* CreateTestPlugin() { return new CTestPlugin; }
extern "C" TESTPLUG_API void DestroyTestPlugin(ITestPlugin* p) { delete p; }
