// The association dictionary kavorlx.dic: for each level-1 hanzi, the
// characters and phrases that usually follow it.
//
// 64 bytes kept as read, 3756 index words (list k runs from word k to word
// k+1, in 2-byte units), then the data: single characters first, then the
// phrases, each marked by bit 7 on its first byte; the key character itself
// is not stored.
#pragma once

#include <cstdint>
#include <string>

#include "input/ime_state.h"

namespace kv {

struct Editor;

// The key number of a level-1 hanzi (bytes with bit 7 set), or -1.
int AssocKey(uint8_t b1, uint8_t b2);
// Why a kavorlx.dic image (head and index, data) cannot be used, or nullptr.
const char* CheckAssocDict(const uint8_t* head, const uint8_t* data, int data_length);

// Reads AssocPath, or the file given: 0, or -1 with the reason (file
// missing, no memory, damaged). The file read becomes AssocFile.
int LoadAssoc(Editor& ed, std::string* reason);
int LoadAssocFrom(Editor& ed, const std::string& path, std::string* reason);
// Saves to the user's copy or the shipped file (core/user_files.h): 0, or -1
// while NoAssociation is set or when the write failed (reason).
int SaveAssoc(Editor& ed, std::string* reason = nullptr);
inline constexpr const char* kAssocFileName = "kavorlx.dic";
// The kavorlx.dic to read: the user's copy when there is one, else the shipped one.
std::string AssocPath(const Editor& ed);

// The list of a GbChar; false while NoAssociation or DirectSelect is set,
// for characters that are not level-1 hanzi and for empty lists.
bool LookupAssoc(Editor& ed, uint8_t b1, uint8_t b2, ByteList* list);
// 0 when an association list was shown, -1 with nothing changed.
int ShowAssociation(Editor& ed, uint8_t b1, uint8_t b2);

// Adds (1) or removes (-1) a unit of the list of key k: 1 done, 0 refused
// with FailCommand (present, absent), -1 ignored (no room, bad unit).
int EditAssocUnit(Editor& ed, int k, const uint8_t* unit, int n, int direction);
// AddLX / DelLX with the marked block; without one, AddPinYin / DelPinYin.
int EditAssoc(Editor& ed, int direction);
// The LianXiang command: the association of the GbChar before the cursor.
int LianXiang(Editor& ed);

}  // namespace kv
