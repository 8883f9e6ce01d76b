/*
 * Wraps scripted answers and takes request bodies apart for tests. The answer and form helpers
 * pass straight to the worldwire functions, while decodeUpload does its own multipart parsing. It
 * checks the header, length, opening and closing delimiter in turn, and only then splits the
 * parts. A refusal is reported through the error text, not by an exception.
 */
#include "webapi/WebApiPeer.h"

#include <cstdlib>

#include "velaworld/wire/WebForms.h"

namespace peer {

namespace {

// The value of `key="..."` in a header line.
bool quoted(const std::string& line, const std::string& key, std::string& value) {
  const std::string lead = key + "=\"";
  // The leading "; " keeps a search for name from matching inside filename="...".
  size_t at = line.find("; " + lead);
  if (at == std::string::npos) return false;
  at += 2 + lead.size();
  const size_t end = line.find('"', at);
  if (end == std::string::npos) return false;
  value = line.substr(at, end - at);
  return true;
}

}  // namespace

std::string webAnswer(const std::string& text) { return worldwire::WebAnswer(text); }

std::string webAnswerEmpty() { return worldwire::WebAnswerEmpty(); }

FormFields decodeForm(const std::string& body) { return worldwire::DecodeForm(body); }

std::string formValue(const FormFields& fields, const std::string& name) { return worldwire::FormValue(fields, name); }

Upload decodeUpload(const HttpRequestRecord& request) {
  Upload up;
  const std::string type = request.header("Content-Type");
  const std::string lead = "multipart/form-data; boundary=";
  if (type.compare(0, lead.size(), lead) != 0) {
    up.error = "not a multipart body: " + type;
    return up;
  }
  const std::string boundary = type.substr(lead.size());
  const std::string announced = request.header("Content-Length");
  // The length is compared before any parsing, so a truncated body is reported as such and not as
  // a missing delimiter.
  if (announced.empty() || std::strtoull(announced.c_str(), nullptr, 10) != request.body.size()) {
    up.error = "announced " + announced + " bytes, " + std::to_string(request.body.size()) + " came";
    return up;
  }
  const std::string& body = request.body;
  const std::string delimiter = "--" + boundary;
  const std::string closing = "\r\n" + delimiter + "--\r\n";
  if (body.compare(0, delimiter.size() + 2, delimiter + "\r\n") != 0) {
    up.error = "the body does not open with the boundary";
    return up;
  }
  if (body.size() < closing.size() || body.compare(body.size() - closing.size(), closing.size(), closing) != 0) {
    up.error = "the body does not end with the closing delimiter";
    return up;
  }
  size_t pos = delimiter.size() + 2;
  // Offset where the closing delimiter begins, and so where the last part's data ends.
  const size_t last = body.size() - closing.size();
  const std::string between = "\r\n" + delimiter + "\r\n";
  // With boundary B, the body "--B", line break, "--B--", line break has pos 5 and last 3: the
  // line break is shared by both delimiters, the loop is skipped and the upload has no parts and
  // no error.
  while (pos <= last) {
    size_t end = body.find(between, pos);
    if (end == std::string::npos || end > last) end = last;
    const std::string part = body.substr(pos, end - pos);
    // The first blank line ends the header; later ones belong to the data. Parts read before a
    // refusal stay in the result.
    const size_t headEnd = part.find("\r\n\r\n");
    if (headEnd == std::string::npos) {
      up.error = "a part without its header";
      return up;
    }
    UploadPart p;
    const std::string head = part.substr(0, headEnd);
    size_t lineStart = 0;
    while (lineStart < head.size()) {
      size_t lineEnd = head.find("\r\n", lineStart);
      if (lineEnd == std::string::npos) lineEnd = head.size();
      const std::string line = head.substr(lineStart, lineEnd - lineStart);
      // 31 and 14 are the lengths of the two literals and must change with them. Both comparisons
      // are case-sensitive.
      if (line.compare(0, 31, "Content-Disposition: form-data;") == 0) {
        quoted(line, "name", p.name);
        // The flag tells a file sent with an empty name from a plain text field, as fileName is
        // empty in both cases.
        p.hasFileName = quoted(line, "filename", p.fileName);
      } else if (line.compare(0, 14, "Content-Type: ") == 0) {
        p.contentType = line.substr(14);
      }
      lineStart = lineEnd + 2;
    }
    p.data = part.substr(headEnd + 4);
    up.parts.push_back(std::move(p));
    // The part that reached the closing delimiter is the last one.
    if (end == last) break;
    pos = end + between.size();
  }
  return up;
}

void scriptAnswer(ScriptedHttpPeer& peer, const std::string& path, const std::string& text) {
  HttpReply reply;
  reply.body = webAnswer(text);
  peer.script(path, reply);
}

}  // namespace peer
