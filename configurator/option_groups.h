// The option groups of the menu: colours (C), general options (G), video and
// keyboard (V) and printer settings (P); each edits the options copy.
#pragma once

#include <string>

#include "common/config_areas.h"
#include "configurator/console.h"

namespace kv::cfg {

// The standard palette of the 16 colours as 6-bit EGA values.
extern const uint8_t kStandardPalette[16];

void ColourGroup(Console& con, OptionsArea& o);
void GeneralGroup(Console& con, OptionsArea& o);
void VideoGroup(Console& con, const std::string& home, bool extended, OptionsArea& o);
void PrinterGroup(Console& con, OptionsArea& o);

// The NumberSuffixChar answer: a number when the line starts with a digit
// (taken modulo 256), 255 for an empty line, else the first character's code.
int SuffixCharAnswer(const std::string& line);

}  // namespace kv::cfg
