/*
 * Keeps a camera on a sphere around a target point, with yaw, pitch and distance as its state. The
 * mouse handler and the two presets change that state, then apply() turns it into a position and
 * aims the camera. setYaw() and setPitch() store the angle without moving anything, so apply() has
 * to follow them.
 */
#include "vela_world/OrbitCamera.h"

#include <cmath>

#include <OgreCamera.h>
#include <OgreMath.h>
#include <OgreSceneNode.h>
#include <ois/OISMouse.h>

COrbitCamera::COrbitCamera(Ogre::Camera* camera)
    : m_enabled(false),
      m_camera(camera),
      m_yaw(0),
      m_pitch(Ogre::Math::HALF_PI),
      m_distance(100),
      m_target(Ogre::Vector3::ZERO),
      m_orientation(Ogre::Matrix3::IDENTITY) {}

// The arm (0, distance, 0) is pitched first and then yawed. At pitch PI/2 and yaw 0 it becomes (0,
// 0, distance), level with the target; a pitch near 0 puts the camera straight above it.
void COrbitCamera::apply() {
  Ogre::Matrix3 yaw, pitch;
  yaw.FromAngleAxis(Ogre::Vector3::UNIT_Y, Ogre::Radian(m_yaw));
  pitch.FromAngleAxis(Ogre::Vector3::UNIT_X, Ogre::Radian(m_pitch));
  m_orientation = yaw * pitch;
  if (!m_camera) return;
  const Ogre::Vector3 position = m_target + m_orientation * Ogre::Vector3(0, m_distance, 0);
  if (Ogre::SceneNode* node = m_camera->getParentSceneNode()) {
    node->setPosition(position);
    node->lookAt(m_target, Ogre::Node::TS_WORLD);
    return;
  }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  m_camera->setPosition(position);
  m_camera->lookAt(m_target);
#pragma GCC diagnostic pop
}

void COrbitCamera::setEnabled(bool on) {
  // The preset is applied on the change from off to on; enabling twice keeps the user's view.
  if (on == m_enabled) return;
  m_enabled = on;
  if (!on) return;
  m_target = Ogre::Vector3(0, 10, 0);
  m_distance = 23;
  m_yaw = 0;
  m_pitch = Ogre::Math::HALF_PI;
  apply();
}

void COrbitCamera::reset() {
  m_target = Ogre::Vector3(0, 8.5f, 0);
  // Just the length of this offset is used: sqrt(4.5² + 23²) is about 23.4, and the camera ends
  // level with the target.
  m_distance = Ogre::Vector3(0, 13, 23).distance(m_target);
  m_yaw = 0;
  m_pitch = Ogre::Math::HALF_PI;
  apply();
}

void COrbitCamera::setYaw(float yaw) {
  // One turn is taken off at most, enough for mouse steps: -6.5 becomes about -0.22.
  if (yaw < -Ogre::Math::TWO_PI) yaw += Ogre::Math::TWO_PI;
  if (yaw > Ogre::Math::TWO_PI) yaw -= Ogre::Math::TWO_PI;
  m_yaw = yaw;
}

// At exactly 0 or PI the view would run along the vertical axis and lookAt() would have no defined
// sideways direction.
void COrbitCamera::setPitch(float pitch) { m_pitch = Ogre::Math::Clamp(pitch, 0.0001f, Ogre::Math::PI - 0.0001f); }

void COrbitCamera::onMouseMove(const OIS::MouseEvent& evt) {
  if (!m_camera) return;
  const OIS::MouseState& s = evt.state;
  const bool left = (s.buttons & 1) != 0, right = (s.buttons & 2) != 0;
  const float x = static_cast<float>(s.X.rel), y = static_cast<float>(s.Y.rel), z = static_cast<float>(s.Z.rel);
  if (left || right) {
    if (left && !right) {
      // The drag is turned by the orientation of the last apply(), so the target slides in the
      // view plane, 32 mouse units to one world unit.
      m_target -= m_orientation * Ogre::Vector3(x / 32, 0, y / 32);
    } else if (right && !left) {
      const float dx = x / 128, dy = y / 128;
      // Only the larger movement counts, so a drag either turns or tilts; a tie tilts.
      if (std::fabs(dy) < std::fabs(dx))
        setYaw(m_yaw - dx);
      else
        setPitch(m_pitch - dy);
    }
    if (z != 0) m_distance += z / 64;
    apply();
    return;
  }
  if (z == 0) return;
  m_distance += z / 64;
  apply();
}
