#pragma once
// CEGUI leaves the scissor test on, set to the last window it drew: a viewport drawn after
// it (the dolls' pictures, the stage over the main window) would be cut to that box,
// its clear as well.
namespace Ogre {
class Viewport;
}

// Makes `viewport` the render system's current one, with the scissor test off.
void startViewportUnclipped(Ogre::Viewport* viewport);
