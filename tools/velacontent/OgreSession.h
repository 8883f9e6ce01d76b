#pragma once
// OGRE without a render system or display, for writing meshes and skeletons through
// its serializers: a root, a default hardware-buffer manager and a log without a file.
#include <memory>
#include <string>

namespace Ogre {
class Root;
class LogManager;
class DefaultHardwareBufferManager;
}  // namespace Ogre

namespace velacontent {

class OgreSession {
 public:
  // The group the generated resources are made in while they are written.
  static constexpr const char* kGroup = "velacontent";
  OgreSession();
  ~OgreSession();
  OgreSession(const OgreSession&) = delete;
  OgreSession& operator=(const OgreSession&) = delete;

 private:
  std::unique_ptr<Ogre::LogManager> m_log;
  std::unique_ptr<Ogre::Root> m_root;
  std::unique_ptr<Ogre::DefaultHardwareBufferManager> m_buffers;
};

}  // namespace velacontent
