// The two prompt routines every option group uses.
#pragma once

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

}  // namespace kv::cfg
