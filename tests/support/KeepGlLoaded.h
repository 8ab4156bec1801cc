// OpenGL drivers keep memory they allocate in their own globals, some of it for
// good. When SDL unloads the driver at the end of a test, the leak checker finds
// that memory unreachable in a library it can no longer name. Loaded once more and
// never unloaded, the drivers keep most of it reachable; what is allocated while a
// test works with OpenGL is not checked either.
#pragma once
#include <dlfcn.h>

// gcc says it builds with the address sanitizer one way, clang another
#if defined(__SANITIZE_ADDRESS__)
#define PI_LEAK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PI_LEAK_CHECKS 1
#endif
#endif
#ifdef PI_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace testsupport {

inline void keepGlLoaded() {
  static const bool once = [] {
    for (const char* lib : {"libEGL.so.1", "libGL.so.1"}) dlopen(lib, RTLD_NOW | RTLD_NODELETE);
    return true;
  }();
  (void)once;
}

// Holds the leak checker off the allocations made while it lives.
class DriverAllocations {
 public:
#ifdef PI_LEAK_CHECKS
  DriverAllocations() { __lsan_disable(); }
  ~DriverAllocations() { __lsan_enable(); }
#else
  DriverAllocations() {}
  ~DriverAllocations() {}
#endif
  DriverAllocations(const DriverAllocations&) = delete;
  DriverAllocations& operator=(const DriverAllocations&) = delete;
};

}  // namespace testsupport
