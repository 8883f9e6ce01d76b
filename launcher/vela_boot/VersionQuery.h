#pragma once
// The version list: which packages are newer than the installed client. Asked of the
// version-list endpoint with one GET, answered as XML: a `root` of `version` elements,
// each holding package elements named after their kind.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class GenericHTTPClient;

// One package of the version list.
struct tVersionInfo {
  int32_t VerID = 0;    // id of the update, compared with the last applied one
  std::string VerNum;   // client version a.b.c.d after the update
  int32_t Ver = 0;      // version of the package within its kind
  std::string kind;     // element name: "GoodZIP", "GiftZIP", "ClintZIP" ...
  std::string PkgName;  // file name, GBK
  std::string SevMD5;   // digest the download is checked against
  std::string UpTime;
  std::string Url;  // percent-encoded
};

class CVersionQuery {
 public:
  enum { kPackages = 0, kNoClient = 1, kFailed = 2, kNothingNewer = 3 };
  static constexpr const char* kAgent = "Vivra(0.9/;p)";

  // The one instance of the process, made on first use.
  static CVersionQuery& instance();

  // GETs the list and appends its packages in document order: 0 with packages, 1
  // without an HTTP client, 2 when the request failed or the answer is not a version
  // list (a well-formed document with the root `root`), 3 when it holds no package.
  int query(const std::string& url, std::vector<tVersionInfo>& list);

  // Appends the packages of the answer; true when the list is not empty afterwards.
  // `isList`, when given, tells whether the text was a version-list document at all.
  static bool parse(const std::string& text, std::vector<tVersionInfo>& list, bool* isList = nullptr);

  ~CVersionQuery();
  CVersionQuery(const CVersionQuery&) = delete;
  CVersionQuery& operator=(const CVersionQuery&) = delete;

 private:
  CVersionQuery();

  std::mutex m_lock;  // one request at a time
  std::unique_ptr<GenericHTTPClient> m_client;
};

// Percent-encodes every byte but A-Z a-z 0-9 . / : = _ ("%%%02X"), as the main
// program's URL encoding does; the length written (0 when an escape would not fit).
int urlEncode(const char* text, int length, char* buffer, int size);
// UTF-8 to the local code page (GBK); empty when it cannot be converted.
std::string utf8ToLocal(const std::string& utf8);
