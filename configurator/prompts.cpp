/*
 * Asks for numbers, yes or no, and files, each with a default. The key loops ignore keys they have
 * no use for, and when input ends they settle on a value instead of asking again.
 */
#include "configurator/prompts.h"

#include "common/ascii_case.h"

namespace kv::cfg {

const char* AnswerText(int value) { return value ? "YES" : " NO"; }

int NumberPrompt(Console& con, const char* message, int minimum, int maximum, int current) {
  for (;;) {
    con.Err("%s (%d-%3d) [%3d]: ", message, minimum, maximum, current);
    long long number = 0;  // saturates far above any range, so typing never overflows
    bool typed = false;
    for (;;) {
      int k = con.ReadKey();
      if (k == kKeyEnd) {
        // A default outside the range cannot be asked about again here, so minimum replaces it: -1
        // with a range of 0 to 5 gives 0.
        int value = current >= minimum && current <= maximum ? current : minimum;
        con.Err("%d\n", value);
        return value & 0xFFFF;
      }
      if (k >= '0' && k <= '9') {
        con.Err("%c", k);
        if (number < 100000000000LL) number = number * 10 + (k - '0');
        typed = true;
      } else if (k == kKeyBackspace) {
        if (number > 0) {
          con.Err("\b \b");
          number /= 10;
          // Once the digits are erased, Enter takes the default again.
          if (number == 0) typed = false;
        }
      } else if (k == kKeyEnter) {
        if (!typed) {
          number = current;
          con.Err("%d", current);
        }
        break;
      }
    }
    // The default is checked too, so Enter on one outside the range repeats the question.
    if (number < minimum || number > maximum) {
      con.Err("\b\b\b\b\b     \r");
      continue;
    }
    con.Err("\n");
    return static_cast<int>(number) & 0xFFFF;
  }
}

int YesNo(Console& con, int current) {
  int result = current;
  for (;;) {
    int k = con.ReadKey();
    if (k == kKeyEnd || k == kKeyEnter) break;
    char c = ToUpperAscii(static_cast<char>(k));
    if (c == 'Y' || c == 'N') {
      result = c == 'Y';
      break;
    }
  }
  con.Out("%s\n", AnswerText(result));
  return result;
}

int AskYesNo(Console& con, const char* question, int current) {
  con.Out(question, AnswerText(current));
  return YesNo(con, current);
}

std::FILE* AskAndOpenFile(Console& con, const char* question, const std::string& home, const char* default_name) {
  con.Out("%s", question);
  std::string name = con.ReadLine();
  if (name.empty()) name = home + "/" + default_name;
  // The caller has to close the file; on null the message has already been shown.
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) con.Out("Can not open file: %s\n", name.c_str());
  return f;
}

}  // namespace kv::cfg
