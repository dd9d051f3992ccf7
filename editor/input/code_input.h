// Entering a GbChar by its number (GB: four hexadecimal digits; QuWei: row
// and position in decimal) and showing the codes of a character (GetCode).
#pragma once

#include <cstdint>
#include <string>

namespace kv {

struct ImeState;

int GbKey(ImeState& ime, int key);
int QuWeiKey(ImeState& ime, int key);
// The text GetCode shows for the bytes at the cursor in the current input
// mode; empty when nothing is shown.
std::string CodeText(const ImeState& ime, uint8_t b1, uint8_t b2);
void ShowCode(ImeState& ime, uint8_t b1, uint8_t b2);

}  // namespace kv
