#pragma once
// The stages of the default content: their meshes, materials and screen textures, the
// stage files with lights, mirror floor, glow, way points and stage particles, the
// stage list and the director's camera points.
#include <cstdint>
#include <string>
#include <vector>

namespace velacontent {

// Scene configuration and the scene's models below the media folder.
constexpr const char* kSceneConfigFolder = "Sonara/config";
constexpr const char* kModelFolder = "Sonara/model";
// The texture the client copies the singer's video frames into; the stage screens show it.
constexpr const char* kScreenTexture = "ui_image_singer_video";

struct StageFacts {
  int id;
  const char* name;      // UTF-8
  const char* nameMore;  // UTF-8
  const char* prefix;    // of its files
  const char* preview;   // image of the "Skin_Stage" imageset
  std::vector<std::string> meshes;
};

const std::vector<StageFacts>& defaultStages();
// Stage files, stage list, camera points, meshes, materials and textures; needs an OgreSession.
bool writeStages(const std::string& mediaFolder, std::string& error);

}  // namespace velacontent
