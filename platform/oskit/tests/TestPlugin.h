#pragma once
// Interface of the test plug-in that the library tests load by name.
#define TESTPLUG_API __attribute__((visibility("default")))

struct TESTPLUG_API ITestPlugin {
  virtual ~ITestPlugin() = default;
  virtual int answer() const = 0;
};

extern "C" {
typedef ITestPlugin* (*CreateTestPluginFn)();
typedef void (*DestroyTestPluginFn)(ITestPlugin*);
}
