#pragma once
// Process-wide objects: the first one constructed is registered, getSingletonPtr
// returns it, and its destructor clears it. One template for every library.
#include <cassert>

namespace Co {

template <class T>
class Singleton {
 public:
  Singleton() {
    if (!s_instance) s_instance = this;
  }
  ~Singleton() {
    if (s_instance == this) s_instance = nullptr;
  }
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

  static T* getSingletonPtr() { return static_cast<T*>(s_instance); }
  static T& getSingleton() {
    assert(s_instance);
    return *getSingletonPtr();
  }

 private:
  static inline Singleton* s_instance = nullptr;
};

}  // namespace Co
