// The Debian package, read without installing it: its metadata, its
// contents (the tree make install makes), the programs run from the unpacked
// tree, and lintian's verdict.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "install_tree.h"

namespace {

namespace fs = std::filesystem;
using kvtest::HeadlessOptions;
using kvtest::ProgramResult;
using kvtest::ProgramRun;
using kvtest::ReadWholeFile;
using kvtest::RunProgram;
using kvtest::TempDir;

// Checks the package file with dpkg-deb and lintian, each test in a temporary directory of its
// own, and parses their text output line by line. The commands run in that directory, which also
// holds the files for their input and output, so each run overwrites the last one's and results
// are kept in the returned strings. A program needs its full path, as execve does no search. The
// contents are compared with a fresh install of the build, and the programs are started from an
// unpacked copy.
ProgramResult RunTool(std::vector<std::string> argv, const TempDir& scratch, const std::string& input = "") {
  ProgramRun run;
  run.argv = std::move(argv);
  run.input = input;
  run.dir = scratch.path();
  return RunProgram(run, scratch.path());
}

// A newline at the end of the text adds no empty last line, but empty lines in between are kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Package, MetadataNamesOnlyTheRunTimeLibraries) {
  TempDir scratch;
  const ProgramResult r = RunTool({"/usr/bin/dpkg-deb", "--field", KV_DEB}, scratch);
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> field;
  // A line that begins with a space continues the field above it, as in a long description, and is
  // skipped. "Package: kvcga" is cut at the colon into the name "Package" and, two characters on,
  // the value "kvcga".
  for (const std::string& line : Lines(r.out))
    if (!line.empty() && line[0] != ' ') field[line.substr(0, line.find(':'))] = line.substr(line.find(": ") + 2);
  EXPECT_EQ(field["Package"], "kvcga");
  EXPECT_EQ(field["Version"], KV_VERSION);
  EXPECT_EQ(field["Architecture"], KV_ARCH);
  EXPECT_EQ(field["Section"], "editors");
  EXPECT_FALSE(field["Maintainer"].empty());
  EXPECT_FALSE(field["Description"].empty());
  std::set<std::string> depends;
  std::istringstream list(field["Depends"]);
  // With "libc6 (>= N), libstdc++6 (>= N)" the second item is " libstdc++6 (>= N)"; dropping the
  // leading space and cutting at the next one leaves "libstdc++6". An item without a version has
  // no space left and is kept whole.
  for (std::string item; std::getline(list, item, ',');) {
    item.erase(0, item.find_first_not_of(' '));
    depends.insert(item.substr(0, item.find(' ')));
  }
  for (const std::string& d : depends) EXPECT_EQ(d.rfind("lib", 0), 0u) << d << " is not a run-time library";
  EXPECT_TRUE(depends.count("libc6") && depends.count("libstdc++6")) << field["Depends"];
  // count is used here because indexing the map would insert the missing field.
  for (const char* other : {"Pre-Depends", "Recommends", "Suggests"}) EXPECT_EQ(field.count(other), 0u) << other;
}

TEST(Package, ContentsAreTheTreeMakeInstallMakes) {
  TempDir scratch;
  const ProgramResult r = RunTool({"/usr/bin/dpkg-deb", "--contents", KV_DEB}, scratch);
  ASSERT_EQ(r.status, 0) << r.err;
  std::set<std::string> packed;
  for (const std::string& line : Lines(r.out)) {
    std::istringstream fields(line);
    std::string mode, owner, size, date, time, path;
    fields >> mode >> owner >> size >> date >> time >> path;
    EXPECT_EQ(owner, "root/root") << line;
    ASSERT_EQ(path.rfind("./", 0), 0u) << line;
    // Brings a path into the form TreeOf gives: "./usr/bin/" becomes "/usr/bin/" and then
    // "/usr/bin". The size test keeps a bare "/" from becoming empty.
    path = path.substr(1);
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    // The path read above ends at the first blank, so a link's target is taken from the whole
    // line, starting at its arrow.
    if (mode[0] == 'l') path += " " + line.substr(line.find(" -> ") + 1);
    packed.insert(path);
  }
  fs::permissions(scratch.path(), fs::perms::owner_all);
  ASSERT_EQ(kvtest::InstallBuild(scratch / "dest", "/usr", scratch.path()), "");
  std::set<std::string> installed;
  for (const auto& [path, what] : kvtest::TreeOf(scratch / "dest"))
    installed.insert(what.first.rfind("-> ", 0) == 0 ? path + " " + what.first : path);
  EXPECT_EQ(packed, installed);
  EXPECT_TRUE(packed.count("/usr/bin/KVCGA -> ../lib/kvcga/KVCGA")) << r.out;
}

TEST(Package, TheUnpackedProgramsRun) {
  TempDir scratch;
  fs::permissions(scratch.path(), fs::perms::owner_all);
  ASSERT_EQ(RunTool({"/usr/bin/dpkg-deb", "--extract", KV_DEB, scratch / "root"}, scratch).status, 0);
  const std::string bin = scratch / "root/usr/bin";
  ProgramResult r = RunTool({bin + "/KVCGA", "--version"}, scratch);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("KVCGA ") + KV_VERSION + "\n");

  // A session from another directory types PinYin and saves.
  fs::create_directory(scratch / "work");
  HeadlessOptions opt;
  opt.editor = bin + "/KVCGA";
  opt.args = {"new.txt"};
  opt.env = {{"HOME", scratch / "work"}};
  const kvtest::HeadlessResult s = kvtest::RunHeadless(scratch / "work", "\"zhong1\" SPACE F2 ^F3", opt);
  EXPECT_EQ(s.status, 0) << s.errors << s.Screen();
  EXPECT_EQ(ReadWholeFile(scratch / "work/new.txt"), "\xD6\xD0");

  // The stripped editor still carries the areas its configurator finds.
  fs::copy_file(scratch / "root/usr/lib/kvcga/KVCGA", scratch / "work/KVCGA");
  // The install test gets status 1 for an editor that can not be opened too, so it is the prompt
  // that tells the two cases apart.
  r = RunTool({bin + "/KVCGACFG", "-", scratch / "work/KVCGA"}, scratch, "Q");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Enter your option: "), std::string::npos) << r.out;
}

TEST(Package, LintianFindsNoErrorOrWarning) {
  TempDir scratch;
  const ProgramResult r = RunTool({"/usr/bin/lintian", "--fail-on", "error,warning", KV_DEB}, scratch);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  for (const std::string& line : Lines(r.out))
    EXPECT_TRUE(line.rfind("E: ", 0) != 0 && line.rfind("W: ", 0) != 0) << line;
}

}  // namespace
