// Helpers for the configurator tests: scratch directories, files, an
// in-process console over a script, and running KVCGACFG as a program.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "common/config_areas.h"
#include "configurator/console.h"

namespace kv::cfg::test {

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
void CopyFile(const std::string& from, const std::string& to);

// A fresh directory under the test temporary directory, removed at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A Console whose keys come from a string and whose output is collected.
class ScriptConsole {
 public:
  explicit ScriptConsole(const std::string& input);
  ~ScriptConsole();
  Console& con() { return *con_; }
  std::string out();
  std::string err();

 private:
  std::FILE* in_;
  std::FILE* out_;
  std::FILE* err_;
  char* out_buf_ = nullptr;
  size_t out_len_ = 0;
  char* err_buf_ = nullptr;
  size_t err_len_ = 0;
  Console* con_;
};

struct RunResult {
  int status = -1;
  std::string out, err;
};

// Runs program with args, its standard input the given text.
RunResult RunWith(const std::string& program, const std::vector<std::string>& args, const std::string& input);

// A home directory holding a copy of KVCGACFG (and WHICHVGA) and an editor
// copy named KVCGA; data files are added by the tests that want them.
class Install {
 public:
  Install();
  std::string home() const { return dir_.path(); }
  std::string editor() const { return dir_ / "KVCGA"; }
  std::string file(const std::string& name) const { return dir_ / name; }
  // Copies a data file shipped by the build into the home directory.
  void AddShipped(const std::string& name) const;
  RunResult Configure(const std::string& input, const std::vector<std::string>& args = {"-", ""}) const;

  // The areas as they are now in the editor copy.
  ConfigAreas Areas() const;

 private:
  ScratchDir dir_;
};

}  // namespace kv::cfg::test
