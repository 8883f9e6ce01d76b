#pragma once
// One engine root per test process, without a render system, with the plug-in
// loaded by name from a plug-in list; and packages written for the tests.
#include <OgreArchive.h>

#include <string>
#include <utility>
#include <vector>

namespace PkgTest {

// The folder the tests write into.
const std::string& workDir();

// Writes a package with our writer; members are (name, bytes), a name ending in
// "/" is a folder.
std::string writePackage(const std::string& file, const std::vector<std::pair<std::string, std::string>>& members);

// Writes a zip with raw member names (as another tool could).
std::string writeRawZip(const std::string& file, const std::vector<std::pair<std::string, std::string>>& members);

std::string readAll(Ogre::DataStream& s);

}  // namespace PkgTest
