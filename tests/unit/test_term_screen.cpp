// The terminal front end on a pseudo-terminal whose other side is a small
// model of a terminal: it keeps the grid of cells the editor's bytes draw,
// answers cursor position reports, and can be set to draw the characters of
// ambiguous width in two columns, as terminals set up for East Asian text do
// (tmux, in test_term_tmux.cpp, draws them in one). Also: signals that end
// the session while a command runs that never waits for a key.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "headless_run.h"
#include "model_terminal.h"
#include "wait_until.h"

namespace {

using kvtest::DecodeUtf8;
using kvtest::ModelTerminal;
using kvtest::ReadWholeFile;
using kvtest::TempDir;
using kvtest::WaitUntil;
using kvtest::WriteWholeFile;

// The build's editor in --ui=term on a pseudo-terminal of 80x24 in dir.
class PtyEditor {
 public:
  // lang: the locale the editor is started in.
  PtyEditor(const TempDir& dir, std::vector<std::string> args, ModelTerminal* terminal,
            const char* lang = "C.UTF-8")
      : terminal_(terminal) {
    struct winsize ws {};
    ws.ws_row = 24;
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      setenv("KVZK", KV_DATA_DIR, 1);
      setenv("NOLOGO", "1", 1);
      setenv("TERM", "xterm", 1);
      unsetenv("KVDIC");
      unsetenv("LC_ALL");
      unsetenv("LC_CTYPE");
      setenv("LANG", lang, 1);
      args.insert(args.begin(), {program_.editor(), "--ui=term"});
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~PtyEditor() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  // Reads what the editor wrote for up to ms, answering for the terminal.
  void Pump(int ms) {
    struct pollfd pfd {master_, POLLIN, 0};
    if (poll(&pfd, 1, ms) <= 0) return;
    char buf[4096];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return;
    Send(terminal_->Feed(std::string(buf, static_cast<size_t>(n))));
  }
  bool Until(const std::function<bool()>& done, int ms = 15000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Pump(20);
    }
    return true;
  }
  void Send(const std::string& bytes) {
    if (!bytes.empty() && write(master_, bytes.data(), bytes.size()) < 0) ADD_FAILURE() << "write to the terminal";
  }
  pid_t pid() const { return pid_; }
  // The exit status once the editor ended within ms, else -1.
  int Exit(int ms) {
    int status = -1;
    const bool ended = Until([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, ms);
    if (!ended) return -1;
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  kvtest::ProgramDir program_;
  ModelTerminal* terminal_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
};

bool IsBraille(const std::string& s) {
  size_t i = 0;
  const char32_t c = s.empty() ? 0 : DecodeUtf8(s, &i);
  return c >= 0x2800 && c <= 0x28FF && i == s.size();
}

// CPU time the process has used, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::stringstream ss(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; ss >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return utime + stime;
}

}  // namespace

// The screen's grid in the terminal's columns, whether the terminal draws
// the ambiguous symbols in one column (a blank follows each), in two, or does
// not say (taken as one). A one-cell symbol that the terminal would draw in
// two (é of the PC character set) shows its pixels as braille dots instead.
TEST(TerminalScreen, EveryCellInItsColumnWhateverWidthTheTerminalGivesAmbiguousSymbols) {
  struct Case {
    const char* name;
    bool wide, answers;
  } cases[] = {{"narrow", false, true}, {"wide", true, true}, {"silent", false, false}};
  using Cells = std::map<int, std::string>;
  const Cells symbols = {{0, "─"}, {2, "“"}, {4, "”"}, {6, "‘"}, {8, "’"}, {10, "…"}, {12, "X"}};
  const Cells mixed = {{0, "中"}, {2, "─"}, {4, "文"}, {6, "X"}};
  const Cells after_delete = {{0, "“"}, {2, "”"}, {4, "‘"}, {6, "’"}, {8, "…"}, {10, "X"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // ─“”‘’…X / a é b (one byte of the PC character set) / 中─文X
    WriteWholeFile(dir / "doc.txt",
                   "\xA9\xA4\xA1\xB0\xA1\xB1\xA1\xAE\xA1\xAF\xA1\xADX\na\x82"
                   "b\n\xD6\xD0\xA9\xA4\xCE\xC4X\n");
    ModelTerminal term(24, 80, c.wide, c.answers);
    PtyEditor ed(dir, {"doc.txt"}, &term);
    ASSERT_TRUE(ed.Until([&] { return term.Cells(0) == symbols && term.Cells(2) == mixed; }))
        << term.Text(0) << "\n" << term.Text(1) << "\n" << term.Text(2);
    EXPECT_EQ(term.reports(), 1);
    Cells row1 = term.Cells(1);
    if (IsBraille(row1[1])) row1[1] = "(braille)";
    EXPECT_EQ(row1, (Cells{{0, "a"}, {1, c.wide ? "(braille)" : "é"}, {2, "b"}})) << term.Text(1);

    // Deleting the first symbol: the rest two columns on, nothing left over.
    ed.Send("\x1b[H\x1b[3~");
    EXPECT_TRUE(ed.Until([&] { return term.Cells(0) == after_delete; })) << term.Text(0);
  }
}

// SIGTERM and SIGHUP end the session and write the autosave file even while
// a macro runs that never waits for a key (it only polls for Ctrl-C): here
// one that types Q and then shows and hides the line ends for ever.
TEST(TerminalScreen, EndSignalsReachACommandThatNeverWaitsForAKey) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    WriteWholeFile(dir / "doc.txt", "text\n");
    // Literal Q, ToggleEOL, Jump back two bytes to it.
    WriteWholeFile(dir / "loop.KVM", std::string("KVM\0\xFEQ\xB9\xB0\x82\0", 10));
    ModelTerminal term(24, 80, false, true);
    PtyEditor ed(dir, {"-xloop", "doc.txt"}, &term);
    // Running the macro, it burns CPU time; waiting, it sleeps.
    const long start = CpuTicks(ed.pid());
    ASSERT_TRUE(ed.Until([&] { return CpuTicks(ed.pid()) - start > 30; }, 30000));
    kill(ed.pid(), sig);
    EXPECT_EQ(ed.Exit(20000), 1);
    EXPECT_EQ(ReadWholeFile(dir / "autosave.kvx"), "Qtext\r\n");  // written as a DOS text file
    EXPECT_EQ(ReadWholeFile(dir / "doc.txt"), "text\n");
  }
}

// A terminal whose locale is not UTF-8 is told so before the screen starts,
// and the editor goes on once Enter says so.
TEST(TerminalScreen, ALocaleThatIsNotUtf8IsToldAtStart) {
  TempDir dir;
  WriteWholeFile(dir / "doc.txt", "text\n");
  ModelTerminal term(24, 80, false, true);
  PtyEditor ed(dir, {"doc.txt"}, &term, "zh_CN.GB18030");
  ASSERT_TRUE(ed.Until([&] { return term.Text(0).find("(LANG=zh_CN.GB18030) does not say") != std::string::npos; }))
      << term.Text(0);
  EXPECT_NE(term.Text(3).find("Press Enter to go on"), std::string::npos) << term.Text(3);
  ed.Send("\r");
  EXPECT_TRUE(ed.Until([&] { return term.Text(0).find_last_not_of(' ') == 3 && term.Text(0).rfind("text", 0) == 0; }))
      << term.Text(0);
}
