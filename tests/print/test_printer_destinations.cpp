// Printer ports whose destination fails in odd ways, through the machine the
// editor prints with: each case runs in a child process, so that a call that
// blocks or a signal that would end the editor fails its case at once.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "child_run.h"
#include "headless_run.h"
#include "platform/headless.h"
#include "platform/printer_destinations.h"

namespace kvtest {
namespace {

// The status bits the ready check looks at, as the job sees them.
std::string Ready(kv::Machine& m) { return m.PrinterStatus(0) & 0x28 ? "not ready" : "ready"; }

void Send(kv::Machine& m, const std::string& bytes) {
  for (char c : bytes) m.PrinterSend(0, static_cast<uint8_t>(c));
}

// Stops at end of file or at an error. The FIFO reader passed in is non-blocking, so an empty pipe
// whose writer is still open ends the loop instead of hanging it.
std::string Drain(int fd) {
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  return got;
}

TEST(PrinterDestinations, FailuresShowAsNotReadyAndNeverHoldTheEditorUp) {
  // make prepares the destination in the parent and returns its name; job uses the printer in the
  // child and describes what it saw, which must equal seen word for word.
  struct Case {
    const char* what;
    std::function<std::string(const std::string& dir)> make;  // the destination's name
    std::function<std::string(kv::Machine&, const std::string& destination)> job;
    const char* seen;
  } cases[] = {
      {"a FIFO without a reader, until one comes",
       [](const std::string& dir) {
         ::mkfifo((dir + "/fifo").c_str(), 0600);
         return dir + "/fifo";
       },
       [](kv::Machine& m, const std::string& fifo) {
         // The job is sent while nobody reads. The bytes must be kept, as the reader that opens
         // afterwards has to get them without a second Send.
         Send(m, "job");
         std::string seen = Ready(m);
         // O_NONBLOCK lets the open succeed without a writer; a blocking one would wait for it.
         const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
         seen += ", " + Ready(m);
         seen += std::string(", ended ") + (m.PrinterEndJob(0) ? "yes" : "no");
         return seen + ", read " + Drain(reader);
       },
       "not ready, ready, ended yes, read job"},
      {"a FIFO whose reader has gone",
       [](const std::string& dir) {
         ::mkfifo((dir + "/fifo").c_str(), 0600);
         return dir + "/fifo";
       },
       [](kv::Machine& m, const std::string& fifo) {
         const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
         std::string seen = Ready(m);
         ::close(reader);
         // More than the 65536 bytes a Linux pipe holds by default. Writing to a FIFO without a
         // reader raises SIGPIPE, which ends a process that neither handles nor ignores it.
         Send(m, std::string(100000, 'x'));
         seen += ", " + Ready(m);
         seen += std::string(", ended ") + (m.PrinterEndJob(0) ? "yes" : "no");
         m.PrinterCancelJob(0);
         return seen;
       },
       "ready, not ready, ended no"},
      {"a directory", [](const std::string& dir) { return dir; },
       [](kv::Machine& m, const std::string&) {
         Send(m, "job");
         return Ready(m) + std::string(", ended ") + (m.PrinterEndJob(0) ? "yes" : "no");
       },
       "not ready, ended no"},
      {"a device that takes nothing", [](const std::string&) { return std::string("/dev/full"); },
       [](kv::Machine& m, const std::string&) {
         // /dev/full can be opened, but each write fails with ENOSPC, so the failure here comes
         // from writing and not from opening.
         Send(m, "job");
         return Ready(m) + std::string(", ended ") + (m.PrinterEndJob(0) ? "yes" : "no");
       },
       "not ready, ended no"},
      {"a device that is not there", [](const std::string&) { return std::string("/dev/kvtest-no-printer"); },
       [](kv::Machine& m, const std::string& device) {
         Send(m, "job");
         // An open that creates files could leave a plain file under this name, so its absence is
         // checked as well.
         return Ready(m) + ", made " + (std::filesystem::exists(device) ? "yes" : "no");
       },
       "not ready, made no"},
      {"a file, appended to",
       [](const std::string& dir) {
         // The old text shows that the job is appended: "old " and "job" give "old job".
         WriteWholeFile(dir + "/lpt.out", "old ");
         return dir + "/lpt.out";
       },
       [](kv::Machine& m, const std::string& file) {
         Send(m, "job");
         const std::string seen = Ready(m) + std::string(", ended ") + (m.PrinterEndJob(0) ? "yes" : "no");
         return seen + ", holds " + ReadWholeFile(file);
       },
       "ready, ended yes, holds old job"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string destination = c.make(dir.path());
    EXPECT_EQ(InChild([&] {
                kv::HeadlessMachine m({}, "");
                m.SetPrinterDestination(0, destination);
                return c.job(m, destination);
              }),
              c.seen);
  }
}

// Does nothing, but has to be a handler: by default SIGALRM ends the process, and an ignored
// signal interrupts no call.
void OnAlarm(int) {}

// A spooler that takes a job and never answers, as lp finds one that has
// stopped: the hand-over is given up after its limit, or at once when a
// signal comes, and lp does not stay behind.
TEST(PrinterDestinations, ASpoolerThatNeverAnswersIsGivenUp) {
  struct Case {
    const char* what;
    std::chrono::milliseconds limit;
    bool signal;
  } cases[] = {
      {"after the limit", std::chrono::milliseconds(300), false},
      {"when a signal comes", kv::kHandOverLimit, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // exec keeps the process id, so the number written by the shell is also that of the sleep.
    WriteWholeFile(dir / "lp", "#!/bin/sh\necho $$ > " + (dir / "lp.pid") + "\nexec sleep 600\n");
    std::filesystem::permissions(dir / "lp", std::filesystem::perms::owner_all);
    EXPECT_EQ(InChild([&] {
                setenv("PATH", (dir.path() + ":" + getenv("PATH")).c_str(), 1);
                if (c.signal) {
                  struct sigaction sa {};
                  // sa_flags stays 0, without SA_RESTART, so a blocked call can return with EINTR.
                  sa.sa_handler = OnAlarm;
                  sigaction(SIGALRM, &sa, nullptr);
                  alarm(1);
                }
                auto d = kv::MakePrinterDestination(0, "cups:kvtest", c.limit);
                d->Send('x');
                const bool ended = d->EndJob();
                // The leading 0 turns an empty text into 0 instead of an exception from stoi; "0"
                // and "123" give 123.
                const pid_t lp = std::stoi("0" + ReadWholeFile(dir / "lp.pid"));
                // Signal 0 only tests whether the process exists. One that ended but was not
                // waited for still exists, so lp has to be reaped as well as ended.
                return std::string(ended ? "ended" : "refused") + (lp > 0 && kill(lp, 0) != 0 ? ", lp gone" : ", lp left");
              }),
              "refused, lp gone");
  }
}

}  // namespace
}  // namespace kvtest
