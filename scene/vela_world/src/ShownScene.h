#pragma once
// What the stage shows, for the screens' walks: where the singer's avatar lies on the main
// window and how many gift effects hang on it. Written to the file VELA_SHOWN_SCENE names.
#include <string>

namespace Ogre {
class Camera;
class SceneNode;
class Viewport;
}  // namespace Ogre

struct ShownScene {
  // The stage's viewport on the main window, in pixels; all 0 without one.
  float viewLeft = 0, viewTop = 0, viewRight = 0, viewBottom = 0;
  // The singer's bounding box projected through the stage camera, in the same pixels.
  bool singer = false;
  float left = 0, top = 0, right = 0, bottom = 0;
  int giftEffects = 0;
};

// The viewport's rectangle and, with a node, the node's world box as the camera sees it
// (the box's corners behind the camera are left out).
ShownScene shownScene(Ogre::Viewport* viewport, Ogre::Camera* camera, Ogre::SceneNode* singer, int giftEffects);

// "V l t r b", "S l t r b" (with a singer) and "G n" lines, written whole or not at all.
bool writeShownScene(const std::string& file, const ShownScene& shown);
