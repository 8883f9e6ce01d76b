#pragma once
// Out-of-line definitions of the exported special members: the language's own
// member-wise ones, emitted in the window library.
#define VELA_GUI_DEFINE_MEMBERS(Class, Name)       \
  Class::Name() = default;                         \
  Class::Name(const Class&) = default;             \
  Class& Class::operator=(const Class&) = default; \
  Class::~Name() = default

#define VELA_GUI_DEFINE(Class) VELA_GUI_DEFINE_MEMBERS(Class, Class)
#define VELA_GUI_DEFINE_LISTENER(Class) VELA_GUI_DEFINE_MEMBERS(Class::IListener, IListener)
