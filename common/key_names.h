// KeyCodes: the names of the key file vocabulary (one table for both
// programs) and the codes the editor refers to by name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/ascii_case.h"

namespace kv {

namespace key {
inline constexpr uint16_t None = 0x00;
inline constexpr uint16_t CtrlA = 0x01, CtrlZ = 0x1A;
inline constexpr uint16_t Esc = 0x1B;
inline constexpr uint16_t CtrlBackspace = 0x7F, CtrlBreak = 0x80;
inline constexpr uint16_t GreyEnter = 0x82, CtrlGreyEnter = 0x8C;
inline constexpr uint16_t GreyPlus = 0x84, GreyMinus = 0x85, GreyStar = 0x86, GreySlash = 0x87;
inline constexpr uint16_t Backspace = 0x88, Tab = 0x89, CtrlEnter = 0x8A, AltSpace = 0x8B, Enter = 0x8D;
inline constexpr uint16_t AltComma = 0xB3, AltPeriod = 0xB4;
inline constexpr uint16_t F1 = 0xBB, F2 = 0xBC, F3 = 0xBD, F4 = 0xBE, F5 = 0xBF, F6 = 0xC0, F7 = 0xC1,
                          F8 = 0xC2, F9 = 0xC3, F10 = 0xC4, F11 = 0x105, F12 = 0x106;
inline constexpr uint16_t Home = 0xC7, Up = 0xC8, PgUp = 0xC9, Left = 0xCB, Keypad5 = 0xCC, Right = 0xCD,
                          End = 0xCF, Down = 0xD0, PgDn = 0xD1, Ins = 0xD2, Del = 0xD3;
inline constexpr uint16_t ShiftF1 = 0xD4, CtrlF1 = 0xDE, AltF1 = 0xE8;
inline constexpr uint16_t CtrlLeft = 0xF3, CtrlRight = 0xF4, CtrlEnd = 0xF5, CtrlPgDn = 0xF6, CtrlHome = 0xF7;
// Alt+1 .. Alt+9, Alt+0, Alt+- and Alt+= in keyboard order.
inline constexpr uint16_t AltDigitFirst = 0xF8, AltDigitLast = 0x101;
inline constexpr uint16_t CtrlPgUp = 0x104, CtrlUp = 0x10D, CtrlDown = 0x111;
inline constexpr uint16_t AltUp = 0x118, AltDown = 0x120;
// Mouse events; MouseRow0 is made by the key loop for a press held on row 0.
inline constexpr uint16_t MouseRow0 = 0x127, MouseLR = 0x128, MouseLeft = 0x129, MouseRight = 0x12A,
                          MouseLL = 0x12B, MouseRR = 0x12C, MouseMid = 0x12D, MouseMM = 0x12E;
// Shift with a grey or cursor key, in this order from 0x140.
inline constexpr uint16_t ShiftGreyEnter = 0x140, ShiftGreyPlus = 0x141, ShiftGreyMinus = 0x142,
                          ShiftGreyStar = 0x143, ShiftGreySlash = 0x144, ShiftBackspace = 0x145,
                          ShiftEnter = 0x146, ShiftHome = 0x147, ShiftUp = 0x148, ShiftPgUp = 0x149,
                          ShiftLeft = 0x14A, ShiftKeypad5 = 0x14B, ShiftRight = 0x14C, ShiftEnd = 0x14D,
                          ShiftDown = 0x14E, ShiftPgDn = 0x14F, ShiftIns = 0x150, ShiftDel = 0x151;
// Two characters of the PC character set are GB2312 first bytes and would
// start a GbChar in the text: the text keeps them as the bytes the keyboard
// layouts give them, which the ASCII font draws with their own glyphs.
inline constexpr uint16_t SharpS = 0xE1, SharpSInText = 0x9E;  // the German sharp s
inline constexpr uint16_t Degree = 0xF8, DegreeInText = 0x16;
}  // namespace key

struct KeyNameInfo {
  const char* Name;
  uint16_t Code;
};

// In the order of the key file vocabulary: plain, Shift (#), Alt (@), Ctrl (^).
// Where two names share a code the first is the one shown.
inline constexpr KeyNameInfo kKeyNameTable[] = {
    {"BACKSPACE", 0x88}, {"BS", 0x88}, {"DEL", 0xD3}, {"DOWN", 0xD0}, {"END", 0xCF},
    {"ENTER", 0x8D}, {"F1", 0xBB}, {"F2", 0xBC}, {"F3", 0xBD}, {"F4", 0xBE},
    {"F5", 0xBF}, {"F6", 0xC0}, {"F7", 0xC1}, {"F8", 0xC2}, {"F9", 0xC3},
    {"F10", 0xC4}, {"F11", 0x105}, {"F12", 0x106}, {"GREY*", 0x86}, {"GREY+", 0x84},
    {"GREY-", 0x85}, {"GREY/", 0x87}, {"GREYSLASH", 0x87}, {"GREYENTER", 0x82}, {"HOME", 0xC7},
    {"INS", 0xD2}, {"INSERT", 0xD2}, {"KEYPAD5", 0xCC}, {"LEFT", 0xCB}, {"PGDN", 0xD1},
    {"PGUP", 0xC9}, {"RIGHT", 0xCD}, {"TAB", 0x89}, {"UP", 0xC8}, {"M_LEFT", 0x129},
    {"M_LL", 0x12B}, {"M_LR", 0x128}, {"M_MID", 0x12D}, {"M_MM", 0x12E}, {"M_RIGHT", 0x12A},
    {"M_RR", 0x12C}, {"#BS", 0x145}, {"#DEL", 0x151}, {"#DOWN", 0x14E}, {"#END", 0x14D},
    {"#ENTER", 0x146}, {"#ESC", 0x1B}, {"#F1", 0xD4}, {"#F2", 0xD5}, {"#F3", 0xD6},
    {"#F4", 0xD7}, {"#F5", 0xD8}, {"#F6", 0xD9}, {"#F7", 0xDA}, {"#F8", 0xDB},
    {"#F9", 0xDC}, {"#F10", 0xDD}, {"#F11", 0x107}, {"#F12", 0x108}, {"#GREY*", 0x143},
    {"#GREY+", 0x141}, {"#GREY-", 0x142}, {"#GREY/", 0x144}, {"#GREYENTER", 0x140}, {"#HOME", 0x147},
    {"#INS", 0x150}, {"#KEYPAD5", 0x14B}, {"#LEFT", 0x14A}, {"#PGDN", 0x14F}, {"#PGUP", 0x149},
    {"#RIGHT", 0x14C}, {"#TAB", 0x8F}, {"#UP", 0x148}, {"@ ", 0xB3}, {"@'", 0xA8},
    {"@+", 0x103}, {"@-", 0x102}, {"@.", 0xB4}, {"@/", 0xB5}, {"@;", 0xA7},
    {"@=", 0x103}, {"@[", 0x9A}, {"@]", 0x9B}, {"@`", 0xA9}, {"@A", 0x9E},
    {"@B", 0xB0}, {"@BACKSLASH", 0xAB}, {"@BACKSPACE", 0x8E}, {"@BS", 0x8E}, {"@C", 0xAE},
    {"@D", 0xA0}, {"@DEL", 0x123}, {"@DOWN", 0x120}, {"@E", 0x92}, {"@END", 0x11F},
    {"@ENTER", 0x9C}, {"@ESC", 0x81}, {"@F", 0xA1}, {"@F1", 0xE8}, {"@F2", 0xE9},
    {"@F3", 0xEA}, {"@F4", 0xEB}, {"@F5", 0xEC}, {"@F6", 0xED}, {"@F7", 0xEE},
    {"@F8", 0xEF}, {"@F9", 0xF0}, {"@F10", 0xF1}, {"@F11", 0x10B}, {"@F12", 0x10C},
    {"@G", 0xA2}, {"@GREY*", 0xB7}, {"@GREY+", 0xCE}, {"@GREY-", 0xCA}, {"@GREY/", 0x124},
    {"@GREYSLASH", 0x124}, {"@GREYENTER", 0x126}, {"@H", 0xA3}, {"@HOME", 0x117}, {"@I", 0x97},
    {"@INS", 0x122}, {"@J", 0xA4}, {"@K", 0xA5}, {"@L", 0xA6}, {"@LEFT", 0x11B},
    {"@M", 0xB2}, {"@N", 0xB1}, {"@O", 0x98}, {"@P", 0x99}, {"@PGDN", 0x121},
    {"@PGUP", 0x119}, {"@Q", 0x90}, {"@R", 0x93}, {"@RIGHT", 0x11D}, {"@S", 0x9F},
    {"@T", 0x94}, {"@TAB", 0x125}, {"@U", 0x96}, {"@UP", 0x118}, {"@V", 0xAF},
    {"@W", 0x91}, {"@X", 0xAD}, {"@Y", 0x95}, {"@Z", 0xAC}, {"^-", 0x1F},
    {"^2", 0x83}, {"^6", 0x1E}, {"^]", 0x1D}, {"^A", 0x1}, {"^B", 0x2},
    {"^C", 0x3}, {"^D", 0x4}, {"^E", 0x5}, {"^F", 0x6}, {"^G", 0x7},
    {"^H", 0x8}, {"^I", 0x9}, {"^J", 0xA}, {"^K", 0xB}, {"^L", 0xC},
    {"^M", 0xD}, {"^N", 0xE}, {"^O", 0xF}, {"^P", 0x10}, {"^Q", 0x11},
    {"^R", 0x12}, {"^S", 0x13}, {"^T", 0x14}, {"^U", 0x15}, {"^V", 0x16},
    {"^W", 0x17}, {"^X", 0x18}, {"^Y", 0x19}, {"^Z", 0x1A}, {"^BACKSLASH", 0x1C},
    {"^BACKSPACE", 0x7F}, {"^BS", 0x7F}, {"^BREAK", 0x80}, {"^DEL", 0x113}, {"^DOWN", 0x111},
    {"^END", 0xF5}, {"^ENTER", 0x8A}, {"^F1", 0xDE}, {"^F2", 0xDF}, {"^F3", 0xE0},
    {"^F4", 0xE1}, {"^F5", 0xE2}, {"^F6", 0xE3}, {"^F7", 0xE4}, {"^F8", 0xE5},
    {"^F9", 0xE6}, {"^F10", 0xE7}, {"^F11", 0x109}, {"^F12", 0x10A}, {"^GREY*", 0x116},
    {"^GREY+", 0x110}, {"^GREY-", 0x10E}, {"^GREY/", 0x115}, {"^GREYSLASH", 0x115}, {"^GREYENTER", 0x8C},
    {"^HOME", 0xF7}, {"^INS", 0x112}, {"^KEYPAD5", 0x10F}, {"^LEFT", 0xF3}, {"^PGDN", 0xF6},
    {"^PGUP", 0x104}, {"^RIGHT", 0xF4}, {"^TAB", 0x114}, {"^UP", 0x10D},
};

constexpr std::span<const KeyNameInfo> KeyNameTable() { return kKeyNameTable; }

// The KeyCode named (ASCII case ignored), or -1.
constexpr int KeyCodeByName(std::string_view name) {
  for (const KeyNameInfo& k : kKeyNameTable) {
    if (EqualsIgnoreAsciiCase(name, k.Name)) return k.Code;
  }
  return -1;
}

// The first name of a KeyCode, or nullptr when it has none.
constexpr const char* KeyName(int code) {
  for (const KeyNameInfo& k : kKeyNameTable) {
    if (k.Code == code) return k.Name;
  }
  return nullptr;
}

}  // namespace kv
