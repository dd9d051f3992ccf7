// A copy of the built editor installed in a directory of the test's, with
// its own dictionaries and options, so that sessions rewrite nothing of the
// build.
#pragma once

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/config_areas.h"
#include "common/locate.h"
#include "headless_run.h"

namespace kvtest {

// Installs the editor in dir with its modules and the dictionaries beside it, the fonts of
// the build, ASCII input at start, no dictionary saving at exit and the
// options changed by patch. Returns the copy's path ("" when its options
// cannot be found).
inline std::string InstallEditorIn(const std::string& dir, const std::function<void(kv::OptionsArea&)>& patch = {}) {
  namespace fs = std::filesystem;
  const std::string exe = CopyEditorInto(dir);
  std::string image = ReadWholeFile(exe);
  kv::AreaLocation at = kv::LocateAreas({reinterpret_cast<const uint8_t*>(image.data()), image.size()});
  if (at.Status != kv::LocateStatus::Ok) return "";
  kv::OptionsArea options;
  std::memcpy(&options, image.data() + at.Options, sizeof options);
  options.StartInputMode = 0;
  options.AutoSaveDictionaries = 0;
  if (patch) patch(options);
  std::memcpy(image.data() + at.Options, &options, sizeof options);
  fs::permissions(exe, fs::perms::owner_write, fs::perm_options::add);
  WriteWholeFile(exe, image);
  // Without its dictionaries the editor starts with a message that takes a key.
  for (const char* dic : {"pinyin.dic", "kavorlx.dic"})
    fs::copy_file(BuiltDictionary(dic), dir + "/" + dic);
  return exe;
}

inline std::string InstallEditor(const TempDir& dir, const std::function<void(kv::OptionsArea&)>& patch = {}) {
  return InstallEditorIn(dir.path(), patch);
}

// Runs the installed editor exe in dir on the script with the files.
inline HeadlessResult RunInstalled(const TempDir& dir, const std::string& exe, const std::string& script,
                                   std::vector<std::string> files = {}) {
  HeadlessOptions opt;
  opt.editor = exe;
  opt.args = std::move(files);
  return RunHeadless(dir.path(), script, opt);
}

}  // namespace kvtest
