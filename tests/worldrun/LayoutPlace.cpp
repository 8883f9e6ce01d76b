/*
 * Works out where a nested window lies on the screen from the CEGUI layout's XML alone. layoutRect
 * splits the path at its slashes and walks down from the document's root element, one child window
 * for each name, and every step turns the parent's rectangle into the child's. An unreadable file
 * or an unknown name ends the walk with an empty rectangle.
 */
#include "LayoutPlace.h"

#include <tinyxml.h>

#include <sstream>
#include <vector>

namespace worldrun {

namespace {

// "{{0.5,-200},{0,260},{0.5,200},{0,560}}" as eight numbers.
bool parseArea(const char* text, float (&v)[8]) {
  // With braces and commas turned into spaces the stream yields scale and offset in turn for left,
  // top, right and bottom.
  std::string digits;
  for (const char* c = text; *c; ++c) digits += (*c == '{' || *c == '}' || *c == ',') ? ' ' : *c;
  std::istringstream in(digits);
  for (float& f : v)
    if (!(in >> f)) return false;
  return true;
}

const TiXmlElement* child(const TiXmlElement* parent, const std::string& name) {
  for (const TiXmlElement* e = parent->FirstChildElement("Window"); e; e = e->NextSiblingElement("Window"))
    if (e->Attribute("name") && name == e->Attribute("name")) return e;
  return nullptr;
}

// The window's area inside `parent`; the whole parent without an Area property.
Rect place(const TiXmlElement* window, const Rect& parent) {
  const float w = parent.right - parent.left, h = parent.bottom - parent.top;
  for (const TiXmlElement* p = window->FirstChildElement("Property"); p; p = p->NextSiblingElement("Property")) {
    const char* name = p->Attribute("name");
    const char* value = p->Attribute("value");
    float v[8];
    if (!name || !value || std::string(name) != "Area" || !parseArea(value, v)) continue;
    // Each edge is a share of the parent's size plus an offset in pixels: in a parent 800 wide at
    // left 0, {0.5,-200} puts the left edge at 200 and {0.5,200} the right edge at 600.
    return {parent.left + v[0] * w + v[1], parent.top + v[2] * h + v[3], parent.left + v[4] * w + v[5],
            parent.top + v[6] * h + v[7]};
  }
  return parent;
}

}  // namespace

Rect layoutRect(const std::string& layoutFile, const std::string& path, float width, float height) {
  TiXmlDocument doc;
  if (!doc.LoadFile(layoutFile.c_str())) return {};
  std::vector<std::string> names;
  std::string name;
  std::istringstream parts(path);
  while (std::getline(parts, name, '/')) names.push_back(name);
  const TiXmlElement* at = doc.RootElement();
  Rect rect{0, 0, width, height};
  for (const std::string& n : names) {
    // The first name is sought among the root's children, so the root element itself is no part of
    // a path.
    at = at ? child(at, n) : nullptr;
    if (!at) return {};
    rect = place(at, rect);
  }
  return rect;
}

}  // namespace worldrun
