// The built editor installed in a test's directory with the options and the
// printer driver of the test's choosing, run headless on a key script.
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

inline std::string InstallPrintingEditor(const TempDir& dir, const std::function<void(kv::OptionsArea&)>& patch) {
  const std::string exe = CopyEditor(dir);
  std::string image = ReadWholeFile(exe);
  const kv::AreaLocation at = kv::LocateAreas({reinterpret_cast<const uint8_t*>(image.data()), image.size()});
  if (at.Status != kv::LocateStatus::Ok) return "";
  kv::OptionsArea options;
  std::memcpy(&options, image.data() + at.Options, sizeof options);
  options.StartInputMode = 0;
  options.AutoSaveDictionaries = 0;
  if (patch) patch(options);
  std::memcpy(image.data() + at.Options, &options, sizeof options);
  std::filesystem::permissions(exe, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  WriteWholeFile(exe, image);
  // Without its dictionaries the editor starts with a message that takes a key.
  for (const char* dic : {"pinyin.dic", "kavorlx.dic"})
    std::filesystem::copy_file(BuiltDictionary(dic), dir / dic);
  return exe;
}

inline HeadlessResult RunPrinting(const TempDir& dir, const std::string& exe, const std::string& script,
                                  std::vector<std::string> files,
                                  std::vector<std::pair<std::string, std::string>> env = {}) {
  HeadlessOptions opt;
  opt.editor = exe;
  opt.args = std::move(files);
  opt.env = std::move(env);
  opt.unset_env = {"KVLPT1", "KVLPT2", "KVLPT3", "KVLPT4"};
  opt.timeout_seconds = 120;  // a session held up ends as killed, not never
  return RunHeadless(dir.path(), script, opt);
}

// Screen row 10 (the BottomLine) of a dump.
inline std::string BottomLine(const HeadlessResult& r, const std::string& screen) { return r.Row(10, screen); }

}  // namespace kvtest
