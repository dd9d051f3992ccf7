// The build installed into a directory of the test's, as `make install`
// installs it (cmake --install with DESTDIR and a prefix), programs run from
// it as a user would run them, and the files of a tree read back.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "headless_run.h"

namespace kvtest {

// A user and group the tests act as when they run as root: one who may not
// write the installed files.
inline constexpr int kOtherUser = 54321;
inline bool AsRoot() { return geteuid() == 0; }

struct ProgramRun {
  std::vector<std::string> argv;
  std::vector<std::pair<std::string, std::string>> env;  // added or replaced
  std::vector<std::string> unset_env;
  std::string dir;    // where it runs
  std::string input;  // its standard input
  int uid = -1;       // run as this user and group (needs root)
};

struct ProgramResult {
  int status = -1;
  std::string out, err;
};

// Runs a program to its end; its output goes through files in scratch.
inline ProgramResult RunProgram(const ProgramRun& run, const std::string& scratch) {
  const std::string in = scratch + "/run.in", out = scratch + "/run.out", err = scratch + "/run.err";
  WriteWholeFile(in, run.input);
  for (const std::string& file : {out, err}) {
    WriteWholeFile(file, "");
    if (run.uid >= 0 && chown(file.c_str(), run.uid, run.uid) != 0) return {};
  }
  std::vector<std::string> env_s;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool drop = name == "KVZK" || name == "KVDIC" || name == "NOLOGO";
    for (const auto& u : run.unset_env) drop = drop || name == u;
    for (const auto& kv : run.env) drop = drop || name == kv.first;
    if (!drop) env_s.push_back(entry);
  }
  for (const auto& kv : run.env) env_s.push_back(kv.first + "=" + kv.second);
  std::vector<char*> envp, argv;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = run.argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (run.uid >= 0 && (setgroups(0, nullptr) != 0 || setresgid(run.uid, run.uid, run.uid) != 0 ||
                         setresuid(run.uid, run.uid, run.uid) != 0))
      _exit(125);
    if (!run.dir.empty() && chdir(run.dir.c_str()) != 0) _exit(126);
    int i = open(in.c_str(), O_RDONLY), o = open(out.c_str(), O_WRONLY), e = open(err.c_str(), O_WRONLY);
    if (i < 0 || o < 0 || e < 0) _exit(124);
    dup2(i, 0);
    dup2(o, 1);
    dup2(e, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  ProgramResult r;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.out = ReadWholeFile(out);
  r.err = ReadWholeFile(err);
  return r;
}

// A directory of the test's that the other user owns (or the test, without
// root).
inline std::string UserDirectory(const TempDir& root, const std::string& name) {
  const std::string dir = root / name;
  std::filesystem::create_directories(dir);
  if (AsRoot() && chown(dir.c_str(), kOtherUser, kOtherUser) != 0) return "";
  return dir;
}

// Installs the build under prefix into destdir; "" when it worked, else what
// cmake said.
inline std::string InstallBuild(const std::string& destdir, const std::string& prefix, const std::string& scratch) {
  ProgramRun run;
  run.argv = {KV_CMAKE, "--install", KV_BUILD_DIR, "--prefix", prefix};
  run.env = {{"DESTDIR", destdir}};
  ProgramResult r = RunProgram(run, scratch);
  return r.status == 0 ? std::string() : r.out + r.err;
}

// Every file, link and directory of a tree: its contents (a link's target)
// and permission bits, by path below the root.
inline std::map<std::string, std::pair<std::string, unsigned>> TreeOf(const std::string& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::pair<std::string, unsigned>> tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = e.path().string().substr(root.size());
    const unsigned mode = static_cast<unsigned>(fs::symlink_status(e.path()).permissions());
    if (e.is_symlink()) tree[rel] = {"-> " + fs::read_symlink(e.path()).string(), mode};
    else if (e.is_directory()) tree[rel] = {"/", mode};
    else tree[rel] = {ReadWholeFile(e.path()), mode};
  }
  return tree;
}

}  // namespace kvtest
