// Recorded macros and macro files (.KVM). Playback and recording of the
// values GetCommand returns live in the key loop; this file holds the
// commands that start and end them and the file format:
//   "KVM" 0, the recorded bytes, 0.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

struct Editor;

inline constexpr char kMacroFileMagic[4] = {'K', 'V', 'M', 0};

int MacroRec(Editor& ed);
int MacroExec(Editor& ed);
int ScreenOff(Editor& ed);
int ScreenOn(Editor& ed);

// The macro file operation: write or read, name given or (nullptr) asked.
// 1 when a file was read, -1 when the prompt was escaped, else 0.
int MacroFile(Editor& ed, bool write, const std::string* name);
// The -l / -x start-up options: 1 when the file was read.
int ReadMacroFile(Editor& ed, const std::string& name);

// The file name for a typed name: cut at its first '.', ".KVM" appended.
std::string MacroFileName(const std::string& typed);

}  // namespace kv
