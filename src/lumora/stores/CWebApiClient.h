#pragma once
// The client's calls of the account, mail and goods web services, and the version checks
// of the resource updater. Each call is one blocking form POST; the answer of a service is
// an XML document whose top-level "string" element holds a bare code or a JSON text. No
// lock and no thread: the owner calls it from one thread and leaves account, password and
// user id alone while a call runs.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GenericHTTPClient;
struct _tFrameConfig;

struct tWebUserInfo {
  std::string id;
  std::string name;  // GBK
  int32_t goldCoins = 0;
  int32_t silverCoins = 0;
};

// One line of a mail list.
struct tWebMailLine {
  std::string id;
  std::string title;
  std::string createTime;
  std::string readTime;
  std::string peer;       // the sender in the inbox and the system box, the receiver in the sent box
  tWebUserInfo peerInfo;  // left empty here, filled by the owner
};

struct tWebMailPage {
  int32_t totalPages = 0;
  int32_t currentPage = 0;
  std::vector<tWebMailLine> lines;  // appended to
};

// One mail read in full.
struct tWebMail {
  std::string id;
  std::string title;
  std::string createTime;
  std::string receiver;
  std::string sender;
  std::string content;
};

// Decoded goods title to its type id.
typedef std::map<std::string, std::string> tWebGoodsMap;

// Where the calls go: the web section of the network configuration, the pay login page
// and the goods list.
struct tWebAddresses {
  std::string loginShop;
  std::string modifyPwd;
  std::string payLoginPage;
  std::string getUserInfo;
  std::string goodsList;
  std::string getRcvMsgList;
  std::string getSendMsgList;
  std::string getSysMsgList;
  std::string getMsg;
  std::string sendMsg;
  std::string deleteMsg;
  std::string getMsgNum;

  static tWebAddresses from(const _tFrameConfig& config);
};

class CWebApiClient {
 public:
  // Results of the calls.
  enum {
    kOk = 1,
    kFailed = 2,      // the exchange failed
    kRefused = 3,     // login refused
    kMalformed = 4,   // the answer is not of the expected form
    kNoReceiver = 6,  // the mail's receiver does not exist
  };
  // The password and pay calls when the exchange failed or the answer is no document.
  static const int kExchangeFailed = -1;
  static constexpr const char* kAgent = "Vivra(0.9/;p)";
  // Longest address of a version check.
  static constexpr size_t kMaxCheckUrl = 1023;

  // Addresses from the running frame's network configuration; none without a frame.
  CWebApiClient();
  explicit CWebApiClient(const tWebAddresses& addresses);
  ~CWebApiClient();
  CWebApiClient(const CWebApiClient&) = delete;
  CWebApiClient& operator=(const CWebApiClient&) = delete;

  void setAccount(const std::string& account) { m_account = account; }
  void setPassword(const std::string& password) { m_password = password; }
  void setUserId(const std::string& userId) { m_userId = userId; }
  const std::string& getToken() const { return m_token; }
  const std::string& getUserId() const { return m_userId; }
  const tWebAddresses& addresses() const { return m_addresses; }
  GenericHTTPClient& httpClient() { return *m_http; }

  // 1 token stored, 3 refused, 2 failed.
  int loginShop();
  // Always 1.
  int setToken(const std::string& token);
  // The service's code 0 to 5, -1 for its own failure, a failed exchange or no answer.
  int modifyPassword(const std::string& user, const std::string& oldDigest, const std::string& newDigest);
  // 0 accepted, the service's refusals 1 to 5, -1 for a failed exchange or no answer.
  int loginPay(const std::string& user, const std::string& digest);
  int getUserInfo(const std::string& index, tWebUserInfo& info);
  int getItems(tWebGoodsMap& goods);
  int getItemsByType(const std::string& type, tWebGoodsMap& goods);
  int getRcvMsgList(const std::string& category, const std::string& page, const std::string& pageSize,
                    tWebMailPage& out);
  int getSendMsgList(const std::string& page, const std::string& pageSize, tWebMailPage& out);
  int getSysMsgList(const std::string& category, const std::string& page, const std::string& pageSize,
                    tWebMailPage& out);
  int getMsg(const std::string& mailId, tWebMail& mail);
  // 1 sent, 6 no such receiver.
  int sendMsg(const std::string& title, const std::string& content, const std::string& receiverIndex);
  int deleteMsg(int type, const std::string& mailId);
  // The mail count and the unread count.
  int getMsgNum(std::string& count, std::string& unread);

  // The version check of an update item: the url with its first "%d" replaced by the local
  // version, posted without fields. 0 when the answer names another version (a lower one
  // too) with its archive's address and digest; -1 for the same version or a failed check.
  int checkVersion(const std::string& urlFormat, int localVersion, int& remoteVersion, std::string& downloadUrl,
                   std::string& digest);
  // A check answer: "version", "url" and "md5" of the first child element of "root";
  // false without them.
  static bool parseVersion(const std::string& answer, int& version, std::string& url, std::string& digest);

  // Letters and digits kept, every other byte "%" and two lower-case hex digits.
  static std::string percentEncode(const std::string& text);
  // The text of the last answer's top-level "string" element (empty when it holds none);
  // false when the answer is not a well-formed document with that element.
  bool answerText(std::string& text) const;

 private:
  enum MailBox { kInbox, kSentBox, kSystemBox };

  void beginForm();
  // Adds a form field, percent-encoded unless `encoded`.
  void addField(const char* name, const std::string& value, bool encoded = false);
  bool post(const std::string& url);
  int goods(const std::string& type, tWebGoodsMap& goods);
  int mailList(MailBox box, const std::string& url, const std::string* category, const std::string& page,
               const std::string& pageSize, tWebMailPage& out);

  std::string m_token;
  std::string m_account;
  std::string m_password;  // in memory only
  std::string m_userId;
  std::unique_ptr<GenericHTTPClient> m_http;
  tWebAddresses m_addresses;
};
