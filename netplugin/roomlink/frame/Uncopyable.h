#pragma once
// Base of the plug-in's objects that must not be copied.

namespace ac {

class CUncopyable {
 protected:
  CUncopyable() = default;
  ~CUncopyable() = default;

 public:
  CUncopyable(const CUncopyable&) = delete;
  CUncopyable& operator=(const CUncopyable&) = delete;
};

}  // namespace ac
