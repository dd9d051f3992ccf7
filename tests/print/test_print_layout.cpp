// The printing engine's layout, read back through the tests' own ESC/P and
// PCL decoder and compared dot for dot with the glyphs of the font files at
// the places the layout rules give.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_harness.h"
#include "printer_oracle.h"
#include "print_model.h"

namespace kvtest {
namespace {

// GB2312: 中 文 ， 。 国 and a traditional-only look-up pair.
const std::string kZhong = "\xD6\xD0", kWen = "\xCE\xC4", kComma = "\xA3\xAC", kStop = "\xA1\xA3", kGuo = "\xB9\xFA";

// Repeats the whole string, so a two-byte hanzi is never split; a count of zero or less gives an
// empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A printed line: its text from a column of the line (half widths), and
// where it deviates from the plain layout.
struct Line {
  // GB2312 bytes: one byte takes a half width of 12 dots, a two-byte hanzi 24 dots.
  std::string text;
  int column = 0;
  // A value set here also moves the lines after it, because ExpectedPage steps on from the last y
  // used.
  int y = -1;  // vertical units on its page; -1: the next line's place
  int font_size = 1;
  bool traditional = false;
  // Given in dots and not in margin units, so a case for LEFT=5 writes 5 * 24 = 120.
  int left = -1;  // dots of the line start, -1: the driver's left margin
};
using Page = std::vector<Line>;

// Vertical positions count 30 units to a paper line, so a sheet is 600 units high and page p of a
// job starts at p * 600.
constexpr int kPageUnits = 20 * 30;   // PaperLength 20
constexpr int kTop = 60;              // TopMargin 2
constexpr int kPageNumberY = 16 * 30 + 80;  // body end + 80

// The cases fill this struct by position, so a new field belongs at the end with a default.
// Inserted earlier, it would shift the values of the cases that spell out the later fields.
struct LayoutCase {
  const char* name;
  std::string text;
  std::vector<Page> pages;  // the page number "- n -" is added to each, unless numbers is false
  // Changes driver and options before the job runs; ExpectedPage gets the same two objects, so the
  // expected picture follows the change.
  std::function<void(kv::PrinterDriver&, kv::PrintOptions&)> tweak = {};
  bool numbers = true;
  // Zero sets no limit: cases that leave it so still expect two pages where the text needs them.
  int pages_wanted = 0;
  std::vector<std::string> page_texts = {};  // page number texts other than "- n -"
  int page_number_x = -1;
  // Differs from kTop when a command moved the top: after TOPM=5 the paper rests 5 * 30 = 150
  // units down the following sheet.
  int next_top = kTop;  // where the paper stands on the sheet after the last page
};

// Builds the picture of one page from the layout rules alone, without asking the engine where it
// put anything. Lines are placed from kTop downwards, the page number is added at its fixed
// height, and DrawRuns then draws the runs with the 24-dot glyphs. Positions are relative to the
// page's own sheet, which is why CheckLayout cuts the printed paper into sheets before it
// compares.
Bitmap ExpectedPage(const LayoutCase& c, const Page& page, int index, const kv::PrinterDriver& d,
                    const kv::PrintOptions& o) {
  Bitmap b;
  std::vector<GlyphRun> runs;
  int y = kTop;
  for (const Line& line : page) {
    if (line.y >= 0) y = line.y;
    const int left = line.left >= 0 ? line.left : d.LeftMargin * 24;
    runs.push_back({left + line.column * 12, y, line.text, line.font_size, line.traditional});
    // A line is 24 units high plus the spacing, and double width does not change that. With a
    // spacing of 12, lines fall at 60, 96, 132. The step uses the option, so a case whose text
    // changes the spacing with LINE must give y itself.
    y += 24 + o.LineSpacing;
  }
  if (c.numbers) {
    const std::string text =
        index < static_cast<int>(c.page_texts.size()) ? c.page_texts[index] : "- " + std::to_string(index + 1) + " -";
    // Half of the free full widths, in dots: multiplying by 12 instead of 24 does the halving. For
    // "- 1 -" on paper 20 wide with margins of 2, the five bytes count as 5 / 2 = 2 full widths,
    // leaving 14, so x is 48 + 14 * 12 = 216.
    const int x = c.page_number_x >= 0 ? c.page_number_x
                                       : d.LeftMargin * 24 +
                                             (d.PaperWidth - static_cast<int>(text.size()) / 2 - d.RightMargin -
                                              d.LeftMargin) * 12;
    runs.push_back({x, kPageNumberY, text});
  }
  DrawRuns(b, runs, Dots::k24);
  return b;
}

// Prints one case, decodes the printer bytes and compares page by page. A failed ASSERT leaves
// just this function, so the caller's loop goes on with the next case, and the trace names the
// case that failed.
void CheckLayout(const LayoutCase& c) {
  SCOPED_TRACE(c.name);
  kv::PrinterDriver d = Driver24();
  kv::PrintOptions o;
  o.PageNumbers = c.numbers;
  // Runs after PageNumbers is set, so a tweak has the last word on the options.
  if (c.tweak) c.tweak(d, o);
  auto run = RunJob(d, o, c.text, false, c.pages_wanted);
  ASSERT_EQ(run->result, kv::PrintResult::kDone);
  // The decoder is told to start at kTop, so that its y values count from the upper edge of the
  // first sheet.
  const Decoded got = DecodeEscP(run->out.bytes, false, kTop);
  // The streamed message is evaluated on failure alone, so front() is not called on an empty list.
  EXPECT_TRUE(got.problems.empty()) << got.problems.front();
  EXPECT_EQ(run->pages, static_cast<int>(c.pages.size()));
  // Each page ends by moving the paper to the next sheet and two lines on.
  EXPECT_EQ(got.final_y, static_cast<int>(c.pages.size()) * kPageUnits + c.next_top);
  for (size_t p = 0; p < c.pages.size(); ++p) {
    const Bitmap want = ExpectedPage(c, c.pages[p], static_cast<int>(p), d, o);
    // The job's sheets follow one another in a single decoded bitmap. Slice cuts out one of them
    // and counts its rows from zero again, so page 2, which begins at 600, is compared with a
    // picture drawn from 60 as well.
    const Bitmap page = got.pages[0].Slice(static_cast<int>(p) * kPageUnits, kPageUnits);
    EXPECT_EQ(FirstDifference(want, page), "") << "page " << p + 1;
  }
  // Takes the rest of the paper below the last expected page, so that extra output is caught even
  // when the page count agrees.
  EXPECT_EQ(got.pages[0].Slice(static_cast<int>(c.pages.size()) * kPageUnits, 1 << 20).Ink(), 0);
}

std::vector<std::string> Numbered(const char* stem, int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back(stem + std::to_string(i));
  return lines;
}

Page AsPage(const std::vector<std::string>& lines) {
  Page p;
  for (const std::string& l : lines) p.push_back({l});
  return p;
}

// The last line gets its newline too. The case of a text ending exactly at a page end depends on
// it, and so does the count of empty lines before the "X".
std::string Joined(const std::vector<std::string>& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\n";
  return t;
}

// Twelve lines fill a page of this paper: 60 + 12 x 36 passes the body end 480.
const std::vector<std::string> kTwelve = Numbered("line ", 12);

TEST(PrintLayout, WrappingPunctuationAndPages) {
  // The line is 20 - 2 - 2 = 16 full widths, or 32 half widths. "The quick brown fox jumps over"
  // takes 30, and " the" would make 34, so it wraps. Of 40 commas after 16 hanzi one hangs; the
  // following lines hold 16 and one hanging, which gives 1 + 17 + 17 + 5. Literals such as "a\x01"
  // "b" are split because a hex escape would otherwise swallow the b as another digit.
  const LayoutCase cases[] = {
      {"words wrap whole and the wrapped line starts without its blank",
       "The quick brown fox jumps over the lazy dog again",
       {{{"The quick brown fox jumps over"}, {"the lazy dog again"}}}},
      {"a word that fills the line exactly stays on it", Repeat("a", 32) + " b",
       {{{Repeat("a", 32)}, {"b"}}}},
      {"a word longer than the line is cut at the line's width", Repeat("x", 40),
       {{{Repeat("x", 32)}, {Repeat("x", 8)}}}},
      {"sixteen hanzi fill a line, the seventeenth starts the next", Repeat(kZhong, 17),
       {{{Repeat(kZhong, 16)}, {kZhong}}}},
      {"a comma hangs into the margin", Repeat(kZhong, 16) + kComma + kWen,
       {{{Repeat(kZhong, 16) + kComma}, {kWen}}}},
      {"of a run of commas one hangs, the next starts a line", Repeat(kZhong, 16) + Repeat(kComma, 40),
       {{{Repeat(kZhong, 16) + kComma}, {Repeat(kComma, 17)}, {Repeat(kComma, 17)}, {Repeat(kComma, 5)}}}},
      {"a full stop hangs too, and the blank after it does not start the line",
       Repeat(kZhong, 16) + kStop + " " + kWen, {{{Repeat(kZhong, 16) + kStop}, {kWen}}}},
      {"blanks at the start of a text line are kept", "  indented\nnext", {{{"  indented"}, {"next"}}}},
      {"control bytes print as half-width glyphs", "a\x01" "b", {{{"a\x01" "b"}}}},
      {"a lead byte without its trail byte prints as one half-width glyph", "A\xB0" "B\xC1",
       {{{"A\xB0" "B\xC1"}}}},
      {"empty lines at the top of a later page are dropped", Joined(kTwelve) + "\n\n\nX",
       {AsPage(kTwelve), {{"X"}}}},
      {"a text that ends exactly at a page end prints no blank page", Joined(kTwelve), {AsPage(kTwelve)}},
      {"pages wanted 2 stops after the second page", Joined(Numbered("row ", 40)),
       {AsPage(Numbered("row ", 12)), AsPage({"row 13", "row 14", "row 15", "row 16", "row 17", "row 18",
                                              "row 19", "row 20", "row 21", "row 22", "row 23", "row 24"})},
       {}, true, 2},
  };
  for (const LayoutCase& c : cases) CheckLayout(c);
}

TEST(PrintLayout, FormattingCommandsAndTheirEscapes) {
  // Makes a tweak that sets the spacing. The inner function copies s, since it is called after
  // this one has returned.
  auto spacing = [](int s) { return [s](kv::PrinterDriver&, kv::PrintOptions& o) { o.LineSpacing = s; }; };
  // Pieces of one printed line with different fonts are separate entries, so the later ones repeat
  // kTop; with the default y they would drop to the next line. For CENT, "title" counts as 5 / 2 =
  // 2 full widths: centred it would start at column 20 - 2 - 2 - 2 = 14, and one full width to the
  // left is column 12.
  const LayoutCase cases[] = {
      {"LEFT on a line of its own moves the margin and prints no empty line", "\\LEFT=5\nabc",
       {{{"abc", 0, -1, 1, false, 5 * 24}}}, {}, false},
      {"lower case, the number in parentheses, text after it on the line", "\\left(4) text\nnext",
       {{{"text", 0, -1, 1, false, 4 * 24}, {"next", 0, -1, 1, false, 4 * 24}}}, {}, false},
      {"a word that is no command prints without its backslash", "\\FOO bar", {{{"FOO bar"}}}, {}, false},
      {"two backslashes print one, and the command word as text", "\\\\LEFT=5", {{{"\\LEFT=5"}}}, {}, false},
      {"a command after text on the line is text", "x \\LEFT=5", {{{"x \\LEFT=5"}}}, {}, false},
      {"a command inside a wrapped line is text", Repeat("y", 32) + " z \\LEFT=5",
       {{{Repeat("y", 32)}, {"z \\LEFT=5"}}}, {}, false},
      {"formatting commands off: the command prints", "\\LEFT=5",
       {{{"\\LEFT=5"}}}, [](kv::PrinterDriver&, kv::PrintOptions& o) { o.FormatCommands = false; }, false},
      {"FONT 7 gives double width, FONT 0 does nothing", "\\FONT=0\nab\n\\FONT=7\nab",
       {{{"ab"}, {"ab", 0, -1, 2}}}, {}, false},
      {"FONT 2 leaves the page number centred at normal width", "\\FONT=2\nab", {{{"ab", 0, -1, 2}}}},
      {"LINE sets the spacing below each line", "\\LINE=0\na\nb",
       {{{"a"}, {"b", 0, kTop + 24}}}, spacing(12), false},
      {"CENT puts the line a full width left of the centre", "\\CENT title",
       {{{"title", 20 - 2 - 2 - 2 - 2}}}, {}, false},
      {"TOPM at the top of a page moves the paper there, and sets the top of the pages after it",
       "\\TOPM=5\nfirst\n\\NEWP\nsecond", {{{"first", 0, 150}}, {{"second", 0, 150}}}, {}, true, 0, {}, -1, 150},
      {"TOPM after text has no effect", "a\n\\TOPM=9\nb", {{{"a"}, {"b"}}}, {}, false},
      {"NEWP finishes the page", "a\n\\NEWP\nb", {{{"a"}}, {{"b"}}}},
      {"NEWP at the top of a page does nothing", "\\NEWP\nb", {{{"b"}}}},
      {"PAGE 0 numbers the page 0", "\\PAGE=0\na", {{{"a"}}}, {}, true, 0, {"- 0 -"}},
      {"NUMB with a quoted text", "\\NUMB=\"Page %d of it\"\na", {{{"a"}}}, {}, true, 0, {"Page 1 of it"}},
      {"NUMB without a quoted text keeps the text", "\\NUMB\na", {{{"a"}}}},
      {"NOPA: no page numbers for the rest of the job", "\\NOPA\na", {{{"a"}}}, {}, false},
      {"FANT prints the traditional forms, JIAN the simplified ones", "\\FANT\n" + kGuo + "\n\\JIAN\n" + kGuo,
       {{{kGuo, 0, -1, 1, true}, {kGuo}}}, {}, false},
      {"a tilde takes one hanzi from the other font", "~" + kGuo + kGuo + "~a",
       {{{kGuo, 0, -1, 1, true}, {kGuo, 2, kTop}, {"~a", 4, kTop}}}, {}, false},
      {"the Chinese keyword works as the English one", "\\\xD7\xF3\xBF\xD5=6\nabc",
       {{{"abc", 0, -1, 1, false, 6 * 24}}}, {}, false},
  };
  for (const LayoutCase& c : cases) CheckLayout(c);
}

}  // namespace
}  // namespace kvtest
