// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_SINGLETON_H
#define UTL_SINGLETON_H

// One instance per process of a class T that derives from Singleton<T> and
// keeps its constructor and destructor private (befriending Singleton<T>).
// The instance is a function-local static: built on first use, with the
// language's thread-safe one-time initialisation, destroyed at process exit.

namespace utl {

template <class T>
class Singleton {
 public:
  static T& GetInstance()
  {
    static T instance;
    return instance;
  }

  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

 protected:
  Singleton() = default;
  ~Singleton() = default;
};

}  // namespace utl

#endif
