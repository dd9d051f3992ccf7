// The dictionaries the build makes, for sessions that type as a user does:
// a copy of the editor in a test's directory with them beside it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "headless_run.h"

namespace kvtest {

inline const std::string kBuiltDataDir = KV_DATA_DIR;

inline bool HaveBuiltDictionaries() {
  return std::filesystem::exists(BuiltDictionary("pinyin.dic")) &&
         std::filesystem::exists(BuiltDictionary("kavorlx.dic"));
}

#define REQUIRE_DICTIONARIES() \
  if (!kvtest::HaveBuiltDictionaries()) GTEST_SKIP() << "no dictionaries built in " KV_SHIPPED_DIR

// An editor of its own in dir with the built dictionaries beside it (or the
// images given) and the build's fonts.
inline HeadlessOptions InstallWithDictionaries(const TempDir& dir, const std::string* pinyin = nullptr,
                                               const std::string* assoc = nullptr) {
  HeadlessOptions opt;
  opt.editor = CopyEditor(dir);
  WriteWholeFile(dir / "pinyin.dic", pinyin ? *pinyin : ReadWholeFile(BuiltDictionary("pinyin.dic")));
  WriteWholeFile(dir / "kavorlx.dic", assoc ? *assoc : ReadWholeFile(BuiltDictionary("kavorlx.dic")));
  return opt;
}

}  // namespace kvtest
