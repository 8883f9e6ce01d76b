/*
 * Reads the frame's two XML files into _tFrameConfig and writes a few of its settings back. The
 * readers change a field just when its attribute is present, so whatever the caller put there
 * before serves as the default. The writers load the file again, alter attributes of elements it
 * already has and save if something differed, which keeps the rest of the document. Both network
 * functions and both general ones share the small helpers at the top.
 */
#include "lumora/frame/FrameConfig.h"

#include <tinyxml.h>

#include <cstdlib>

#include "basekit/XmlText.h"
#include "lumora/frame/ChannelLog.h"
#include "lumora/frame/FrameHelpers.h"

namespace Frame {

namespace {

const char kRule[] = "----------------------------------------";

void logLine(const std::string& text) { gameLog().info(text); }
void logError(const std::string& text) { gameLog().error(text); }

// Text that does not start with a number gives 0, and anything behind the digits is ignored:
// "30fps" gives 30.
int decimal(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

// A null parent gives null, so lookups can be chained without a test at each level.
const TiXmlElement* child(const TiXmlElement* parent, const char* name) {
  return parent ? parent->FirstChildElement(name) : nullptr;
}
TiXmlElement* child(TiXmlElement* parent, const char* name) {
  return parent ? parent->FirstChildElement(name) : nullptr;
}

// Follows root, group and name to the first matching element. The result is null if any step or
// the attribute is missing, and the read helpers then leave their output alone.
const char* attribute(const TiXmlElement* root, const char* group, const char* name, const char* attr) {
  const TiXmlElement* e = child(child(root, group), name);
  return e ? e->Attribute(attr) : nullptr;
}

// A present value counts as true when its number is 1; "true" and "2" both read as false.
void readBool(const TiXmlElement* root, const char* group, const char* name, const char* attr, bool& out) {
  if (const char* v = attribute(root, group, name, attr)) out = decimal(v) == 1;
}
// The number is cast to the type of the field, so one beyond its range wraps: 70000 in a 16-bit
// port becomes 4464.
template <class T>
void readInt(const TiXmlElement* root, const char* group, const char* name, const char* attr, T& out) {
  if (const char* v = attribute(root, group, name, attr)) out = static_cast<T>(decimal(v));
}
void readText(const TiXmlElement* root, const char* group, const char* name, const char* attr, std::string& out) {
  if (const char* v = attribute(root, group, name, attr)) out = v;
}

// Sets the attribute of an existing element when its value differs.
bool update(TiXmlElement* root, const char* group, const char* name, const char* attr, const std::string& value) {
  TiXmlElement* e = child(child(root, group), name);
  // A missing element is not created. A setting the file does not mention is therefore not saved,
  // and the file keeps its shape.
  if (!e) return false;
  const char* old = e->Attribute(attr);
  // The comparison is by text, so "030" in the file and "30" in the configuration count as a
  // change.
  if (old && value == old) return false;
  e->SetAttribute(attr, value.c_str());
  return true;
}

// A host name that resolves wins over the Ip attribute, and its first address is taken. With
// network false, or when the lookup finds nothing, Ip is used; if that is missing too, the address
// stays as it was. The port is read independently of both.
void readServer(const TiXmlElement* net, const char* name, bool network, std::string& address, uint16_t& port) {
  const TiXmlElement* e = child(net, name);
  if (!e) return;
  bool resolved = false;
  if (const char* host = e->Attribute("hostname"); host && network) {
    const std::vector<uint32_t> addresses = resolveHostAddresses(host);
    if (!addresses.empty()) {
      address = ipToString(addresses.front());
      resolved = true;
    }
  }
  if (!resolved)
    if (const char* ip = e->Attribute("Ip")) address = ip;
  if (const char* p = e->Attribute("Port")) port = static_cast<uint16_t>(decimal(p));
}

bool loadXmlFile(const std::string& path, TiXmlDocument& doc) { return Co::loadXmlFile(path, doc); }

bool saveDocument(const TiXmlDocument& doc, const std::string& path) {
  std::string error;
  const bool ok = Co::saveXmlFile(doc, path, &error);
  // The failure is logged here, so callers just pass the result on.
  if (!ok) logError("cannot save " + path + (error.empty() ? std::string() : ": " + error));
  return ok;
}

}  // namespace

bool loadConfig(const std::string& path, _tFrameConfig& c) {
  TiXmlDocument doc;
  if (!loadXmlFile(path, doc)) {
    logError("CFrameApp::_loadConfig() failed");
    return false;
  }
  // A document with another root element is not an error: no field changes and the function still
  // returns true. False means that the file could not be loaded.
  if (const TiXmlElement* root = doc.RootElement(); root && std::string(root->Value()) == "Config") {
    // Both limits start from the same value, while writeConfig saves iFrameLimit.
    if (const char* v = attribute(root, "App", "FrameLimit", "Frame")) c.iFrameLimit = c.iConfigFrameLimit = decimal(v);
    readBool(root, "App", "FullScreen", "Value", c.bFullScreen);
    readBool(root, "App", "AutoLobby", "Value", c.bAutoLobby);
    readText(root, "App", "OldPasswordKey", "Value", c.strOldPasswordKey);
    readBool(root, "App", "CreateFulldumpFile", "Value", c.bCreateFulldumpFile);
    readText(root, "Av", "Driver", "Name", c.strAvDriver);
    readBool(root, "Av", "Debug", "OpenDebug", c.bOpenDebug);
    readText(root, "Av", "Debug", "DebugPath", c.strDebugPath);
    readBool(root, "Av", "OpenSoundEffect", "Value", c.bOpenSoundEffect);
    readBool(root, "Av", "Interpolation", "Value", c.bInterpolation);
    readBool(root, "Av", "KtvMode", "Value", c.bKtvMode);
    readInt(root, "Av", "GradeInterval", "Value", c.iGradeInterval);
    readInt(root, "Scene", "ConfigurationChange", "Value", c.byConfigurationChange);
    readInt(root, "Scene", "IsShowActor", "Value", c.byShowActor);
    readInt(root, "Scene", "IsShowParticle", "Value", c.byShowParticle);
    readInt(root, "Scene", "IsShowGift", "Value", c.byShowGift);
    readInt(root, "Scene", "IsShowStage", "Value", c.byShowStage);
  }
  logLine(kRule);
  logLine("CFrameApp::_loadConfig()");
  logLine("av_driver = " + c.strAvDriver);
  logLine("frame = " + std::to_string(c.iFrameLimit));
  logLine(kRule);
  return true;
}

bool loadNetConfig(const std::string& path, _tFrameConfig& c, bool network) {
  TiXmlDocument doc;
  if (!loadXmlFile(path, doc)) {
    logError("CFrameApp::_loadNetConfig() failed");
    return false;
  }
  const TiXmlElement* root = doc.RootElement();
  // With root null the lookups below all find nothing, so a foreign document leaves the fields
  // unchanged without further tests.
  if (root && std::string(root->Value()) != "Config") root = nullptr;
  const TiXmlElement* net = child(root, "Net");
  readServer(net, "Auth", network, c.strAuthIp, c.usAuthPort);
  readServer(net, "Lobbylist", network, c.strLobbylistIp, c.usLobbylistPort);
  struct WebAddress {
    const char* name;
    std::string* field;
  };
  // Pairs element names with fields of c, so a further address of this form needs just one more
  // row.
  const WebAddress web[] = {
      {"LoginPay", &c.strLoginPay},
      {"LoginShop", &c.strLoginShop},
      {"GetRcvMsgList", &c.strGetRcvMsgList},
      {"GetSendMsgList", &c.strGetSendMsgList},
      {"GetSysMsgList", &c.strGetSysMsgList},
      {"GetMsg", &c.strGetMsg},
      {"SendMsg", &c.strSendMsg},
      {"DeleteMsg", &c.strDeleteMsg},
      {"GetMsgNum", &c.strGetMsgNum},
      {"GetUserInfo", &c.strGetUserInfo},
      {"ModifyPwd", &c.strModifyPwd},
      {"PreventIndulge", &c.strPreventIndulge},
      {"Register", &c.strRegister},
      {"PasswdReSet", &c.strPasswdReSet},
      {"PayLoginPage", &c.strPayLoginPage},
      {"GoodsList", &c.strGoodsList},
  };
  for (const WebAddress& w : web) readText(root, "Web", w.name, "Addr", *w.field);
  readText(root, "Web", "RoomLogoSave", "Server", c.strRoomLogoServer);
  readText(root, "Web", "RoomLogoSave", "ObjectName", c.strRoomLogoObjectName);
  readInt(root, "Web", "RoomLogoSave", "Port", c.usRoomLogoPort);
  readInt(root, "Web", "ShopLogin", "Relogin", c.iShopReloginSeconds);
  readInt(root, "Web", "ShopLogin", "RetryPause", c.iShopLoginRetrySeconds);
  readInt(root, "Web", "ShopLogin", "RetryLimit", c.iShopLoginRetryLimitSeconds);
  // Web addresses may carry tokens: only the servers are logged.
  logLine(kRule);
  logLine("CFrameApp::_loadNetConfig()");
  logLine("auth_ip = " + c.strAuthIp);
  logLine("auth_port = " + std::to_string(static_cast<int16_t>(c.usAuthPort)));
  logLine("lobbylist_ip = " + c.strLobbylistIp);
  logLine("lobbylist_port = " + std::to_string(static_cast<int16_t>(c.usLobbylistPort)));
  // This file holds no frame limit; the value shown is whatever c already carried, for example
  // from loadConfig.
  logLine("frame = " + std::to_string(c.iFrameLimit));
  logLine(kRule);
  return true;
}

// Returns true when something changed and was saved. False covers both a failure and a file that
// already held these values, so it cannot be read as an error by itself.
bool writeConfig(const std::string& path, const _tFrameConfig& c) {
  TiXmlDocument doc;
  if (!loadXmlFile(path, doc)) {
    logError("CFrameApp::_loadConfig() failed");
    return false;
  }
  TiXmlElement* root = doc.RootElement();
  if (root && std::string(root->Value()) != "Config") root = nullptr;
  bool changed = false;
  // The |= runs each update whatever the earlier ones returned; joining them with || would stop at
  // the first change and lose the rest.
  changed |= update(root, "Av", "KtvMode", "Value", c.bKtvMode ? "1" : "0");
  changed |= update(root, "Av", "GradeInterval", "Value", std::to_string(c.iGradeInterval));
  changed |= update(root, "App", "FrameLimit", "Frame", std::to_string(c.iFrameLimit));
  changed |= update(root, "Scene", "ConfigurationChange", "Value", std::to_string(c.byConfigurationChange));
  changed |= update(root, "Scene", "IsShowActor", "Value", std::to_string(c.byShowActor));
  changed |= update(root, "Scene", "IsShowParticle", "Value", std::to_string(c.byShowParticle));
  changed |= update(root, "Scene", "IsShowGift", "Value", std::to_string(c.byShowGift));
  changed |= update(root, "Scene", "IsShowStage", "Value", std::to_string(c.byShowStage));
  return changed && saveDocument(doc, path);
}

bool writeNetConfig(const std::string& path, const _tFrameConfig& c) {
  TiXmlDocument doc;
  if (!loadXmlFile(path, doc)) {
    logError("CFrameApp::_loadNetConfig() failed");
    return false;
  }
  TiXmlElement* root = doc.RootElement();
  if (root && std::string(root->Value()) != "Config") root = nullptr;
  bool changed = false;
  // An empty address would wipe the one in the file, so it is skipped. After a load with network
  // the field may hold a resolved address; saving it as Ip gives later loads a fallback when the
  // lookup fails. Ports and host names are not written.
  if (!c.strAuthIp.empty()) changed |= update(root, "Net", "Auth", "Ip", c.strAuthIp);
  if (!c.strLobbylistIp.empty()) changed |= update(root, "Net", "Lobbylist", "Ip", c.strLobbylistIp);
  return changed && saveDocument(doc, path);
}

}  // namespace Frame
