/*
 * Keeps the user's recorded macro in MacroBuffer, in the bytes after index MacroUsed, and moves it
 * to and from files. MacroRec and MacroExec only place RecordPointer and PlayPointer, set flags
 * and write the end mark; the key loop works from there. Recording and file reading share that one
 * area, so either replaces the macro held before.
 */
#include "core/macros.h"

#include <algorithm>

#include "core/command_handlers.h"
#include "core/editor.h"
#include "core/key_loop.h"
#include "core/prompt_line.h"
#include "core/window.h"
#include "input/ime_state.h"
#include "keys_texts.h"
#include "platform/safe_write.h"

namespace kv {
namespace {

constexpr int kLastIndex = static_cast<int>(macro::kBufferSize) - 1;

// RecordPointer stands on the last byte recorded, hence the step before the write. In a full
// buffer it stays on the last index, and the end mark replaces the byte there.
void EndRecording(Editor& ed) {
  KeyLoopState& l = ed.loop;
  l.RecordPointer = std::min(l.RecordPointer + 1, kLastIndex);
  ed.Keys().MacroBuffer[l.RecordPointer] = macro::End;
  l.Recording = false;
}

int SaveMacroCommand(Editor& ed) {
  MacroFile(ed, true, nullptr);
  return 0;
}

int ReadMacroCommand(Editor& ed) {
  MacroFile(ed, false, nullptr);
  return 0;
}

// The recorded macro as a .KVM file's bytes.
std::string MacroFileBytes(const KeysArea& k) {
  // The length is passed because the magic itself ends in a 0, which would otherwise be lost.
  std::string bytes(kMacroFileMagic, sizeof kMacroFileMagic);
  for (int i = k.MacroUsed + 1; i <= kLastIndex && k.MacroBuffer[i] != 0; ++i)
    bytes += static_cast<char>(k.MacroBuffer[i]);
  bytes += '\0';
  return bytes;
}

// Reads the recorded macro from an open file; false for a bad header.
bool ReadMacroBytes(Editor& ed, File& f) {
  KeysArea& k = ed.Keys();
  char magic[4];
  if (f.Read(magic, 4) != 4 || !std::equal(magic, magic + 4, kMacroFileMagic)) return false;
  const int start = k.MacroUsed + 1;
  // One place is kept for the end mark: with MacroUsed 100, up to 410 bytes go to indices 101 to
  // 510, and 511 gets the mark.
  const int room = kLastIndex - start;  // 510 - MacroUsed bytes
  long got = room > 0 ? f.Read(k.MacroBuffer + start, static_cast<size_t>(room)) : 0;
  if (got < 0) got = 0;
  // Whatever the file held, playback stops inside the buffer.
  if (start + got <= kLastIndex) k.MacroBuffer[start + got] = macro::End;
  k.MacroBuffer[kLastIndex] = macro::End;
  ed.loop.RecordPointer = ed.loop.PlayPointer = k.MacroUsed;
  return true;
}

}  // namespace

std::string MacroFileName(const std::string& typed) {
  size_t slash = typed.rfind('/');
  // Dots in directory names do not count: "a.b/c.d.e" gives "a.b/c.KVM".
  size_t dot = typed.find('.', slash == std::string::npos ? 0 : slash + 1);
  return typed.substr(0, dot) + ".KVM";
}

int MacroRec(Editor& ed) {
  KeyLoopState& l = ed.loop;
  if (!l.Recording) {
    l.RecordPointer = l.PlayPointer = std::min<int>(ed.Keys().MacroUsed, kLastIndex);
    l.Recording = true;
  } else {
    EndRecording(ed);
  }
  RedrawInputStatus(ed.ime);
  return 0;
}

int MacroExec(Editor& ed) {
  KeyLoopState& l = ed.loop;
  l.BreakFlag = 0;
  // A running recording is closed first, so the macro has its end mark before playback starts.
  if (l.Recording) {
    EndRecording(ed);
    RedrawInputStatus(ed.ime);
  }
  if (ed.Keys().MacroUsed + 1 > kLastIndex) {
    FailCommand(ed);
    return 0;
  }
  l.PlayPointer = ed.Keys().MacroUsed + 1;
  l.CommandOk = true;
  return 0;
}

int ScreenOff(Editor& ed) {
  ed.loop.ScreenOffFlag = true;
  return 0;
}

int ScreenOn(Editor& ed) {
  ed.loop.ScreenOffFlag = false;
  RedrawWindow(ed, -1);
  return 0;
}

int MacroFile(Editor& ed, bool write, const std::string* name) {
  Machine& m = ed.machine;
  char answer[kPromptCapacity + 2] = {};
  for (;;) {
    // Only a name that was asked for is tried again; answer outlives the round, so PromptLine gets
    // the same buffer back. With a given name a failure returns 0, the same as a finished write.
    if (!name && PromptLine(ed, answer, gb::MacroFilePrompt, ed.screen.BottomRow, false, 50) < 0) {
      RedrawInputStatus(ed.ime);
      return -1;
    }
    const std::string file = MacroFileName(name ? *name : std::string(answer));
    if (write) {
      std::string bytes = MacroFileBytes(ed.Keys());
      if (!SafeWriteFile(m, file, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), FileMode::kBinary,
                         false)
               .ok) {
        if (name) return 0;
        continue;
      }
    } else {
      auto f = m.Open(file, OpenFor::kRead, FileMode::kBinary);
      if (!f) {
        if (name) return 0;
        continue;
      }
      if (ReadMacroBytes(ed, *f)) return 1;
      // The message stays until the next key redraws the status.
      if (!name) {
        ShowMessage(ed, gb::MacroBadFile, MessageMode::kShow);
        return 0;
      }
    }
    if (!name) RedrawInputStatus(ed.ime);
    return 0;
  }
}

int ReadMacroFile(Editor& ed, const std::string& name) { return MacroFile(ed, false, &name); }

void InstallMacroCommands(CommandHandlers& h) {
  h.At[cmd::MacroRec] = MacroRec;
  h.At[cmd::MacroExec] = MacroExec;
  h.At[cmd::ScreenOff] = ScreenOff;
  h.At[cmd::ScreenOn] = ScreenOn;
  h.At[cmd::SaveMacro] = SaveMacroCommand;
  h.At[cmd::ReadMacro] = ReadMacroCommand;
}

}  // namespace kv
