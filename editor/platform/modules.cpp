#include "platform/modules.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace kv {
namespace {

bool ReadAt(int fd, void* into, size_t size, uint64_t offset) {
  return ::pread(fd, into, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// Why the file at path cannot be a module of this editor, empty when it can
// be opened. The loader maps a module's segments from the file and the
// process dies of SIGBUS when it touches one that the file is too short to
// hold, so a file cut short is refused before it is opened.
std::string ModuleFileFault(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return path + ": " + std::strerror(errno);
  struct stat st {};
  std::string fault;
  Elf64_Ehdr header{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    fault = "not a file";
  } else if (!ReadAt(fd, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    fault = "not a module (no ELF header)";
  } else if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr)) {
    fault = "not a module of this machine";
  } else {
    const auto size = static_cast<uint64_t>(st.st_size);
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    if (!ReadAt(fd, segments.data(), segments.size() * sizeof(Elf64_Phdr), header.e_phoff)) {
      fault = "damaged (cut short)";
    } else {
      for (const Elf64_Phdr& s : segments)
        if (s.p_type != PT_NULL && (s.p_offset > size || s.p_filesz > size - s.p_offset)) fault = "damaged (cut short)";
    }
  }
  ::close(fd);
  return fault.empty() ? fault : path + ": " + fault;
}

}  // namespace

void* ModuleEntry(const char* name, const char* entry, std::string* error) {
  char exe[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string path = name;
  if (n > 0) {
    const std::string self(exe, static_cast<size_t>(n));
    path = self.substr(0, self.rfind('/') + 1) + name;
  }
  if (std::string fault = ModuleFileFault(path); !fault.empty()) {
    *error = fault;
    return nullptr;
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
