#include "lumora/stores/CDownloadUtil.h"

#include <algorithm>

namespace {
CDownloadUtil* g_instance = nullptr;
}

CDownloadUtil::CDownloadUtil() { g_instance = this; }

CDownloadUtil::~CDownloadUtil() {
  if (g_instance == this) g_instance = nullptr;
}

CDownloadUtil* CDownloadUtil::getSingletonPtr() { return g_instance; }

// Until the downloads exist nothing is fetched and nothing finishes.
void CDownloadUtil::download(const std::string&, const std::string&, unsigned char, const std::string&, int) {}

void CDownloadUtil::update() {}

std::string CDownloadUtil::normalizePath(const std::string& path) {
  std::string normal = path;
  std::replace(normal.begin(), normal.end(), '\\', '/');
  const size_t slash = normal.rfind('/');
  return slash == std::string::npos ? normal : normal.substr(slash + 1);
}
