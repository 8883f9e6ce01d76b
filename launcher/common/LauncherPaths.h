#pragma once
// Folders of the launcher and the client, and the text forms the launcher passes around.
// Narrow text is GBK; folders end in "/".
#include <string>

// The running program's folder, ending in "/".
std::string getProgramFolder();
// The program folder with every "bin/release/" removed (the programs live in
// <client root>/bin/release/).
std::string getClientRootFolder();
std::string getClientRootFolder(const std::string& programFolder);
// folder + "/" + name with exactly one separator between them ("/" or "\" count as one);
// an empty folder gives the name alone.
std::string joinPath(const std::string& folder, const std::string& name);
// True when the folder exists afterwards; missing parents are made.
bool ensureFolder(const std::string& folder);
// GBK to UTF-16 and back; the narrow form keeps at most 259 bytes, whole characters only.
std::u16string toWide(const std::string& text);
std::string toNarrow(const std::u16string& text);
