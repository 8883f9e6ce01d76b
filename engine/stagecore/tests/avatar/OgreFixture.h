#pragma once
// Headless OGRE for the avatar tests and benchmark, with generated assets:
//   avatar_body.mesh on avatar_body.skeleton (bones "root", "tip";
//   animations "A" 2 s, "B" 1 s) and avatar_extra.skeleton ("C" 3 s, same bones).
#include <string>

namespace Ogre {
class Root;
class SceneManager;
class DefaultHardwareBufferManager;
class LogManager;
}

namespace avatar_test {

constexpr float kLengthA = 2.0f;
constexpr float kLengthB = 1.0f;
constexpr float kLengthC = 3.0f;

extern const char* const kMeshFile;
extern const char* const kSkeletonFile;
extern const char* const kExtraSkeletonFile;

// Writes the assets into a folder with the engine's serializers.
void writeAssets(const std::string& folder);

// One engine per process: Root without a render system, scene manager
// "DefaultSceneManager", the assets in the default resource group.
class Engine {
 public:
  static Engine& get();
  Ogre::SceneManager* sceneMgr() const { return m_sceneMgr; }
  const std::string& folder() const { return m_folder; }

 private:
  Engine();
  Ogre::LogManager* m_log = nullptr;
  Ogre::Root* m_root = nullptr;
  Ogre::DefaultHardwareBufferManager* m_buffers = nullptr;
  Ogre::SceneManager* m_sceneMgr = nullptr;
  std::string m_folder;
};

}  // namespace avatar_test
