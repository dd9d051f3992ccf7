/*
 * Runs configurator code for tests in two ways: in process, with a Console over scripted streams,
 * or as a child process with redirected files. Install builds a scratch home with copies of the
 * programs, so Configure changes only the copy and Areas reads the result back from it. ScratchDir
 * owns the directory in both Install and RunWith, and its destructor removes the contents.
 */
#include "cfg_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/locate.h"

extern char** environ;

namespace kv::cfg::test {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void CopyFile(const std::string& from, const std::string& to) {
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

ScratchDir::ScratchDir() {
  std::string pattern = ::testing::TempDir() + "kvcfg-XXXXXX";
  // mkdtemp fills in the XXXXXX in place, so it needs the string's writable buffer.
  char* made = mkdtemp(pattern.data());
  path_ = made ? made : "";
}

ScratchDir::~ScratchDir() {
  // The error_code overload reports failure without a filesystem exception leaving the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ScriptConsole::ScriptConsole(const std::string& input) {
  in_ = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), in_);
  // Goes back to the start so the console reads the script; a stream also needs repositioning
  // between writing and reading.
  std::rewind(in_);
  out_ = open_memstream(&out_buf_, &out_len_);
  err_ = open_memstream(&err_buf_, &err_len_);
  con_ = new Console(in_, out_, err_);
}

ScriptConsole::~ScriptConsole() {
  // The console goes before the streams it was given, and the buffers are freed only after fclose,
  // which can still write to them.
  delete con_;
  std::fclose(in_);
  std::fclose(out_);
  std::fclose(err_);
  std::free(out_buf_);
  std::free(err_buf_);
}

std::string ScriptConsole::out() {
  // A memory stream updates its buffer pointer and length only on flush or close.
  std::fflush(out_);
  return std::string(out_buf_, out_len_);
}

std::string ScriptConsole::err() {
  std::fflush(err_);
  return std::string(err_buf_, err_len_);
}

RunResult RunWith(const std::string& program, const std::vector<std::string>& args, const std::string& input) {
  // Files instead of pipes let the child write any amount while the parent just waits, with no
  // pipe to fill up and block it.
  ScratchDir io;
  WriteFile(io / "in", input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, (io / "in").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The pointers borrow from program and args, which outlive the spawn; argv[0] is the program
  // path.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  RunResult r;
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status;
    waitpid(pid, &status, 0);
    // Death by a signal is reported as a shell does: signal 11 gives 139. When the spawn fails,
    // status stays -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = ReadFile(io / "out");
  r.err = ReadFile(io / "err");
  return r;
}

Install::Install() {
  CopyFile(KV_CONFIGURATOR, dir_ / "KVCGACFG");
  CopyFile(KV_EDITOR, dir_ / "KVCGA");
  chmod((dir_ / "KVCGACFG").c_str(), 0755);
  chmod((dir_ / "KVCGA").c_str(), 0755);
}

void Install::AddShipped(const std::string& name) const {
  std::string from = name == "WHICHVGA" ? std::string(KV_WHICHVGA) : std::string(KV_DATA_DIR) + "/" + name;
  CopyFile(from, file(name));
  if (name == "WHICHVGA") chmod(file(name).c_str(), 0755);
}

RunResult Install::Configure(const std::string& input, const std::vector<std::string>& args) const {
  std::vector<std::string> a = args;
  // An empty second argument stands for the editor copy, whose path is known only at run time; the
  // default arguments rely on this.
  if (a.size() >= 2 && a[1].empty()) a[1] = editor();
  return RunWith(file("KVCGACFG"), a, input);
}

ConfigAreas Install::Areas() const {
  std::string bytes = ReadFile(editor());
  AreaLocation loc = LocateAreas({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  ConfigAreas a{};
  // A non-fatal check, since a fatal one cannot be used in a function returning a value; on
  // failure the caller gets zeroed areas.
  EXPECT_EQ(LocateStatus::Ok, loc.Status);
  if (loc.Status != LocateStatus::Ok) return a;
  std::memcpy(&a.Options, bytes.data() + loc.Options, sizeof a.Options);
  std::memcpy(&a.Keys, bytes.data() + loc.Keys, sizeof a.Keys);
  std::memcpy(&a.Help, bytes.data() + loc.Help, sizeof a.Help);
  return a;
}

}  // namespace kv::cfg::test
