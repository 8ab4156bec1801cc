// OpenGL drivers keep memory they allocate in their own globals, some of it for
// good. When SDL unloads the driver at the end of a test, the leak checker finds
// that memory unreachable in a library it can no longer name. Loaded once more and
// never unloaded, the drivers keep most of it reachable; what is allocated while a
// test works with OpenGL is not checked either.
#pragma once
#include <dlfcn.h>

#if defined(__SANITIZE_ADDRESS__)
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
#if defined(__SANITIZE_ADDRESS__)
  DriverAllocations() { __lsan_disable(); }
  ~DriverAllocations() { __lsan_enable(); }
#else
  DriverAllocations() = default;
#endif
  DriverAllocations(const DriverAllocations&) = delete;
  DriverAllocations& operator=(const DriverAllocations&) = delete;
};

}  // namespace testsupport
