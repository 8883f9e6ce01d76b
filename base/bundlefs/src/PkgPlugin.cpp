/*
 * Brings the "Pkg" archive type into the engine and takes it out again. Ogre calls dllStartPlugin
 * after loading the library; installPlugin then runs install(), which registers the factory and
 * sends the package reader's log lines to the engine's log. On the way out, uninstall() releases
 * the archives first, then the factory, then the log sink.
 */
#include <OgreArchiveManager.h>
#include <OgreLogManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreRoot.h>

#include <cstdio>
#include <vector>

#include "bundlefs/PkgArchive.h"
#include "bundlezip/PkgLog.h"

namespace {

Ogre::PkgPlugin* g_plugin = nullptr;

// Archives of the type are released while their code is still loaded: the engine
// destroys its resource groups and archives only after it unloaded the plug-ins.
void releaseArchives(const Ogre::String& type) {
  if (auto* groups = Ogre::ResourceGroupManager::getSingletonPtr()) {
    for (const Ogre::String& group : groups->getResourceGroups()) {
      // Names are collected first, because removing a location changes the list being walked.
      std::vector<Ogre::String> names;
      for (const auto& loc : groups->getResourceLocationList(group)) {
        if (loc.archive && loc.archive->getType() == type) names.push_back(loc.archive->getName());
      }
      for (const Ogre::String& name : names) groups->removeResourceLocation(name, group);
    }
  }
  if (auto* archives = Ogre::ArchiveManager::getSingletonPtr()) {
    // This pass also catches archives that were loaded without a resource group; they are
    // collected first because unload() alters the map under the iterator.
    std::vector<Ogre::Archive*> ours;
    auto it = archives->getArchiveIterator();
    while (it.hasMoreElements()) {
      Ogre::Archive* a = it.getNext();
      if (a->getType() == type) ours.push_back(a);
    }
    for (Ogre::Archive* a : ours) archives->unload(a);
  }
}

void logToEngine(const std::string& line) {
  if (auto* logs = Ogre::LogManager::getSingletonPtr()) {
    logs->logMessage("Pkg: " + line);
  } else {
    std::fprintf(stderr, "Pkg: %s\n", line.c_str());
  }
}

}  // namespace

extern "C" void dllStartPlugin() {
  // A repeated start keeps the plug-in that is already installed.
  if (g_plugin) return;
  g_plugin = OGRE_NEW Ogre::PkgPlugin();
  Ogre::Root::getSingleton().installPlugin(g_plugin);
}

extern "C" void dllStopPlugin() {
  if (!g_plugin) return;
  Ogre::Root::getSingleton().uninstallPlugin(g_plugin);
  OGRE_DELETE g_plugin;
  g_plugin = nullptr;
}

namespace Ogre {

PkgPlugin::~PkgPlugin() = default;

const String& PkgPlugin::getName() const {
  static const String name = "Pkg Resource Manager";
  return name;
}

void PkgPlugin::install() {
  Bundle::setLogSink(logToEngine);
  mFactory = OGRE_NEW PkgArchiveFactory();
  ArchiveManager::getSingleton().addArchiveFactory(mFactory);
}

void PkgPlugin::uninstall() {
  // The archives must go before the factory, since the archive manager destroys them through it.
  if (mFactory) releaseArchives(mFactory->getType());
  OGRE_DELETE mFactory;
  mFactory = nullptr;
  // Cleared last, so messages from the release still reach the engine's log and no pointer into
  // this library stays behind.
  Bundle::setLogSink(nullptr);
}

const String& PkgArchiveFactory::getType() const {
  static const String type = "Pkg";
  return type;
}

Archive* PkgArchiveFactory::createInstance(const String& name, bool) { return OGRE_NEW PkgArchive(name, getType()); }

void PkgArchiveFactory::destroyInstance(Archive* archive) { OGRE_DELETE archive; }

}  // namespace Ogre
