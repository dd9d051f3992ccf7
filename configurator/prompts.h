// The prompt routines of the option groups and the file compilers.
#pragma once

#include <cstdio>
#include <string>

#include "configurator/console.h"

namespace kv::cfg {

// " NO" and "YES": the answer texts of yes/no questions.
const char* AnswerText(int value);

// Asks for a number on the error stream, "%s (%d-%3d) [%3d]: ", until one in
// range is entered; Enter alone takes the current value. Returns its low 16
// bits. When the input ends it takes the current value, or the minimum when
// the current value is out of range.
int NumberPrompt(Console& con, const char* message, int minimum, int maximum, int current);

// Reads Y, N or Enter (keeps current) after the caller printed the question;
// prints the answer text and a line end.
int YesNo(Console& con, int current);

// Prints a question holding one "[%s]" with the current answer, then YesNo.
int AskYesNo(Console& con, const char* question, int current);

// Prints the question, reads a file name (Enter alone takes home/default_name)
// and opens that file for reading; says so and returns null when it cannot.
std::FILE* AskAndOpenFile(Console& con, const char* question, const std::string& home, const char* default_name);

}  // namespace kv::cfg
