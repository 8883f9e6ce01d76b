#pragma once
// One blocking HTTP exchange at a time: GET, form POST or multipart POST built from a
// parameter list, the reply read whole into a fixed body buffer. Shared by the launcher
// and the main program; nothing is logged here, callers decide what a failure means.
#include <cstddef>
#include <string>
#include <vector>

class GenericHTTPClient {
 public:
  struct _tParam {
    char name[256];    // at most 255 characters
    char value[1024];  // at most 1023 characters; a file parameter's path
    int kind;          // 1 text, 2 file
  };

  enum { kMethodGet = 1, kMethodPost = 2, kMethodMultipart = 3 };
  // The body keeps one byte for its terminator: replies of this size or more fail.
  static constexpr size_t kBodyCapacity = 1048576;
  static constexpr const char* kBoundary = "--MULTI-PARTS-FORM-DATA-BOUNDARY";

  GenericHTTPClient();
  virtual ~GenericHTTPClient();
  GenericHTTPClient(const GenericHTTPClient&) = delete;
  GenericHTTPClient& operator=(const GenericHTTPClient&) = delete;

  void addParam(const std::string& name, const std::string& value, bool file = false);
  void addIntParam(const std::string& name, int number);
  void clearParams();

  // The whole exchange: 2 form POST, 3 multipart POST, anything else GET. True only when
  // the request went out and a body of at least one byte came back whole.
  bool request(const std::string& url, int method, const std::string& agent);

  // The body of the last exchange as text (always terminated).
  const char* getResponseBody() const { return m_body.data(); }
  size_t getResponseLength() const { return m_bodyLength; }
  const std::string& getResponseHeaders() const { return m_headers; }
  // The form text a POST sends, cut to fit `size` with its terminator; returns its length.
  size_t getFormText(char* buffer, size_t size) const;

  // Splits a URL into scheme, host, port and object (path with query).
  static void parseUrl(const std::string& url, std::string& scheme, std::string& host, int& port, std::string& object);
  // The media type of the path's extension, "application/octet-stream" when unknown.
  static std::string getContentType(const std::string& path);
  // Builds the multipart body of the parameter list; its length, or -1 when a file
  // parameter cannot be read.
  long buildMultipartBody(const std::string& boundary);
  const std::string& getMultipartBody() const { return m_multipart; }

 private:
  std::string formText() const;

  std::vector<_tParam> m_params;
  std::vector<char> m_body;
  size_t m_bodyLength = 0;
  std::string m_headers;
  std::string m_multipart;
  std::string m_lastError;  // why the last exchange failed, for inspection
};
