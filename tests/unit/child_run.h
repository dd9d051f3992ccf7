// Runs a piece of a test in a child process, so that a call that blocks for
// ever or a signal that ends the process fails that piece alone, at once.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace kvtest {

// What body returned, or "killed by signal N", or "still running after N ms".
inline std::string InChild(const std::function<std::string()>& body, int timeout_ms = 5000) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid < 0) return "no fork";
  if (pid == 0) {
    ::close(pipe_fds[0]);
    const std::string result = body();
    for (size_t done = 0; done < result.size();) {
      const ssize_t n = ::write(pipe_fds[1], result.data() + done, result.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    std::_Exit(0);
  }
  ::close(pipe_fds[1]);
  int status = 0;
  bool ended = false;
  for (int waited = 0; waited < timeout_ms && !ended; waited += 10) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ::close(pipe_fds[0]);
    return "still running after " + std::to_string(timeout_ms) + " ms";
  }
  std::string result;
  char buf[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) result.append(buf, static_cast<size_t>(n));
  ::close(pipe_fds[0]);
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return result;
}

}  // namespace kvtest
