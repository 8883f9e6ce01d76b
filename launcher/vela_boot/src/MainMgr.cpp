/*
 * Reads the launcher's settings, decides which server addresses the update run uses and where a
 * package may be stored. The constructor loads the settings once; resolveServers() later turns
 * them into addresses and writes changed ones back to the same file. Starting and stopping are
 * passed on to the update run, which calls back here for servers and package folders.
 */
#include "vela_boot/MainMgr.h"

#include <tinyxml.h>

#include <filesystem>

#include "BootFiles.h"
#include "bundlezip/BundleIndex.h"
#include "common/NetHelpers.h"
#include "oskit/Path.h"
#include "vela_boot/BootLog.h"

namespace {

// The elements and attributes of the nine settings, under Config/Launcher.
struct SettingRow {
  const char* element;
  const char* attribute;
  // A pointer to member lets one loop in loadConfig() fill all the fields.
  std::string tLauncherSettings::*field;
};

const SettingRow kSettings[] = {
    {"Check", "DNS", &tLauncherSettings::checkDns},   {"Check", "BackupDNS", &tLauncherSettings::checkBackupDns},
    {"Check", "IP", &tLauncherSettings::checkIp},     {"Check", "URL", &tLauncherSettings::checkUrl},
    {"Update", "DNS", &tLauncherSettings::updateDns}, {"Update", "BackupDNS", &tLauncherSettings::updateBackupDns},
    {"Update", "IP", &tLauncherSettings::updateIp},   {"Register", "URL", &tLauncherSettings::registerUrl},
    {"NaviUrl", "URL", &tLauncherSettings::naviUrl},
};

// Null when either level is missing; the callers check for it.
TiXmlElement* launcherElement(TiXmlDocument& doc) {
  TiXmlElement* config = doc.FirstChildElement("Config");
  return config ? config->FirstChildElement("Launcher") : nullptr;
}

// The first IPv4 address of a name that resolves, as text.
bool firstAddress(const std::string& name, std::string& address) {
  // On failure the address is left untouched, which lets chooseAddress() try one name after
  // another on the same variable.
  if (name.empty()) return false;
  const std::vector<uint32_t> found = getHostAddresses(name.c_str());
  if (found.empty()) return false;
  address = addressToText(found.front());
  return true;
}

// The address of a server: its name when that resolves, then its second name, then
// the stored address; otherwise the address keeps its built-in value.
void chooseAddress(const std::string& dns, const std::string& backup, const std::string& ip, std::string& address) {
  if (firstAddress(dns, address) || firstAddress(backup, address)) return;
  if (!ip.empty()) address = ip;
}

// Changes only the document in memory; the caller saves it. A missing element is not created, and
// an address equal to the stored one leaves the document as it is.
void writeBack(TiXmlElement* launcher, const char* element, const std::string& stored, const std::string& chosen) {
  if (stored == chosen || !launcher) return;
  if (TiXmlElement* e = launcher->FirstChildElement(element)) e->SetAttribute("IP", chosen.c_str());
}

}  // namespace

CMainMgr::CMainMgr(std::string configPath, std::string programFolder)
    : m_configPath(std::move(configPath)),
      m_programFolder(Os::toSlashes(programFolder)),
      m_checkHost(VELA_BOOT_CHECK_HOST),
      m_checkAddress(VELA_BOOT_CHECK_IP),
      m_updateAddress(VELA_BOOT_UPDATE_IP) {
  if (!m_programFolder.empty() && m_programFolder.back() != '/') m_programFolder += '/';
  m_clientRoot = Boot::normalisedFolder(m_programFolder + "../../");
  m_versions.setPath(versionFilePath());
  m_bundleIndex = createBundleIndex();
  // Without a path the default settings stay, and the built-in host and addresses set above remain
  // in use.
  if (!m_configPath.empty()) loadConfig();
}

// The window may be null; the configuration path is then empty and no settings are read.
CMainMgr::CMainMgr(ILauncherWindow* window, std::string programFolder, Options options)
    : CMainMgr(window ? window->getConfigPath() : std::string(), std::move(programFolder)) {
  m_run.setWindow(window, std::move(options));
}

// Stop() joins the update thread before the bundle index and the other members go.
CMainMgr::~CMainMgr() {
  Stop();
  if (m_bundleIndex) destroyBundleIndex(m_bundleIndex);
}

void CMainMgr::Start() { m_run.Start(); }

void CMainMgr::Stop() { m_run.Stop(); }

// Replaces the first %s and the first %lld by text search rather than printf, so any other
// specifier is copied as plain text and reads no argument. Either may be absent and they may come
// in any order. "%s/v?i=%lld" with host "h" and id 7 gives "h/v?i=7". Inserted text is not
// searched again.
std::string CMainMgr::fillUrlFormat(const std::string& format, const std::string& host, int64_t id) {
  struct Slot {
    size_t at;
    size_t length;
    std::string text;
  };
  std::vector<Slot> slots;
  const size_t s = format.find("%s");
  if (s != std::string::npos) slots.push_back({s, 2, host});
  const size_t d = format.find("%lld");
  if (d != std::string::npos) slots.push_back({d, 4, std::to_string(id)});
  // The copy loop below runs from left to right, so the slots must be in order of position.
  if (slots.size() == 2 && slots[1].at < slots[0].at) std::swap(slots[0], slots[1]);
  std::string out;
  size_t from = 0;
  for (const Slot& slot : slots) {
    out.append(format, from, slot.at - from);
    out += slot.text;
    from = slot.at + slot.length;
  }
  out.append(format, from, std::string::npos);
  return out;
}

// Starts from defaults, so a file that cannot be loaded, or an absent element or attribute, leaves
// the default in its field.
void CMainMgr::loadConfig() {
  m_settings = tLauncherSettings();
  TiXmlDocument doc;
  if (!Boot::loadXmlFile(m_configPath, doc)) {
    Boot::log("cannot load the settings " + m_configPath);
    return;
  }
  const TiXmlElement* launcher = launcherElement(doc);
  if (!launcher) return;
  for (const SettingRow& row : kSettings) {
    const TiXmlElement* e = launcher->FirstChildElement(row.element);
    const char* value = e ? e->Attribute(row.attribute) : nullptr;
    if (value) m_settings.*row.field = value;
  }
}

// Loads the file afresh, so what was written to it since loadConfig() survives the save. False
// means the file could not be read; true does not promise that a name resolved, since the stored
// or built-in address may have been kept.
bool CMainMgr::resolveServers() {
  TiXmlDocument doc;
  if (!Boot::loadXmlFile(m_configPath, doc)) return false;
  TiXmlElement* launcher = launcherElement(doc);
  const tLauncherSettings& s = m_settings;

  if (!s.checkDns.empty()) m_checkHost = s.checkDns;
  chooseAddress(s.checkDns, s.checkBackupDns, s.checkIp, m_checkAddress);
  writeBack(launcher, "Check", s.checkIp, m_checkAddress);
  if (!s.checkUrl.empty()) m_urlFormat = s.checkUrl;

  chooseAddress(s.updateDns, s.updateBackupDns, s.updateIp, m_updateAddress);
  writeBack(launcher, "Update", s.updateIp, m_updateAddress);

  Boot::saveXmlFile(doc, m_configPath);
  return true;
}

// Fills out only when it returns true. An empty VerNum is allowed and puts the package directly
// into Update/.
bool CMainMgr::packageFolders(const tVersionInfo& info, tPackageFolders& out) const {
  // The checks run on the file-system form, where every byte below 0x80 is itself.
  const std::string update = Boot::fsPath(m_programFolder + "Update");
  const std::string verNum = Boot::fsPath(info.VerNum);
  const std::string pkgName = Boot::fsPath(info.PkgName);
  auto onePart = [](const std::string& part) {
    // Both kinds of slash are refused, as is a NUL: file functions stop at it, so the name checked
    // and the name opened would differ.
    return part.find_first_of("/\\") == std::string::npos && part.find('\0') == std::string::npos;
  };
  const bool verNumOk = info.VerNum.empty() || (onePart(verNum) && Os::resolveInside(update, verNum));
  // A PkgName of "." would name the folder itself instead of a file in it.
  const bool pkgNameOk = onePart(pkgName) && pkgName != "." && Os::resolveInside(update, pkgName);
  if (!verNumOk || !pkgNameOk) {
    Boot::log("package refused, its VerNum \"" + info.VerNum + "\" or PkgName \"" + info.PkgName +
              "\" leaves the update folder");
    return false;
  }
  // VerNum "1.2" and PkgName "a.zip" give Update/1.2/, Update/1.2/a.zip and Update/1.2/temp/ under
  // the program folder.
  out.folder = m_programFolder + "Update/" + (info.VerNum.empty() ? "" : info.VerNum + "/");
  out.file = out.folder + info.PkgName;
  out.extract = out.folder + "temp/";
  return true;
}
