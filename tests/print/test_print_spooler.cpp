// Printing through a real CUPS spooler: cupsd started for the test with its
// own configuration, socket and spool directory, and a raw queue whose
// backend appends each job to a file, which the tests' decoder reads back.
// Skipped where cupsd or lp is not installed or cupsd cannot start.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine_harness.h"
#include "printer_oracle.h"
#include "print_model.h"
#include "session_support.h"

// Runs a private cupsd below a temporary directory and prints to it from the editor. Spooler's
// constructor writes the configuration, starts the daemon and adds one queue, and its destructor
// stops the daemon; if either cannot be had, ready() stays false and the tests skip. The queue's
// backend appends to Output(), which Arrived() polls until it settles. Commands find the daemon
// through CUPS_SERVER, set only while they run, and the tests pass it to the editor separately.
extern char** environ;

namespace kvtest {
namespace {

namespace fs = std::filesystem;

// Returns the exit status when wait is set, otherwise the pid, which the caller must reap. -1
// means that the program did not start or, when waited for, that a signal ended it. args is taken
// by value because argv needs writable strings that outlive the spawn.
int Spawn(std::vector<std::string> args, const std::string& log, bool wait) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Has to follow the open, so that errors go to the same log as the output.
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  if (!wait || pid < 0) return pid;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Spooler {
 public:
  explicit Spooler(const TempDir& dir) : root_(dir / "cups"), socket_(root_ + "/cups.sock") {
    if (!fs::exists("/usr/sbin/cupsd") || Spawn({"sh", "-c", "command -v lp && command -v lpadmin"}, root_ + ".log", true) != 0)
      return;
    for (const char* sub : {"etc/ppd", "spool", "cache", "state", "log", "tmp", "bin/backend", "bin/filter"})
      fs::create_directories(root_ + "/" + sub);
    fs::permissions(root_ + "/tmp", fs::perms::all | fs::perms::sticky_bit);
    // ServerBin is set to root_/bin below, so the installed helper programs have to be found there
    // too.
    fs::create_directory_symlink("/usr/lib/cups/daemon", root_ + "/bin/daemon");
    // CUPS runs a backend without arguments to list its devices, and otherwise with the job's file
    // as the sixth argument or the job on standard input. The file to append to is the URI without
    // its scheme: kvfile:/t/cups/kvtest.out gives /t/cups/kvtest.out.
    WriteWholeFile(root_ + "/bin/backend/kvfile",
                   "#!/bin/sh\n"
                   "if [ $# -eq 0 ]; then echo 'direct kvfile \"Unknown\" \"test file\"'; exit 0; fi\n"
                   "out=${DEVICE_URI#kvfile:}\n"
                   "if [ -n \"$6\" ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n");
    fs::permissions(root_ + "/bin/backend/kvfile", fs::perms::owner_all);
    WriteWholeFile(root_ + "/etc/cupsd.conf",
                   "Listen " + socket_ + "\nLogLevel warn\nBrowsing No\n"
                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                   "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n");
    WriteWholeFile(root_ + "/etc/cups-files.conf",
                   "ServerRoot " + root_ + "/etc\nRequestRoot " + root_ + "/spool\nCacheDir " + root_ +
                       "/cache\nStateDir " + root_ + "/state\nTempDir " + root_ + "/tmp\nServerBin " + root_ +
                       "/bin\nDataDir /usr/share/cups\nAccessLog " + root_ + "/log/access_log\nErrorLog " + root_ +
                       "/log/error_log\nPageLog " + root_ + "/log/page_log\n");
    // -f keeps cupsd in the foreground, so pid_ is the daemon itself and the destructor can stop
    // it.
    pid_ = Spawn({"/usr/sbin/cupsd", "-f", "-c", root_ + "/etc/cupsd.conf", "-s", root_ + "/etc/cups-files.conf"},
                 root_ + "/log/cupsd.out", false);
    // Waits for the socket at most 100 times 50 ms, about 5 s, and not at all if the spawn failed.
    for (int i = 0; i < 100 && pid_ > 0 && !fs::exists(socket_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    // -E after -p enables the queue and lets it accept jobs; raw passes the bytes on unfiltered.
    ready_ = fs::exists(socket_) &&
             Spawn({"lpadmin", "-p", "kvtest", "-E", "-v", "kvfile:" + Output(), "-m", "raw"}, root_ + ".log", true) == 0;
    unsetenv("CUPS_SERVER");
  }
  ~Spooler() {
    // With pid_ at -1, kill would signal every process the user may signal.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ready() const { return ready_; }
  const std::string& socket() const { return socket_; }
  std::string Output() const { return root_ + "/kvtest.out"; }
  int Admin(std::vector<std::string> args) {
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    const int r = Spawn(std::move(args), root_ + ".log", true);
    unsetenv("CUPS_SERVER");
    return r;
  }
  // What the queue's device got, once nothing more arrives.
  std::string Arrived(int wait_ms) const {
    std::string last;
    // Returns after six readings in a row that equal the one before and are not empty, so after
    // about 700 ms at the earliest. An empty output uses up the whole of wait_ms, so a result of
    // "" means that nothing was seen in all that time.
    for (int waited = 0, stable = 0; waited < wait_ms && stable < 6; waited += 100) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::string now = ReadWholeFile(Output());
      stable = !now.empty() && now == last ? stable + 1 : 0;
      last = now;
    }
    return last;
  }

 private:
  // root_ must stay before socket_, which is initialised from it.
  std::string root_, socket_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

TEST(PrintSpooler, AJobHandedToARawQueueArrivesWhole) {
  TempDir dir;
  // Declared after dir, so cupsd is stopped before its directory goes.
  Spooler cups(dir);
  if (!cups.ready()) GTEST_SKIP() << "cupsd cannot run here";
  const std::string exe = InstallEditor(dir, [](kv::OptionsArea& o) {
    o.Printer = Driver24();
    o.PrintPageNumbers = 0;
  });
  WriteWholeFile(dir / "doc.txt", "spooled\n\xD6\xD0\xCE\xC4\n");
  HeadlessResult r = RunPrinting(dir, exe, "^P \"P\" ENTER screen=done ^F3", {"doc.txt"},
                                 {{"KVLPT1", "cups:kvtest"}, {"CUPS_SERVER", cups.socket()}});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(BottomLine(r, "done"), "打印结束。");
  const Decoded got = DecodeEscP(cups.Arrived(10000), false, 60);
  ASSERT_TRUE(got.problems.empty()) << got.problems.front();
  Bitmap want;
  DrawRuns(want, {{48, 60, "spooled"}, {48, 96, "\xD6\xD0\xCE\xC4"}}, Dots::k24);
  EXPECT_EQ(FirstDifference(want, got.pages[0]), "");
  EXPECT_EQ(got.resets, 2);
}

TEST(PrintSpooler, AnInterruptedJobLeavesNothingAndARefusedOneAsksAgain) {
  TempDir dir;
  Spooler cups(dir);
  if (!cups.ready()) GTEST_SKIP() << "cupsd cannot run here";
  const std::string exe = InstallEditor(dir, [](kv::OptionsArea& o) {
    o.Printer = Driver24();
    o.ContinuousPaper = 0;
  });
  std::string text;
  for (int i = 0; i < 30; ++i) text += "r" + std::to_string(i) + "\n";
  WriteWholeFile(dir / "doc.txt", text);
  const std::vector<std::pair<std::string, std::string>> env = {{"KVLPT1", "cups:kvtest"},
                                                                 {"CUPS_SERVER", cups.socket()}};
  HeadlessResult broken = RunPrinting(dir, exe, "^P \"P\" ENTER SPACE ^C wait=30 screen=after ^F3", {"doc.txt"}, env);
  EXPECT_EQ(BottomLine(broken, "after"), "打印中断！");
  EXPECT_EQ(cups.Arrived(1500), "");

  // The queue still exists but takes no new jobs, so the hand-over fails and the editor asks;
  // Retry meets the same refusal.
  ASSERT_EQ(cups.Admin({"cupsreject", "kvtest"}), 0);
  HeadlessResult refused =
      RunPrinting(dir, exe, "^P \"C\" \"P\" ENTER screen=refused \"R\" screen=again \"A\" wait=30 screen=after ^F3",
                  {"doc.txt"}, env);
  EXPECT_EQ(BottomLine(refused, "refused"), "打印机没有准备好 (Retry/Abort)?");
  EXPECT_EQ(BottomLine(refused, "again"), "打印机没有准备好 (Retry/Abort)?");
  EXPECT_EQ(BottomLine(refused, "after"), "打印中断！");
  // The backend only appends, so this covers the interrupted job as well.
  EXPECT_EQ(cups.Arrived(1500), "");
}

}  // namespace
}  // namespace kvtest
