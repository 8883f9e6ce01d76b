#pragma once
// The orbit control: a camera turned about a target by yaw and pitch, at a distance,
// moved by mouse drags and the wheel.
#include <OgreMatrix3.h>
#include <OgreVector.h>

namespace Ogre {
class Camera;
}
namespace OIS {
class MouseEvent;
}

class COrbitCamera {
 public:
  // Disabled, yaw 0, pitch pi/2, distance 100, target at the origin.
  explicit COrbitCamera(Ogre::Camera* camera);

  // Places the camera: target + (yaw about Y) (pitch about X) (0, distance, 0), looking at the target.
  void apply();
  void setEnabled(bool on);
  void reset();
  // One step of 2 pi each way.
  void setYaw(float yaw);
  // Clamped to [0.0001, pi - 0.0001].
  void setPitch(float pitch);
  void onMouseMove(const OIS::MouseEvent& evt);

  bool isEnabled() const { return m_enabled; }
  Ogre::Camera* getCamera() const { return m_camera; }
  float getYaw() const { return m_yaw; }
  float getPitch() const { return m_pitch; }
  float getDistance() const { return m_distance; }
  const Ogre::Vector3& getTarget() const { return m_target; }
  void setTarget(const Ogre::Vector3& target) { m_target = target; }
  void setDistance(float distance) { m_distance = distance; }

 private:
  bool m_enabled;
  Ogre::Camera* m_camera;
  float m_yaw;
  float m_pitch;
  float m_distance;
  Ogre::Vector3 m_target;
  Ogre::Matrix3 m_orientation;
};
