// What a printer port sends its bytes to on Linux. A destination is named by
// a text (the KVLPTn variables, the LPTn= lines of KAVORI.INI):
//
//   /dev/usb/lp0, /dev/lp0, any path   a device, written as the bytes come; a
//                                      path outside /dev is a file, created if
//                                      needed and appended to
//   cups:QUEUE                         a queue of the CUPS spooler: the job is
//                                      kept in a temporary file and handed to
//                                      `lp -d QUEUE -o raw` when it is complete
//   cups:                              the spooler's default queue
//
// Contract: Send never blocks on a failure and never loses a byte it took: a
// write that fails keeps the bytes, and the status shows the I/O-error bit
// (0x08) until a later status read or EndJob gets them out. EndJob returns
// false when the bytes cannot be delivered (the device is gone, lp is missing
// or refuses the job, or the spooler does not answer in time); the job is then
// kept for the next EndJob, until CancelJob drops it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class PrinterDestination {
 public:
  virtual ~PrinterDestination() = default;
  virtual void Send(uint8_t byte) = 0;
  // The PC printer status byte: 0x80 not busy, 0x20 out of paper, 0x10
  // selected, 0x08 I/O error.
  virtual uint8_t Status() = 0;
  virtual bool EndJob() = 0;
  virtual void CancelJob() = 0;
};

// How long a finished job's hand-over to the spooler may take before it
// counts as refused.
inline constexpr std::chrono::milliseconds kHandOverLimit{20'000};

// "" gives the port's default.
std::unique_ptr<PrinterDestination> MakePrinterDestination(int port, const std::string& text,
                                                           std::chrono::milliseconds hand_over_limit = kHandOverLimit);

// LPT1 the spooler's default queue, LPT2 /dev/usb/lp0, LPT3 /dev/lp0, LPT4 /dev/lp1.
std::string DefaultPrinterDestination(int port);

}  // namespace kv
