// KVCGACFG on a terminal: raw keys without echo, the colour preview drawn
// with screen codes, and the terminal given back as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "cfg_support.h"

// Plays the user of the configurator on a pseudo-terminal: the child has the slave side as its
// standard streams, and the test waits for a prompt on the master side before it types each batch
// of keys. Pty gathers what it reads in one string and searches it from a moving position, so
// prompts are matched in order. The terminal's modes are read before the start, at the first
// prompt and after the exit, through a descriptor the test holds open itself.
extern char** environ;

namespace kv::cfg::test {
namespace {

class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    // slave_ stays empty when any of these steps fails, which is what the test checks before it
    // opens the terminal.
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) slave_ = ptsname(master_);
  }
  ~Pty() {
    if (master_ >= 0) close(master_);
  }
  int master() const { return master_; }
  const std::string& slave() const { return slave_; }

  // Reads what the program wrote until text appears (or a second passes).
  bool ReadUntil(const std::string& text) {
    for (int i = 0; i < 100 && seen_.find(text, from_) == std::string::npos; ++i) Pump(10);
    size_t at = seen_.find(text, from_);
    if (at == std::string::npos) return false;
    // Moving past the match makes the later wait for "Enter your option: " need a new prompt;
    // searched from the start, the first one would match again.
    from_ = at + text.size();
    return true;
  }
  void Pump(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) > 0 && (p.revents & POLLIN)) {
      char buf[4096];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) seen_.append(buf, static_cast<size_t>(n));
    }
  }
  void Type(const std::string& keys) { ASSERT_EQ(static_cast<ssize_t>(keys.size()), write(master_, keys.data(), keys.size())); }
  const std::string& seen() const { return seen_; }

 private:
  int master_ = -1;
  std::string slave_;
  std::string seen_;
  size_t from_ = 0;
};

TEST(ConfiguratorTerminal, RawKeysColourPreviewAndRestoredTerminal) {
  Install in;
  Pty pty;
  ASSERT_FALSE(pty.slave().empty());
  int keep_open = open(pty.slave().c_str(), O_RDWR | O_NOCTTY);  // keeps the terminal alive after the child
  ASSERT_GE(keep_open, 0);
  termios before;
  // Read before the spawn, since the program may change the modes as soon as it runs.
  ASSERT_EQ(0, tcgetattr(keep_open, &before));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd < 3; ++fd) posix_spawn_file_actions_addopen(&actions, fd, pty.slave().c_str(), O_RDWR, 0);
  std::string program = in.file("KVCGACFG"), editor = in.editor();
  char* argv[] = {program.data(), const_cast<char*>("-"), editor.data(), nullptr};
  pid_t pid;
  ASSERT_EQ(0, posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ));
  posix_spawn_file_actions_destroy(&actions);

  ASSERT_TRUE(pty.ReadUntil("Enter your option: ")) << pty.seen();
  termios raw;
  ASSERT_EQ(0, tcgetattr(keep_open, &raw));
  EXPECT_EQ(0u, raw.c_lflag & (ECHO | ICANON));
  pty.Type("C");
  ASSERT_TRUE(pty.ReadUntil("Enter background color for text editing screen.")) << pty.seen();
  pty.Type("4\r");  // Enter on a terminal arrives as CR
  ASSERT_TRUE(pty.ReadUntil("Enter background color for bottom input line...")) << pty.seen();
  pty.Type(std::string(12, '\r'));
  ASSERT_TRUE(pty.ReadUntil("Enter color number for ERROR message")) << pty.seen();
  pty.Type("\r");
  ASSERT_TRUE(pty.ReadUntil("Enter your option: "));
  pty.Type("S");
  int status = 0;
  // Reading goes on while waiting, because a child whose output nobody takes can block in write
  // and never exit. A child still running after 200 rounds leaves status at 0, which reads as a
  // normal exit with code 0, so the check for 1 fails.
  for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) pty.Pump(10);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(1, WEXITSTATUS(status));

  const std::string& out = pty.seen();
  EXPECT_NE(std::string::npos, out.find("\x1b[2J"));                  // screen cleared
  EXPECT_NE(std::string::npos, out.find("\xe2\x96\x88"));              // full blocks of the colour rows
  EXPECT_NE(std::string::npos, out.find("\x1b]4;"));                   // palette loaded
  EXPECT_NE(std::string::npos, out.find("\x1b]104"));                  // and given back
  EXPECT_EQ(std::string::npos, out.find("Enter your option: C"));      // no echo
  EXPECT_EQ(4, in.Areas().Options.TextBackground);

  termios after;
  ASSERT_EQ(0, tcgetattr(keep_open, &after));
  EXPECT_EQ(before.c_lflag, after.c_lflag);
  close(keep_open);
}

}  // namespace
}  // namespace kv::cfg::test
