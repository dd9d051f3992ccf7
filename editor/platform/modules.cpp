#include "platform/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace kv {

void* ModuleEntry(const char* name, const char* entry, std::string* error) {
  char exe[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string path = name;
  if (n > 0) {
    const std::string self(exe, static_cast<size_t>(n));
    path = self.substr(0, self.rfind('/') + 1) + name;
  }
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    *error = why ? why : path + ": cannot be opened";
    return nullptr;
  }
  void* function = ::dlsym(handle, entry);
  if (!function) *error = path + ": no " + entry;
  return function;
}

}  // namespace kv
