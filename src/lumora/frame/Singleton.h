#pragma once
// Process-wide objects of the main program: registered by their constructor,
// returned by getSingletonPtr and cleared by their destructor.
#include <cassert>

namespace Frame {

template <class T>
class Singleton {
 public:
  Singleton() {
    assert(!s_instance);
    s_instance = this;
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

}  // namespace Frame
