/*
 * Brings up enough of Ogre to build and export resources without a window or render system. The
 * log manager must exist before Root, which would otherwise make its own, and Root must go first
 * at the end.
 */
#include "velacontent/OgreSession.h"

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>

namespace velacontent {

OgreSession::OgreSession() {
  m_log.reset(new Ogre::LogManager());
  // Neither to the console nor to a file.
  m_log->createLog("velacontent.log", true, false, true);
  m_root.reset(new Ogre::Root("", "", ""));
  if (!Ogre::HardwareBufferManager::getSingletonPtr()) m_buffers.reset(new Ogre::DefaultHardwareBufferManager());
  Ogre::MaterialManager::getSingleton().initialise();
  Ogre::ResourceGroupManager::getSingleton().createResourceGroup(kGroup);
}

OgreSession::~OgreSession() {
  m_root.reset();
  m_buffers.reset();
  m_log.reset();
}

}  // namespace velacontent
