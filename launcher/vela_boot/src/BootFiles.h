#pragma once
// Helpers of the launcher's own files.
#include <string>

class TiXmlDocument;

namespace Boot {

// The file-system form (UTF-8) of a narrow path (GBK).
std::string fsPath(const std::string& narrow);
// The narrow form of a file-system name.
std::string narrowName(const std::string& fsName);
// The folder with "." and ".." resolved, ending in "/".
std::string normalisedFolder(const std::string& folder);
// Reads and parses the whole file, with zero bytes past its end for TinyXML.
bool loadXmlFile(const std::string& path, TiXmlDocument& doc);
// Saves through a temporary file renamed over the old one; a document that would not
// read back is not saved.
bool saveXmlFile(const TiXmlDocument& doc, const std::string& path);

}  // namespace Boot
