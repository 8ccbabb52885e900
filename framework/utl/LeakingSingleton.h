// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_LEAKINGSINGLETON_H
#define UTL_LEAKINGSINGLETON_H

// Like Singleton<T>, but the instance is created with new and never deleted,
// so that it outlives every static object that may still use it while the
// process exits (the logger is one).

namespace utl {

template <class T>
class LeakingSingleton {
 public:
  static T& GetInstance()
  {
    static T* const instance = new T;
    return *instance;
  }

  LeakingSingleton(const LeakingSingleton&) = delete;
  LeakingSingleton& operator=(const LeakingSingleton&) = delete;

 protected:
  LeakingSingleton() = default;
  ~LeakingSingleton() = default;
};

}  // namespace utl

#endif
