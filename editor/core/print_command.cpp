// The Print command: the dialogue on the BottomLine, and the printing engine
// run on the editor's text with the editor answering its questions.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "common/commands.h"
#include "common/key_names.h"
#include "core/command_handlers.h"
#include "core/editor.h"
#include "core/files.h"
#include "core/key_loop.h"
#include "core/prompt_line.h"
#include "core_texts.h"
#include "display/fonts.h"
#include "input/ime_state.h"
#include "keys/keyboard.h"
#include "core/editor_glyphs.h"
#include "output/pdf_pages.h"
#include "core/print_commands.h"
#include "output/print_engine.h"
#include "output_texts.h"

namespace kv {
namespace {

void RedrawStatus(Editor& ed) { RedrawInputStatus(ed.ime); }

// --- where the bytes go ---------------------------------------------------------

class PortOutput final : public PrintOutput {
 public:
  PortOutput(Machine& m, int port) : m_(m), port_(port) {}
  void Send(const uint8_t* bytes, size_t count) override {
    for (size_t i = 0; i < count; ++i) m_.PrinterSend(port_, bytes[i]);
  }
  uint8_t Status() override { return m_.PrinterStatus(port_); }

 private:
  Machine& m_;
  int port_;
};

// A file: its status reads 0, or the I/O-error bit while a write fails.
class FileOutput final : public PrintOutput {
 public:
  explicit FileOutput(File& f) : f_(f) {}
  // Bytes collect in pending_ until 65536 are there. The result of the flush is dropped here,
  // because bytes that could not be written stay pending and the next Status reports the failure.
  void Send(const uint8_t* bytes, size_t count) override {
    pending_.append(reinterpret_cast<const char*>(bytes), count);
    if (pending_.size() >= 1 << 16) Flush();
  }
  // Asking for the status also writes out what is pending, so a caller that polls again after a
  // failure makes a new attempt at the write.
  uint8_t Status() override { return Flush() ? 0 : 0x08; }
  bool Flush() {
    if (pending_.empty()) return true;
    if (f_.Write(pending_.data(), pending_.size()) != static_cast<long>(pending_.size())) return false;
    pending_.clear();
    return true;
  }

 private:
  // Borrowed: the file belongs to the Destination in PrintCommand, which must live longer.
  File& f_;
  std::string pending_;
};

// The PDF is drawn from the layout; the printer data goes nowhere.
class NoOutput final : public PrintOutput {
 public:
  void Send(const uint8_t*, size_t) override {}
  uint8_t Status() override { return 0; }
};

// --- the editor answering the engine ---------------------------------------------

class EditorQuestions final : public PrintQuestions {
 public:
  explicit EditorQuestions(Editor& ed) : ed_(ed) {}
  bool BreakPending() override { return BreakTyped(ed_); }
  // Only 'A' gives up; any other key counts as a retry. PaperChanged is the other way round: only
  // Escape refuses.
  bool RetryNotReady() override { return ShowMessage(ed_, gb::PrintNotReady, MessageMode::kAsk) != 'A'; }
  bool PaperChanged() override { return !IsEscape(ShowMessage(ed_, gb::PrintChangePaper, MessageMode::kAsk)); }
  void ShowPrinting() override { ShowMessage(ed_, gb::PrintPrinting, MessageMode::kShow); }
  void Tone(int frequency, int ticks) override { Beep(ed_.keyboard, frequency, ticks); }

 private:
  Editor& ed_;
};

// --- the dialogue ---------------------------------------------------------------------

enum class Target { kPort, kFile, kPdf };

// Output owns the opened file and stays null for the port. FileOutput and PdfPages only refer to
// it, so PrintCommand declares its Destination before them and it is destroyed after them.
struct Destination {
  Target Kind = Target::kPort;
  std::unique_ptr<File> Output;
};

// The case is ignored, so "REPORT.PDF" counts. The length test comes first because size() - 4
// would wrap round for a shorter path.
bool EndsWithPdf(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes of Chinese names can be where char is signed.
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".pdf";
}

void ShowPdfFailed(Editor& ed, const std::string& reason) {
  char message[200];
  std::snprintf(message, sizeof message, gb::PrintPdfFailed, reason.c_str());
  ShowMessage(ed, message, MessageMode::kError);
}

// The output file: asked until one is created; false when cancelled (the
// status shown again), or when no PDF can be made (the message stays).
bool AskFile(Editor& ed, Destination& d) {
  // Declared outside the loop, so a path that was refused or could not be opened is offered again
  // for editing.
  char answer[kPromptCapacity + 2] = {};
  for (;;) {
    if (PromptLine(ed, answer, gb::PrintFilePrompt, ed.screen.BottomRow, false, 50) < 0) {
      RedrawStatus(ed);
      return false;
    }
    std::optional<std::string> path = ResolvePath(ed, answer);
    RestoreDirectory(ed);
    if (!path || path->empty()) continue;
    // Only 'O' overwrites an existing file; any other key goes back to the name.
    if (ed.machine.Stat(*path).exists && ShowMessage(ed, gb::FileExists, MessageMode::kAsk) != 'O') continue;
    const bool pdf = EndsWithPdf(*path);
    if (pdf) {
      // Tested before the file is opened for writing, so an existing file is not touched when no
      // PDF can be made.
      if (const std::string fault = PdfModuleFault(); !fault.empty()) {
        ShowPdfFailed(ed, fault);
        return false;
      }
    }
    d.Output = ed.machine.Open(*path, OpenFor::kWrite, FileMode::kBinary);
    if (!d.Output) continue;
    d.Kind = pdf ? Target::kPdf : Target::kFile;
    return true;
  }
}

// False when the command ends here.
bool AskDestination(Editor& ed, Destination& d) {
  // The C, M, D and N keys change the settings themselves and the loop asks again, so the question
  // shows the new state and the choice is still there for the next Print. Other unknown keys just
  // repeat the question.
  OptionsArea& s = ed.Settings();
  const PrinterKind kind = KindOf(s.Printer);
  for (;;) {
    char question[200];
    if (kind == PrinterKind::kPagePrinter) {
      // Set again on each round, so 'M' has no lasting effect for a page printer: it stores 0, and
      // the next pass puts 1 back before the question is shown.
      s.ContinuousPaper = 1;
      std::snprintf(question, sizeof question, gb::PrintAskHp, s.Printer.DriverVariant ? gb::PrintHpDeskJet : gb::PrintHpLaser);
    } else if (kind == PrinterKind::kTwentyFourPin) {
      std::snprintf(question, sizeof question, gb::PrintAsk24, s.ContinuousPaper ? 'C' : 'M');
    } else {
      std::snprintf(question, sizeof question, gb::PrintAsk9, s.DoubleStrike ? 'D' : 'N', s.ContinuousPaper ? 'C' : 'M');
    }
    const int key = ShowMessage(ed, question, MessageMode::kAsk);
    if (key == 'C' || key == 'M') {
      s.ContinuousPaper = key == 'C';
    } else if (key == 'D' || key == 'N') {
      s.DoubleStrike = key == 'D';
    } else if (IsEscape(key)) {
      RedrawStatus(ed);
      return false;
    } else if (key == 'P' || IsEnter(key)) {
      d.Kind = Target::kPort;
      return true;
    } else if (key == 'F') {
      if (!AskFile(ed, d)) return false;
      // Printing to a file or PDF is done as continuous paper, whatever was chosen before. The
      // setting stays at 1 afterwards.
      s.ContinuousPaper = 1;
      return true;
    }
  }
}

// A message that waits for a key; false (after it) for a driver or paper
// geometry that cannot print.
bool DriverUsable(Editor& ed) {
  const PrinterDriver& p = ed.Settings().Printer;
  char message[160];
  // The geometry is checked only when no driver field is at fault, so one message at most is
  // shown.
  if (const char* field = DriverFault(p)) {
    std::snprintf(message, sizeof message, gb::PrintDriverFault, field);
  } else if (const GeometryFault g = CheckGeometry(p); g != GeometryFault::kNone) {
    std::snprintf(message, sizeof message, "%s", g == GeometryFault::kNoWidth ? gb::PrintNoWidth : gb::PrintNoLength);
  } else {
    return true;
  }
  ShowMessage(ed, message, MessageMode::kError);
  return false;
}

// Escape, an empty answer, a negative number and text without a leading number all give 0.
// Escaping here therefore does not cancel the print: the engine is still run, with 0 pages.
int PagesWanted(Editor& ed) {
  char answer[kPromptCapacity + 2] = {};
  if (PromptLine(ed, answer, gb::PrintPagesPrompt, ed.screen.BottomRow, false, 20) < 0) return 0;
  return std::max(0, std::atoi(answer));
}

// Hands a finished job to the port's destination, asking again while it is
// refused; false when the user gives up.
bool HandOver(Editor& ed, int port) {
  while (!ed.machine.PrinterEndJob(port)) {
    if (ShowMessage(ed, gb::PrintNotReady, MessageMode::kAsk) == 'A') {
      // The refused job is cancelled, so it is not left with the port when the user gives up.
      ed.machine.PrinterCancelJob(port);
      return false;
    }
  }
  return true;
}

// The counterpart of HandOver for a file: each retry flushes the pending bytes again, and giving
// up with 'A' leaves them unwritten.
bool FinishFile(Editor& ed, FileOutput& out) {
  while (!out.Flush()) {
    if (ShowMessage(ed, gb::PrintNotReady, MessageMode::kAsk) == 'A') return false;
  }
  return true;
}

// The steps run from question to driver check, fonts, output, engine and delivery, and each early
// return is taken before the engine starts, apart from a failing PDF finish. The result is 0 on
// all paths; the user learns of trouble from the messages.
int PrintCommand(Editor& ed) {
  OptionsArea& s = ed.Settings();
  const PrinterDriver& driver = s.Printer;
  const PrinterKind kind = KindOf(driver);
  Destination dest;
  if (!AskDestination(ed, dest)) return 0;
  if (!DriverUsable(ed)) return 0;

  Fonts24 fonts24;
  // A nine-pin driver goes on with fonts24 unopened, though the engine still gets a pointer to it.
  if (kind != PrinterKind::kNinePin) {
    std::string short_name;
    const Fonts24Status st = OpenFonts24(ed.machine, ed.start.FontDir, s.StartFanTi, fonts24, &short_name);
    if (st == Fonts24Status::kMissing) {
      ShowMessage(ed, gb::PrintFontMissing, MessageMode::kAsk);
      ed.loop.CommandOk = false;
      return 0;
    }
    // A short font is only a warning: printing goes on after the key, while a missing one ends the
    // command above.
    if (st == Fonts24Status::kShort) {
      char message[160];
      std::snprintf(message, sizeof message, gb::PrintFontShort, short_name.c_str());
      ShowMessage(ed, message, MessageMode::kAsk);
    }
  }
  EditorGlyphs screen_glyphs(ed);
  EditorQuestions questions(ed);
  // Keeps the port within 0 to 3: a setting of 5 would give port 1.
  const int port = s.PrinterPort & 3;
  PortOutput port_output(ed.machine, port);
  // Built only for a file destination, because for the port dest.Output is null and must not be
  // dereferenced.
  std::optional<FileOutput> file_output;
  NoOutput no_output;
  PrintOutput* output = &port_output;
  if (dest.Kind == Target::kFile) output = &file_output.emplace(*dest.Output);
  if (dest.Kind == Target::kPdf) output = &no_output;

  // The line buffer is the DeletedStore's memory: what it held is gone.
  ed.deleted.DeletedLength = 0;
  // Cleared before the engine gets the memory, so nothing can bring back bytes it has overwritten
  // as if they were deleted text.
  ed.deleted.DeletedRun = false;
  const PrintOptions options{.ContinuousPaper = s.ContinuousPaper != 0,
                             .DoubleStrike = s.DoubleStrike != 0,
                             .FormatCommands = s.FormatCommands != 0,
                             .PageNumbers = s.PrintPageNumbers != 0,
                             .Traditional = s.StartFanTi != 0,
                             .LineSpacing = s.LineSpacing,
                             .PaperLengthAdjust = s.PaperLengthAdjust};
  PrintEngine engine(driver, options, {ed.deleted.Bytes, static_cast<size_t>(kDeletedStoreSize)}, *output, questions,
                     &fonts24, &screen_glyphs);
  std::optional<PdfPages> pdf;
  if (dest.Kind == Target::kPdf) {
    // The listener is attached before Start, so it is in place when the first page is laid out.
    engine.SetListener(&pdf.emplace(driver, ed.machine, ed.start.FontDir, *dest.Output));
    if (!pdf->Ready()) {
      ShowPdfFailed(ed, pdf->Error());
      return 0;
    }
  }

  // Stays at this value when Start fails, so the code below then cancels the port job and reports
  // an interruption.
  PrintResult result = PrintResult::kInterrupted;
  if (engine.Start()) {
    const TextBuffer& t = ed.text;
    std::span<const uint8_t> text(t.Text, static_cast<size_t>(t.TextEnd));
    bool block = false;
    int pages = 0;
    // Only 'M' picks the block. Any other key, Escape included, prints the whole text after asking
    // for the pages.
    if (t.BlockMarked() && ShowMessage(ed, gb::PrintRange, MessageMode::kAsk) == 'M') {
      // The block's ends may come in either order and may lie past the text. With BlockBegin 500,
      // BlockEnd 200 and TextEnd 400, begin is 200 and end 400, so 200 bytes are printed.
      const int begin = std::clamp(std::min(t.BlockBegin, t.BlockEnd), 0, t.TextEnd);
      const int end = std::clamp(std::max(t.BlockBegin, t.BlockEnd), 0, t.TextEnd);
      text = text.subspan(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
      block = true;
    } else {
      pages = PagesWanted(ed);
    }
    result = engine.Print(text, block, pages);
  }

  bool delivered = result == PrintResult::kDone;
  switch (dest.Kind) {
    case Target::kPort:
      // A finished job can still be lost here: when the user gives up in HandOver, delivered turns
      // false and the interruption message is shown.
      if (delivered) delivered = HandOver(ed, port);
      else ed.machine.PrinterCancelJob(port);
      break;
    case Target::kFile:
      // After an interruption the user has answered already: what the file
      // still takes is written, the rest is dropped.
      if (delivered) delivered = FinishFile(ed, *file_output);
      else file_output->Flush();
      break;
    case Target::kPdf:
      // Finish runs after an interruption too; the message below still depends on the engine's
      // result.
      if (!pdf->Finish()) {
        ShowPdfFailed(ed, pdf->Error());
        return 0;
      }
      break;
  }
  if (delivered) ShowMessage(ed, gb::PrintDone, MessageMode::kShow);
  else ShowMessage(ed, gb::PrintInterrupted, MessageMode::kError);
  return 0;
}

}  // namespace

void InstallPrintCommands(CommandHandlers& h) {
  h.At[cmd::Print] = PrintCommand;
  h.At[cmd::PcxSaveFile] = PcxSaveFileCommand;
}

}  // namespace kv
