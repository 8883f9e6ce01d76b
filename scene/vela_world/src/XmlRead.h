#pragma once
// Small helpers of the configuration readers over TinyXML.
#include <string>

#include <OgreVector.h>
#include <tinyxml.h>

#include "basekit/XmlText.h"

namespace scene {

// A missing or malformed file is skipped without a message (a refused one is logged).
inline bool loadDocument(TiXmlDocument& doc, const std::string& path) { return Co::loadXmlFile(path, doc); }

// "x", "y" and "z" through the reader's scratch float.
inline Ogre::Vector3 readXyz(const TiXmlElement* e, double& scratch) {
  Ogre::Vector3 v;
  e->QueryDoubleAttribute("x", &scratch);
  v.x = static_cast<float>(scratch);
  e->QueryDoubleAttribute("y", &scratch);
  v.y = static_cast<float>(scratch);
  e->QueryDoubleAttribute("z", &scratch);
  v.z = static_cast<float>(scratch);
  return v;
}

}  // namespace scene
