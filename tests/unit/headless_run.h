// Runs the built editor in its headless mode with a key script, in a fresh
// directory, and reads back what it left: exit status, stderr, screens.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "program_files.h"

extern char** environ;

namespace kvtest {

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A directory of its own for one test, removed afterwards unless
// KV_KEEP_TEST_DIRS is set.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvtest.XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    if (!path_.empty() && !std::getenv("KV_KEEP_TEST_DIRS")) {
      std::error_code ec;
      std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
      std::filesystem::remove_all(path_, ec);
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A dictionary as the build made it; the build's own editor learns into the
// copies beside it.
inline std::string BuiltDictionary(const std::string& name) { return std::string(KV_SHIPPED_DIR) + "/" + name; }

// The build's editor in a program directory of its own, laid out as the
// installed one: hard links to the programs and to the data the editor only
// reads (copies where the file system refuses a link), and copies of the
// dictionaries as built, which the editor saves into as it learns. So a
// session starts from the dictionaries as built and writes nothing of the
// build. A dictionary must never be linked: the editor saves a file with
// several links in place, into the build's own. Nor may a test write the
// programs here: they are the build's.
class ProgramDir {
 public:
  ProgramDir() {
    namespace fs = std::filesystem;
    // Others may run it, as they may run the build's.
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    for (const std::string& file : kProgramReadFiles) {
      if (!fs::exists(file)) continue;
      const std::string to = dir_ / fs::path(file).filename().string();
      std::error_code refused;
      fs::create_hard_link(file, to, refused);
      if (refused) fs::copy_file(file, to);
    }
    for (const std::string& file : kProgramSavedFiles)
      if (fs::exists(file)) fs::copy_file(file, dir_ / fs::path(file).filename().string());
  }
  const std::string& path() const { return dir_.path(); }
  std::string editor() const { return dir_ / "KVCGA"; }

 private:
  TempDir dir_;
};

struct HeadlessResult {
  int status = -1;       // exit status (3: the key script ended)
  std::string errors;    // what the editor wrote on stderr
  std::string output;    // and on stdout (the console)
  std::string dir;       // where it ran and dumped its screens
  std::string Screen(const std::string& name = "final") const { return ReadWholeFile(dir + "/" + name + ".txt"); }
  std::string Frame(const std::string& name = "final") const { return ReadWholeFile(dir + "/" + name + ".pbm"); }
  // Row r of a screen dump (0-based), without its line end.
  std::string Row(int r, const std::string& name = "final") const { return Line(Screen(name), r); }
  // From NAME.attr: the cursor's cell as "ROW COL" ("none" without a cursor),
  // and row r of the reverse-video map ('#' reverse, '.' not, 80 cells).
  std::string Cursor(const std::string& name = "final") const {
    const std::string line = Line(ReadWholeFile(dir + "/" + name + ".attr"), 0);
    return line.rfind("cursor ", 0) == 0 ? line.substr(7) : "(" + line + ")";
  }
  std::string Reverse(int r, const std::string& name = "final") const {
    return Line(ReadWholeFile(dir + "/" + name + ".attr"), r + 1);
  }

 private:
  static std::string Line(const std::string& text, int r) {
    std::stringstream ss(text);
    std::string line;
    for (int i = 0; i <= r; ++i)
      if (!std::getline(ss, line)) return {};
    return line;
  }
};

// The n-th candidate (1-10) in a BottomLine dump, or "".
inline std::string Candidate(const std::string& bottom, int n) {
  const std::string label = " " + std::to_string(n % 10) + " ";
  const size_t at = bottom.find(label, 14);
  if (at == std::string::npos) return "";
  const size_t from = at + label.size();
  return bottom.substr(from, bottom.find(' ', from) - from);
}

struct HeadlessOptions {
  std::vector<std::string> args;                              // editor options and files
  std::vector<std::pair<std::string, std::string>> env;       // extra environment
  std::vector<std::string> unset_env;                         // variables to remove
  // The program to run; empty: the build's editor, from a ProgramDir of
  // the run's own.
  std::string editor;
  // Where the script, the screens and the logs go; empty: the run's directory.
  // Editors running at once in one directory each need their own.
  std::string dump;
  // Run as this user and group, with only these supplementary groups (needs
  // root); -1 keeps the test's own.
  int uid = -1, gid = -1;
  std::vector<gid_t> groups;
  unsigned timeout_seconds = 0;  // the editor is killed (SIGALRM) after this long; 0: never
};

// A started editor; Finish waits for it and reads back what it left.
struct HeadlessProcess {
  pid_t pid = -1;
  HeadlessResult result;
  std::shared_ptr<ProgramDir> program;  // where the build's editor runs from
};

// Starts the editor in dir (created by the caller) with the key script.
inline HeadlessProcess StartHeadless(const std::string& dir, const std::string& script,
                                     const HeadlessOptions& opt = {}) {
  HeadlessProcess p;
  const std::string dump = opt.dump.empty() ? dir : opt.dump;
  p.result.dir = dump;
  WriteWholeFile(dump + "/script.keys", script);
  if (opt.editor.empty()) p.program = std::make_shared<ProgramDir>();
  const std::string editor = p.program ? p.program->editor() : opt.editor;
  std::vector<std::string> argv_s = {editor, "--ui=headless", "--keys=" + dump + "/script.keys", "--dump=" + dump};
  argv_s.insert(argv_s.end(), opt.args.begin(), opt.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_s;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool drop = name == "KVZK" || name == "KVDIC" || name == "NOLOGO";
    for (auto& u : opt.unset_env) drop = drop || name == u;
    for (auto& kv : opt.env) drop = drop || name == kv.first;
    if (!drop) env_s.push_back(entry);
  }
  for (auto& kv : opt.env) env_s.push_back(kv.first + "=" + kv.second);
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::string out_path = dump + "/stdout.log", err_path = dump + "/stderr.log";
  p.pid = fork();
  if (p.pid == 0) {
    if (opt.uid >= 0 && (setgroups(opt.groups.size(), opt.groups.data()) != 0 ||
                         setresgid(opt.gid, opt.gid, opt.gid) != 0 || setresuid(opt.uid, opt.uid, opt.uid) != 0))
      _exit(125);
    if (chdir(dir.c_str()) != 0) _exit(126);
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (opt.timeout_seconds) alarm(opt.timeout_seconds);  // kept across execve
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return p;
}

inline HeadlessResult FinishHeadless(HeadlessProcess& p) {
  int wstatus = 0;
  waitpid(p.pid, &wstatus, 0);
  p.result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  p.result.output = ReadWholeFile(p.result.dir + "/stdout.log");
  p.result.errors = ReadWholeFile(p.result.dir + "/stderr.log");
  return p.result;
}

// Runs the editor in dir (created by the caller) with the key script.
inline HeadlessResult RunHeadless(const std::string& dir, const std::string& script, const HeadlessOptions& opt = {}) {
  HeadlessProcess p = StartHeadless(dir, script, opt);
  return FinishHeadless(p);
}

// Runs the editor in dir on the key script already in dir/script.keys with
// the one file, and kills it (SIGKILL, as a crash or a power cut would) after
// the given microseconds.
inline void RunAndKill(const std::string& exe, const std::string& dir, const std::string& file, useconds_t after) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    execl(exe.c_str(), exe.c_str(), "--ui=headless", "--keys=script.keys", ("--dump=" + dir).c_str(), file.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  usleep(after);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// The built editor with the build's fonts, on a script that starts by
// switching to ASCII input; args are its options and files.
inline HeadlessResult RunAsciiSession(const std::string& dir, const std::string& script,
                                      std::vector<std::string> args = {}) {
  HeadlessOptions opt;
  opt.env = {{"KVZK", KV_DATA_DIR}};
  opt.args = std::move(args);
  return RunHeadless(dir, "@F6 " + script, opt);
}

// The modules the editor opens from its own directory (the window, PDF
// pages), copied beside a copy of it in dir.
inline void CopyEditorModules(const std::string& dir) {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::directory_iterator(fs::path(KV_EDITOR).parent_path()))
    if (entry.path().extension() == ".so") fs::copy_file(entry.path(), dir + "/" + entry.path().filename().string());
}

// A copy of the built editor and its modules in dir, so that KAVORI.INI and
// the dictionaries beside it are the test's; KAVORI.INI names the build's
// fonts unless told not to. Returns the copy's path.
inline std::string CopyEditorInto(const std::string& dir, bool fonts_ini = true) {
  const std::string exe = dir + "/KVCGA";
  std::filesystem::copy_file(KV_EDITOR, exe);
  CopyEditorModules(dir);
  if (fonts_ini) WriteWholeFile(dir + "/KAVORI.INI", std::string("KVZK=") + KV_DATA_DIR + "\n");
  return exe;
}

inline std::string CopyEditor(const TempDir& dir, bool fonts_ini = true) {
  return CopyEditorInto(dir.path(), fonts_ini);
}

}  // namespace kvtest
