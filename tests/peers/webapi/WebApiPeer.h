#pragma once
// The web services and the upload endpoint for tests, over the scripted loopback peer:
// answers wrapped in the services' XML "string" element, form bodies decoded as a
// server's form decoder reads them, multipart uploads taken apart and checked.
#include <string>
#include <utility>
#include <vector>

#include "http/ScriptedHttpPeer.h"

namespace peer {

// The XML document of an answer: the "string" element around the text (escaped).
std::string webAnswer(const std::string& text);
// The same document with an empty "string" element.
std::string webAnswerEmpty();

typedef std::vector<std::pair<std::string, std::string>> FormFields;
// "&" separates the pairs, the first "=" splits name and value, "+" is a space and
// "%xx" (either case) one byte.
FormFields decodeForm(const std::string& body);
// The value of the first field of that name; empty when absent.
std::string formValue(const FormFields& fields, const std::string& name);

struct UploadPart {
  std::string name;
  std::string fileName;  // empty for a text field
  bool hasFileName = false;
  std::string contentType;
  std::string data;
};

struct Upload {
  std::vector<UploadPart> parts;
  std::string error;  // why the body was refused; empty when it is whole
};

// Takes a multipart upload apart: the boundary of its Content-Type header, every part
// between the delimiters, the closing delimiter as the body's last bytes, and the
// announced length equal to the bytes that came.
Upload decodeUpload(const HttpRequestRecord& request);

// Answers `path` with the XML form of `text`, always.
void scriptAnswer(ScriptedHttpPeer& peer, const std::string& path, const std::string& text);

}  // namespace peer
