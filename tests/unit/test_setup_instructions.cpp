// What a new user on a fresh Debian 12 is told to install: the README's
// first step, and the message of the package check for a user who is not
// root (who may have no sudo).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "headless_run.h"

namespace {

using kvtest::ReadWholeFile;
using kvtest::TempDir;
using kvtest::WriteWholeFile;

std::string Output(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  const int st = pclose(p);
  *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

}  // namespace

TEST(SetupInstructions, TheReadmeSaysToInstallMakeAndGitFirst) {
  const std::string readme = ReadWholeFile(std::string(KV_SOURCE_DIR) + "/README.md");
  const size_t first_make = readme.find("    make run");
  const size_t install = readme.find("apt-get install make git");
  ASSERT_NE(install, std::string::npos);
  EXPECT_LT(install, first_make);
  EXPECT_NE(readme.find("su -c 'apt-get install make git'"), std::string::npos);
}

TEST(SetupInstructions, AUserWhoIsNotRootIsToldBothWaysToInstall) {
  TempDir dir;
  // An id that answers as an ordinary user does.
  WriteWholeFile(dir / "id", "#!/bin/sh\necho 1000\n");
  chmod((dir / "id").c_str(), 0755);
  WriteWholeFile(dir / "packages.txt", "kv-no-such-package\n");
  int status = -1;
  const std::string out = Output("PATH=" + dir.path() + ":$PATH sh " + KV_SOURCE_DIR + "/tools/install-deps.sh " +
                                     dir / "packages.txt" + " 2>&1",
                                 &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("  sudo apt-get install kv-no-such-package\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  su -c 'apt-get install kv-no-such-package'\n"), std::string::npos) << out;
}
