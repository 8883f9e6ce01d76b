/*
 * Sets a viewport as current and unclips it; without a viewport or render system it does nothing.
 */
#include "ViewportStart.h"

#include <OgreRenderSystem.h>
#include <OgreRoot.h>
#include <OgreViewport.h>

void startViewportUnclipped(Ogre::Viewport* viewport) {
  Ogre::RenderSystem* rs = Ogre::Root::getSingleton().getRenderSystem();
  if (!rs || !viewport) return;
  rs->_setViewport(viewport);
  rs->setScissorTest(false);
}
