/*
 * Checks that the plugins, resource folders and media files the engine is configured with exist on
 * disk, by parsing the staged lists with OGRE's own reader and testing each path, without starting
 * OGRE.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include <OgreConfigFile.h>

namespace {

// stat succeeds for folders as well as files, which the check of resource locations needs.
bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The staged tree: programs in <stage>/bin/release, media in <stage>/media.
const std::string kBin = std::string(STAGECORE_PLUGIN_DIR) + "/";
const std::string kMedia = kBin + "../../media/engine/";

}  // namespace

TEST(EngineMedia, PluginListNamesPluginsThatExist) {
  Ogre::ConfigFile list;
  list.load(kMedia + "plugins.cfg");
  const std::string folder = list.getSetting("PluginFolder");
  ASSERT_FALSE(folder.empty());
  const Ogre::StringVector plugins = list.getMultiSetting("Plugin");
  EXPECT_EQ(plugins, (Ogre::StringVector{"RenderSystem_GL", "Codec_STBI", "Plugin_ParticleFX"}));
  // The list holds bare names, so RenderSystem_GL is looked for as RenderSystem_GL.so.1.12.10. A
  // different OGRE version means changing the suffix here and below.
  for (const std::string& name : plugins) EXPECT_TRUE(exists(folder + "/" + name + ".so.1.12.10")) << name;
  const Ogre::StringVector ours = list.getMultiSetting("ProgramPlugin");
  ASSERT_EQ(ours, Ogre::StringVector{"bundlefs"});
  EXPECT_TRUE(exists(kBin + "bundlefs.so.1.12.10"));
}

TEST(EngineMedia, ResourceLocationsResolveFromTheProgramFolder) {
  Ogre::ConfigFile resources;
  resources.load(kMedia + "resources.cfg", "\t:=", true);
  int locations = 0;
  for (const auto& section : resources.getSettingsBySection()) {
    for (const auto& setting : section.second) {
      EXPECT_EQ(setting.first, "FileSystem") << section.first;
      // An absolute path is used as it stands; others start from the program folder.
      const std::string path = setting.second[0] == '/' ? setting.second : kBin + setting.second;
      EXPECT_TRUE(exists(path)) << section.first << ": " << path;
      // Counted because a list that parsed to nothing would pass the loops without a single check.
      ++locations;
    }
  }
  EXPECT_GE(locations, 5);  // four groups, two font folders
  for (const char* file :
       {"gui/schemes/TaharezLook.scheme", "gui/imagesets/TaharezLook.imageset", "gui/imagesets/TaharezLook.png",
        "gui/looknfeel/TaharezLook.looknfeel", "gui/fonts/simhei12.font", "gui/fonts/simhei16.font", "ogre.cfg"}) {
    EXPECT_TRUE(exists(kMedia + file)) << file;
  }
}
