// Replies as a server sends them, byte for byte, to one exchange of the blocking HTTP
// client (GET, form POST or multipart POST by the input's length): every exchange ends,
// the body stays within its buffer with its terminator, the bytes past it are zero, and
// an exchange that succeeds has a body, sent as it came when it has no transfer coding.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/GenericHTTPClient.h"
#include "oskit/Internet.h"
#include "support/ScriptedServer.h"

namespace {

bool hasTransferCoding(const std::string& headers) {
  std::string lower(headers);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("transfer-encoding") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testsupport::ScriptedServer server(testsupport::ScriptedServer::Read::HeadAndBody);
  static GenericHTTPClient* client = [] {
    Os::setInternetTimeouts({2000, 2});
    return new GenericHTTPClient();  // one client for every exchange, as the callers keep theirs
  }();

  server.setReply(std::string(reinterpret_cast<const char*>(data), size));
  const int method = static_cast<int>(size % 3) + 1;
  client->clearParams();
  if (method != GenericHTTPClient::kMethodGet) {
    client->addParam("uid", "1005");
    client->addIntParam("type", 2);
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/svc?op=check";
  const auto start = std::chrono::steady_clock::now();
  const bool done = client->request(url, method, "Vivra(0.9/;p)");
  if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) std::abort();  // an exchange that hangs

  const size_t length = client->getResponseLength();
  const char* body = client->getResponseBody();
  if (length >= GenericHTTPClient::kBodyCapacity) std::abort();
  if (done && length == 0) std::abort();
  // The buffer is zeroed before each read: past the body, only terminators.
  const size_t tail = std::min(GenericHTTPClient::kBodyCapacity - length, static_cast<size_t>(8192));
  for (size_t i = 0; i < tail; ++i)
    if (body[length + i] != '\0') std::abort();
  // The body's bytes come from the reply: without a transfer coding they follow the
  // final response's headers as sent.
  if (length > size) std::abort();
  const std::string reply(reinterpret_cast<const char*>(data), size);
  const std::string& headers = client->getResponseHeaders();
  if (done && !headers.empty() && !hasTransferCoding(headers) &&
      reply.find(headers + std::string(body, length)) == std::string::npos)
    std::abort();
  return 0;
}
