// ZhuYin input: keys typing bopomofo symbols and tone marks in the layout
// chosen each time the mode is entered, looked up in pinyin.dic with PinYin's
// lists, tones and two-syllable words.
#pragma once

#include <string>

namespace kv {

struct ImeState;

// The key handler of ZhuYin mode: 0 when it used the key, else the key;
// keypad: the key came from the numeric pad.
int ZhuYinKey(ImeState& ime, int key, bool keypad);
// Asks for the keyboard layout: 0 with ZhuYinLayout set, -1 on Escape.
int ChooseZhuYinLayout(ImeState& ime);
// The status label, "注音E" and so on.
std::string ZhuYinLabel(int layout);

}  // namespace kv
