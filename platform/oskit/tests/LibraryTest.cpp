/*
 * Opens a test plug-in by its Windows-style name on Linux and follows it from name to path, to
 * exported functions, to the error text kept after a failure. The opening tests rely on a plug-in
 * built as liboskit_testplug.so in the program folder. Each test has its own library object, so no
 * state passes between them.
 */
#include <gtest/gtest.h>

#include "TestPlugin.h"
#include "oskit/Library.h"
#include "oskit/Path.h"

namespace {

TEST(Library, OpensTestPluginByWindowsNameAndResolvesItsFactory) {
  for (const char* name : {"oskit_testplug.dll", "oskit_testplug.DLL", "oskit_testplug"}) {
    SCOPED_TRACE(name);
    Os::CLibrary lib;
    ASSERT_TRUE(lib.open(name)) << lib.lastError();
    EXPECT_TRUE(lib.isOpen());
    EXPECT_EQ(lib.path(), Os::programFolder() + "/liboskit_testplug.so");
    auto create = lib.function<CreateTestPluginFn>("CreateTestPlugin");
    auto destroy = lib.function<DestroyTestPluginFn>("DestroyTestPlugin");
    ASSERT_NE(create, nullptr) << lib.lastError();
    ASSERT_NE(destroy, nullptr) << lib.lastError();
    ITestPlugin* plugin = create();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->answer(), 42);
    // The plug-in has to be destroyed before close(), because the code of destroy lives inside the
    // library.
    destroy(plugin);
    lib.close();
    EXPECT_FALSE(lib.isOpen());
  }
}

TEST(Library, MissingLibraryGivesAClearError) {
  Os::CLibrary lib;
  EXPECT_FALSE(lib.open("nosuchplugin.dll"));
  EXPECT_FALSE(lib.isOpen());
  EXPECT_NE(lib.lastError().find("nosuchplugin.dll"), std::string::npos) << lib.lastError();
  EXPECT_NE(lib.lastError().find("libnosuchplugin.so"), std::string::npos) << lib.lastError();
  EXPECT_EQ(lib.symbol("CreateTestPlugin"), nullptr);
  // This lookup replaces the error that the failed open left, so the two checks of that text come
  // first.
  EXPECT_NE(lib.lastError().find("no library is open"), std::string::npos) << lib.lastError();
  EXPECT_FALSE(lib.open(""));
  EXPECT_FALSE(lib.lastError().empty());
}

TEST(Library, MissingSymbolGivesAClearError) {
  Os::CLibrary lib;
  ASSERT_TRUE(lib.open("oskit_testplug.dll")) << lib.lastError();
  EXPECT_EQ(lib.symbol("NoSuchFactory"), nullptr);
  EXPECT_NE(lib.lastError().find("NoSuchFactory"), std::string::npos) << lib.lastError();
  EXPECT_EQ(lib.symbol(nullptr), nullptr);
  // Only the contract is exported: the plug-in's internal class is not visible by name.
  EXPECT_EQ(lib.symbol("_ZNK12_GLOBAL__N_111CTestPlugin6answerEv"), nullptr);
  EXPECT_NE(lib.symbol("CreateTestPlugin"), nullptr);
  // A successful lookup clears the error that the failed ones before it left behind.
  EXPECT_TRUE(lib.lastError().empty());
}

TEST(Library, MovedLibraryStaysOpen) {
  Os::CLibrary a;
  ASSERT_TRUE(a.open("oskit_testplug.dll"));
  Os::CLibrary b(std::move(a));
  EXPECT_FALSE(a.isOpen());
  EXPECT_TRUE(b.isOpen());
  EXPECT_NE(b.symbol("CreateTestPlugin"), nullptr);
}

struct NameCase {
  const char* name;
  std::string path;
};

TEST(Library, NameMapping) {
  const std::string dir = Os::programFolder();
  // A .dll ending of either case is dropped and the last path part gets "lib" and ".so", so
  // plugins\fx.dll becomes plugins/libfx.so under the program folder. A name already in the Linux
  // form, such as libz.so, passes through without a folder.
  const NameCase cases[] = {
      {"roomlink.dll", dir + "/libroomlink.so"},
      {"StreamHub.dll", dir + "/libStreamHub.so"},
      {"Codec.DLL", dir + "/libCodec.so"},
      {"tuneplayer", dir + "/libtuneplayer.so"},
      {"libz.so", "libz.so"},
      {"plugins\\fx.dll", dir + "/plugins/libfx.so"},
      {"/opt/x/libfx.so", "/opt/x/libfx.so"},
      {"/opt/x/fx.dll", "/opt/x/libfx.so"},
  };
  for (const NameCase& c : cases) EXPECT_EQ(Os::libraryPath(c.name), c.path) << c.name;
}

}  // namespace
