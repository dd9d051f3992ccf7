// Polls a condition of another process's work until it holds or time is up.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace kvtest {

inline bool WaitUntil(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  return done();
}

}  // namespace kvtest
