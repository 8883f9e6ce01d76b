/*
 * Defines a CEGUI imageset from a picture file, named after the file without its folders, and
 * reports that name through both the reference argument and the return value. An empty name means
 * failure.
 */
#include "lumora/features/RoomImageset.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>

#include "lumora/frame/ChannelLog.h"
#include "stagecore/CeguiCompat.h"

std::string loadImagesetFromFile(std::string& name, const std::string& path) {
  name.clear();
  if (!CEGUI::System::getSingletonPtr()) return name;
  std::string file = path;
  std::replace(file.begin(), file.end(), '/', '\\');
  const size_t slash = file.rfind('\\');
  const std::string setName = slash == std::string::npos ? file : file.substr(slash + 1);
  try {
    // An imageset already defined under that name is reused, so equal file names in different
    // folders share the first one loaded.
    if (!Ci::CeguiCompat::isImagesetDefined(setName)) Ci::CeguiCompat::createImagesetFromImageFile(setName, path);
  } catch (const CEGUI::Exception& failed) {
    Frame::gameLog().error("loadImagesetFromFile cannot load " + path + ": " + failed.getMessage().c_str());
    return name;
  } catch (const std::exception& failed) {
    Frame::gameLog().error("loadImagesetFromFile cannot load " + path + ": " + failed.what());
    return name;
  }
  name = setName;
  return name;
}
