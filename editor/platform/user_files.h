// Each user's own files beside an editor installed for every user of a
// machine. The program directory holds what is shipped. While the user may
// not write it (access(2) says so), the dictionaries the editor learns into
// are saved in the user's data directory and read from there once a copy is
// there, the user's own table methods are looked for there first, and a
// KAVORI.INI there adds the user's lines to the program's. Where the user
// may write the program directory, everything stays in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"

namespace kv {

// Where the editor's files are for this user: the host they are on, the
// program directory (what is shipped), the user's data directory ("" while
// the user may write the program directory) and DicDir (the shipped table
// methods). The directories belong to the start-up; this only names them.
struct DataDirs {
  Host& host;
  const std::string& program_dir;
  const std::string& user_dir;
  const std::string& dic_dir;
};

// $XDG_DATA_HOME/kvcga, else $HOME/.local/share/kvcga; "" without either. A
// relative XDG_DATA_HOME is ignored, as the XDG base directory rules say.
std::string UserDataDirectory(Host& m);

// The user's data directory while the user may not write program_dir, else "".
std::string ChooseUserDirectory(Host& m, const std::string& program_dir);

// Makes dir and the directories above it that are missing; false with the
// reason when one cannot be made.
bool MakeDirectories(Host& m, const std::string& dir, std::string* reason);

// KAVORI.INI as each file has it: the program directory's, then the user's.
// A file that cannot be read is left out. Where a key may stand in both, the
// user's line comes later and wins.
struct IniFile {
  std::string path;
  std::vector<std::string> lines;  // without line ends, each cut to 80 characters
};
std::vector<IniFile> KavoriIniFiles(const DataDirs& d);

// A dictionary the editor learns into (pinyin.dic, kavorlx.dic): the file
// shipped in the program directory, the user's copy ("" while the user
// directory is not in use), the file to read (the user's copy when it
// exists) and the file to save to.
std::string ShippedFile(const DataDirs& d, const std::string& name);
std::string UserCopy(const DataDirs& d, const std::string& name);
std::string DictionaryToRead(const DataDirs& d, const std::string& name);
std::string DictionaryToSave(const DataDirs& d, const std::string& name);

// The directory of a table method's files (kvinput?.dic, kvcizu?.dic): the
// user's, when it holds the method's code file (a method of the user's own),
// else DicDir.
std::string TableDirectory(const DataDirs& d, const std::string& code_file);

// Saves the image of the dictionary name that was read from *read_from. When
// that was the shipped file and the save goes to the user's copy, the copy is
// made (with the directories it needs) only when the image differs from the
// shipped file, the stamp records the shipped file it came from, and
// *read_from becomes the copy. 0, or -1 with the reason naming the file.
int SaveDictionaryImage(const DataDirs& d, const std::string& name, std::string* read_from, const uint8_t* data, size_t n,
                        std::string* reason);

// Renames a user's copy that cannot be used to a free name beside it
// (NAME.damaged, NAME.damaged.2, ...), so that the shipped file is read from
// now on. The new name, or "" with the reason.
std::string PutAside(Host& m, const std::string& copy, std::string* reason);

// The stamp beside the user's copy (NAME.shipped): the shipped file the copy
// was made from, by path, size, modification time and checksum.
std::string StampFile(const DataDirs& d, const std::string& name);
// True when the user's copy of name is in use, its stamp names a shipped file
// other than the one installed now, and that one is newer: once for each
// such shipped file (the stamp records that it was told).
bool ShippedIsNewer(const DataDirs& d, const std::string& name);

}  // namespace kv
