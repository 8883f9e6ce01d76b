// The orbit control's maths on a camera of a scene manager without a render system.
#include <gtest/gtest.h>

#include <functional>

#include <ois/OISMouse.h>

#include <Ogre.h>

#include "support/HeadlessOgre.h"
#include "vela_world/OrbitCamera.h"

namespace {

const float kPi = Ogre::Math::PI;

// The event refers to its state: both live for the call.
void move(COrbitCamera& orbit, int x, int y, int z, int buttons) {
  OIS::MouseState state;
  state.X.rel = x;
  state.Y.rel = y;
  state.Z.rel = z;
  // A bit mask, one bit per OIS button id: 1 is the left button, 2 the right, 3 both.
  state.buttons = buttons;
  orbit.onMouseMove(OIS::MouseEvent(nullptr, state));
}

class Orbit : public ::testing::Test {
 protected:
  Orbit() : m_ogre("vela_world_orbit_ogre.log") {
    m_sm = m_ogre.sceneMgr();
    // The scene manager owns the cameras it creates, so the fixture deletes nothing.
    m_camera = m_sm->createCamera("orbit_test");
  }
  Ogre::Vector3 position() const {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return m_camera->getPosition();
#pragma GCC diagnostic pop
  }

  testsupport::HeadlessOgre m_ogre;
  Ogre::SceneManager* m_sm = nullptr;
  Ogre::Camera* m_camera = nullptr;
};

TEST_F(Orbit, Cases) {
  // Each row is run on its own orbit: act makes one change, check reads the result from the orbit
  // and the shared camera.
  struct Case {
    const char* what;
    std::function<void(COrbitCamera&)> act;
    std::function<void(const COrbitCamera&)> check;
  };
  const Ogre::Vector3 start(1, 2, 3);
  const Case cases[] = {
      {"apply with yaw 0 and pitch pi/2 stands on +Z", [](COrbitCamera& o) { o.apply(); },
       [&](const COrbitCamera& o) {
         // The target (1, 2, 3) and distance 10 put the camera at (1, 2, 13), level with the
         // target.
         EXPECT_TRUE(position().positionEquals(start + Ogre::Vector3(0, 0, 10), 1e-4f)) << position();
         EXPECT_TRUE(m_camera->getDerivedDirection().positionEquals(Ogre::Vector3::NEGATIVE_UNIT_Z, 1e-4f));
         (void)o;
       }},
      {"yaw pi/2 turns the camera to +X",
       [](COrbitCamera& o) {
         o.setYaw(kPi / 2);
         o.apply();
       },
       [&](const COrbitCamera&) {
         EXPECT_TRUE(position().positionEquals(start + Ogre::Vector3(10, 0, 0), 1e-4f)) << position();
       }},
      {"reset", [](COrbitCamera& o) { o.reset(); },
       [&](const COrbitCamera& o) {
         EXPECT_EQ(o.getTarget(), Ogre::Vector3(0, 8.5f, 0));
         // 23.436 is the distance from (0, 13, 23) to the target (0, 8.5, 0): the root of 4.5² +
         // 23².
         EXPECT_NEAR(o.getDistance(), 23.436f, 1e-3);
         // No apply() was called, so reset() itself must have moved the camera away from (-99,
         // -99, -99).
         EXPECT_NEAR(position().distance(o.getTarget()), 23.436f, 1e-3);
       }},
      {"setYaw 6.5", [](COrbitCamera& o) { o.setYaw(6.5f); },
       [](const COrbitCamera& o) { EXPECT_FLOAT_EQ(o.getYaw(), 6.5f - 2 * kPi); }},
      {"setYaw 14", [](COrbitCamera& o) { o.setYaw(14); },
       [](const COrbitCamera& o) { EXPECT_FLOAT_EQ(o.getYaw(), 14 - 2 * kPi); }},
      {"setYaw -7", [](COrbitCamera& o) { o.setYaw(-7); },
       [](const COrbitCamera& o) { EXPECT_FLOAT_EQ(o.getYaw(), -7 + 2 * kPi); }},
      {"setPitch below", [](COrbitCamera& o) { o.setPitch(-1); },
       [](const COrbitCamera& o) { EXPECT_FLOAT_EQ(o.getPitch(), 0.0001f); }},
      {"setPitch above", [](COrbitCamera& o) { o.setPitch(4); },
       [](const COrbitCamera& o) { EXPECT_FLOAT_EQ(o.getPitch(), kPi - 0.0001f); }},
      {"left drag pans along the last orientation",
       [](COrbitCamera& o) {
         // The pan uses the camera's orientation, which would otherwise be left over from the row
         // before, so it is set here first.
         o.apply();
         // Each 32 units of mouse travel count as 1 here: 64 and 32 give the (2, 0, 1) below, and
         // the target ends at (-1, 3, 3).
         move(o, 64, 32, 0, 1);
       },
       // pitch pi/2 turns (2, 0, 1) into (2, -1, 0)
       [&](const COrbitCamera& o) {
         EXPECT_TRUE(o.getTarget().positionEquals(start - Ogre::Vector3(2, -1, 0), 1e-4f)) << o.getTarget();
       }},
      {"right drag (10, 20) pitches", [](COrbitCamera& o) { move(o, 10, 20, 0, 2); },
       [](const COrbitCamera& o) {
         // Only the axis with the larger movement counts: 20 beats 10, so pitch drops by 20 / 128
         // = 0.15625 and yaw stays.
         EXPECT_FLOAT_EQ(o.getPitch(), kPi / 2 - 20.0f / 128);
         EXPECT_FLOAT_EQ(o.getYaw(), 0);
       }},
      {"right drag (20, 10) yaws", [](COrbitCamera& o) { move(o, 20, 10, 0, 2); },
       [](const COrbitCamera& o) {
         // A small negative yaw is kept as it is, not wrapped to a positive angle.
         EXPECT_FLOAT_EQ(o.getYaw(), -20.0f / 128);
         EXPECT_FLOAT_EQ(o.getPitch(), kPi / 2);
       }},
      {"both buttons neither pan nor turn", [](COrbitCamera& o) { move(o, 20, 10, 64, 3); },
       [&](const COrbitCamera& o) {
         EXPECT_EQ(o.getTarget(), start);
         EXPECT_FLOAT_EQ(o.getYaw(), 0);
         EXPECT_FLOAT_EQ(o.getPitch(), kPi / 2);
         // The wheel still works with both buttons down: 64 / 64 adds 1 to the distance of 10.
         EXPECT_FLOAT_EQ(o.getDistance(), 11);
       }},
      {"wheel with a drag", [](COrbitCamera& o) { move(o, 10, 20, -128, 2); },
       [](const COrbitCamera& o) { EXPECT_FLOAT_EQ(o.getDistance(), 8); }},
      {"wheel alone", [](COrbitCamera& o) { move(o, 5, 5, 32, 0); },
       [&](const COrbitCamera& o) {
         EXPECT_FLOAT_EQ(o.getDistance(), 10.5f);
         // The wheel places the camera without a call to apply(); the movement (5, 5) is ignored
         // as no button is down.
         EXPECT_TRUE(position().positionEquals(start + Ogre::Vector3(0, 0, 10.5f), 1e-4f));
       }},
      {"no button and no wheel", [](COrbitCamera& o) { move(o, 50, 50, 0, 0); },
       [&](const COrbitCamera& o) {
         EXPECT_EQ(o.getTarget(), start);
         EXPECT_FLOAT_EQ(o.getDistance(), 10);
         EXPECT_EQ(position(), Ogre::Vector3(-99, -99, -99));  // not placed again
       }},
      {"enabling", [](COrbitCamera& o) { o.setEnabled(true); },
       [&](const COrbitCamera& o) {
         EXPECT_TRUE(o.isEnabled());
         // Enabling replaces the target and distance set before the row ran, with values that
         // differ from those of reset().
         EXPECT_EQ(o.getTarget(), Ogre::Vector3(0, 10, 0));
         EXPECT_FLOAT_EQ(o.getDistance(), 23);
         EXPECT_FLOAT_EQ(o.getYaw(), 0);
         EXPECT_FLOAT_EQ(o.getPitch(), kPi / 2);
         EXPECT_TRUE(position().positionEquals(Ogre::Vector3(0, 10, 23), 1e-4f));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new orbit for each row starts at yaw 0 and pitch pi/2, so no angles carry over.
    COrbitCamera orbit(m_camera);
    orbit.setTarget(start);
    orbit.setDistance(10);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // An impossible position marks the camera as not yet placed. It is set after the setters and
    // before act, so any other position seen in check comes from act.
    m_camera->setPosition(-99, -99, -99);
#pragma GCC diagnostic pop
    c.act(orbit);
    c.check(orbit);
  }
  // Without a camera the mouse changes nothing.
  COrbitCamera none(nullptr);
  // With a camera this event would pan the target and add 1 to the distance; here both keep their
  // starting values.
  move(none, 64, 32, 64, 1);
  EXPECT_EQ(none.getTarget(), Ogre::Vector3::ZERO);
  EXPECT_FLOAT_EQ(none.getDistance(), 100);
}

}  // namespace
