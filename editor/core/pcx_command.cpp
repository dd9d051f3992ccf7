// The PcxSaveFile command: four questions, then the pages of the text as PCX
// files in the current directory.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/editor.h"
#include "core/key_loop.h"
#include "core/prompt_line.h"
#include "display/fonts.h"
#include "input/ime_state.h"
#include "core/editor_glyphs.h"
#include "output/pcx_pages.h"
#include "core/print_commands.h"
#include "output_texts.h"

namespace kv {
namespace {

// Gives WritePcxPages its files, its progress line and its break test through the editor. It holds
// ed by reference, so it must not outlive the command that made it.
class EditorPcxSink final : public PcxPageSink {
 public:
  explicit EditorPcxSink(Editor& ed) : ed_(ed) {}
  std::unique_ptr<File> Create(const std::string& name) override {
    return ed_.machine.Open(name, OpenFor::kWrite, FileMode::kBinary);
  }
  void PageStarted(int page, const std::string& name) override {
    char line[160];
    std::snprintf(line, sizeof line, gb::PcxPageMade, page, name.c_str());
    ShowMessage(ed_, line, MessageMode::kShow);
  }
  bool BreakPending() override { return BreakTyped(ed_); }

 private:
  Editor& ed_;
};

// One answer offered as `offered`; false when cancelled.
bool Ask(Editor& ed, const char* prompt, const char* offered, int limit, char (&answer)[kPromptCapacity + 2]) {
  // The array reference keeps sizeof at the whole buffer, so a long offer would be cut and still
  // end in NUL.
  std::snprintf(answer, sizeof answer, "%s", offered);
  return PromptLine(ed, answer, prompt, ed.screen.BottomRow, false, limit) == 0;
}

}  // namespace

// Each question is asked only when the one before was accepted, so one cancel skips the rest and
// writes no page. The return value is 0 either way.
int PcxSaveFileCommand(Editor& ed) {
  char answer[kPromptCapacity + 2];
  PcxJob job;
  bool asked = Ask(ed, gb::PcxStartPrompt, "1", 15, answer);
  // atoi gives 0 for an answer without a leading number, so "abc", "0" and "-3" all start at page
  // 1.
  if (asked) job.StartPage = std::max(1, std::atoi(answer));
  asked = asked && Ask(ed, gb::PcxCountPrompt, "0", 20, answer);
  if (asked) job.PageCount = std::max(0, std::atoi(answer));
  asked = asked && Ask(ed, gb::PcxLinesPrompt, "50", 16, answer);
  // Short pages are raised to 18 lines: "5" becomes 18, "50" stays.
  if (asked) job.LinesPerPage = std::max(18, std::atoi(answer));
  asked = asked && Ask(ed, gb::PcxNamePrompt, "KVX", 35, answer);
  if (asked) {
    job.BaseName = PcxBaseName(answer);
    EditorPcxSink sink(ed);
    EditorGlyphs glyphs(ed);
    const PcxOutcome out =
        WritePcxPages({ed.text.Text, static_cast<size_t>(ed.text.TextEnd)}, job, glyphs, sink);
    char line[160];
    // Other outcomes end without a message from here.
    if (out.Result == PcxResult::kCannotCreate || out.Result == PcxResult::kWriteError) {
      std::snprintf(line, sizeof line, out.Result == PcxResult::kCannotCreate ? gb::PcxCannotOpen : gb::PcxWriteError,
                    out.Name.c_str());
      ShowMessage(ed, line, MessageMode::kError);
    }
  }
  // Runs after a cancelled question as well as after the pages.
  RedrawInputStatus(ed.ime);
  return 0;
}

}  // namespace kv
