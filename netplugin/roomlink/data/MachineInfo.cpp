#include "roomlink/data/MachineInfo.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>

namespace ac {

CMachineInfo& getMachineInfo() {
  static CMachineInfo info;
  return info;
}

bool CMachineInfo::scanSoundDevices(const std::string& root) {
  kxSoundCard = 0;
  DIR* dir = opendir(root.c_str());
  if (!dir) {
    mediaDevices = "获取多媒体设备信息错误";
    return false;
  }
  // Cards in number order, so device numbers follow the cards.
  std::map<int, std::string> cards;
  while (dirent* entry = readdir(dir)) {
    int number = 0;
    char tail = 0;
    if (std::sscanf(entry->d_name, "card%d%c", &number, &tail) != 1 || number < 0) continue;
    std::ifstream in(root + "/" + entry->d_name + "/id");
    std::string description;
    std::getline(in, description);
    while (!description.empty() && std::isspace(static_cast<unsigned char>(description.back())))
      description.pop_back();
    cards[number] = description;
  }
  closedir(dir);

  std::string matched;
  int device = 0;
  for (const auto& card : cards) {
    ++device;
    std::string lower = card.second;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find("kx") == std::string::npos && lower.find("creatibe") == std::string::npos) continue;
    kxSoundCard = 1;
    matched += "Media" + std::to_string(device) + "(" + card.second + ")";
  }
  if (cards.empty())
    mediaDevices.clear();
  else
    mediaDevices = kxSoundCard ? matched : std::string("集成声卡");
  return true;
}

}  // namespace ac
