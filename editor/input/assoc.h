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

// Data bytes an addition must stay below, and the longest unit filed.
inline constexpr int kAssocFullData = 65500;
inline constexpr int kMaxAssocUnit = 80;

// The key number of a level-1 hanzi (bytes with bit 7 set), or -1.
int AssocKey(uint8_t b1, uint8_t b2);
// Why a kavorlx.dic image (head and index, data) cannot be used, or nullptr.
const char* CheckAssocDict(const uint8_t* head, const uint8_t* data, int data_length);

// Reads AssocPath, or the file given: 0, or -1 with the reason (file
// missing, no memory, damaged). The file read becomes AssocFile.
int LoadAssoc(ImeState& ime, std::string* reason);
int LoadAssocFrom(ImeState& ime, const std::string& path, std::string* reason);
// Saves to the user's copy or the shipped file (platform/user_files.h): 0, or -1
// while NoAssociation is set or when the write failed (reason).
int SaveAssoc(ImeState& ime, std::string* reason = nullptr);
inline constexpr const char* kAssocFileName = "kavorlx.dic";
// The kavorlx.dic to read: the user's copy when there is one, else the shipped one.
std::string AssocPath(const ImeState& ime);

// The list of a GbChar; false while NoAssociation or DirectSelect is set,
// for characters that are not level-1 hanzi and for empty lists.
bool LookupAssoc(ImeState& ime, uint8_t b1, uint8_t b2, ByteList* list);
// 0 when an association list was shown, -1 with nothing changed.
int ShowAssociation(ImeState& ime, uint8_t b1, uint8_t b2);

// Adds (1) or removes (-1) a unit of the list of key k: 1 done, 0 refused
// with FailCommand (present, absent), -1 ignored (no room, bad unit).
int EditAssocUnit(ImeState& ime, int k, const uint8_t* unit, int n, int direction);
// After an edit of the data: the lists held that point into it are dropped.
void ForgetAssocLists(ImeState& ime);

}  // namespace kv
