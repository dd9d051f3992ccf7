// The built editor installed in a test's directory (InstallEditor) with the
// options and the printer driver of the test's choosing, run headless on a
// key script.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "editor_install.h"

namespace kvtest {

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
