#pragma once
// Headless OGRE for the avatar tests and benchmark, with generated assets:
//   avatar_body.mesh on avatar_body.skeleton (bones "root", "tip";
//   animations "A" 2 s, "B" 1 s) and avatar_extra.skeleton ("C" 3 s, same bones).
// Skin assets (quads): the parts part_head / part_torso / part_legs on
// avatar_body.skeleton (torso with a diffuse colour element, legs on shared
// geometry), six_bones.mesh (six assignments per vertex), static.mesh (no
// skeleton), multi_sub.mesh (two sub-meshes on mat_shared, one on a material
// that does not exist) and tex_<kind>.mesh whose material mat_tex_<kind> holds
// the units listed in kTextureMaterials. Materials come from "avatar_skin.material".
#include <memory>
#include <string>
#include <vector>

#include "support/HeadlessOgre.h"
#include "support/TempDir.h"

namespace avatar_test {

constexpr float kLengthA = 2.0f;
constexpr float kLengthB = 1.0f;
constexpr float kLengthC = 3.0f;

extern const char* const kMeshFile;
extern const char* const kSkeletonFile;
extern const char* const kExtraSkeletonFile;

struct TextureMaterial {
  const char* kind;                // mesh tex_<kind>.mesh, material mat_tex_<kind>
  std::vector<std::string> units;  // texture names of pass 0
};
extern const std::vector<TextureMaterial> kTextureMaterials;
extern const char* const kMaterialOrigin;

// Writes the assets into a folder with the engine's serializers.
void writeAssets(const std::string& folder);

// One engine per process: Root without a render system, scene manager
// "DefaultSceneManager", the assets in the default resource group.
class Engine {
 public:
  static Engine& get();
  Ogre::SceneManager* sceneMgr() const { return m_ogre.sceneMgr(); }
  const std::string& folder() const { return m_folder.path(); }

 private:
  Engine();
  testsupport::HeadlessOgre m_ogre{"avatar_test_ogre.log"};
  testsupport::TempDir m_folder{"avatar_assets"};
};

}  // namespace avatar_test
