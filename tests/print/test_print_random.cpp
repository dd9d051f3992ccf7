// Random texts full of formatting commands with extreme and malformed
// arguments, odd bytes and long runs, printed on every printer kind with
// paper at the limits the configurator allows: every job ends, the printer
// data reads back without a stray byte, and every glyph drawn lands inside
// the line buffer (none is dropped unseen).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine_harness.h"
#include "printer_oracle.h"

namespace kvtest {
namespace {

// Records where the glyphs went and counts the pages.
struct GlyphBounds : kv::PageListener {
  int columns = 0;  // the line buffer's width in dots
  int pages = 0;
  std::string outside;
  void Line(int, int, const std::vector<kv::PlacedGlyph>& glyphs) override {
    for (const kv::PlacedGlyph& g : glyphs) {
      const int width = (g.Hanzi ? 2 : 1) * (columns > 0 ? unit : 0) * g.FontSize;
      if ((g.X < 0 || g.X + width > columns) && outside.empty())
        outside = "glyph " + std::to_string(g.B1) + " at " + std::to_string(g.X) + ".." + std::to_string(g.X + width) +
                  " of " + std::to_string(columns);
    }
  }
  void PageFinished() override { ++pages; }
  int unit = 12;  // dots of a half-width glyph
};

const char* const kNumbers[] = {"", "0", "1", "2", "7", "29", "30", "31", "72", "120", "121", "-5", "-",
                                "99999999999999999999", "2147483648", "4294967296"};
const char* const kKeywords[] = {"LEFT", "left", "RIGH", "RIGHT", "TOPM", "BOTT", "LINE", "FONT", "PAGE",
                                 "\xD7\xF3\xBF\xD5", "\xD3\xD2\xBF\xD5", "\xD0\xD0\xBE\xE0", "\xD7\xD6\xBA\xC5"};

const char* const kBare[] = {"NEWP", "NOPA", "FANT", "JIAN", "NEWPAGE", "FOO", ""};
// Marks that hang into the margin: ， 。 ” ！
const char* const kMarks[] = {"\xA3\xAC", "\xA1\xA3", "\xA1\xB1", "\xA3\xA1"};

std::string RandomText(std::mt19937& rng) {
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  std::string t;
  for (int pieces = 20 + pick(40); pieces > 0; --pieces) {
    switch (pick(16)) {
      case 0: case 1: {
        const char* open = pick(2) ? "=" : "(";
        t += std::string("\\") + kKeywords[pick(std::size(kKeywords))] + open + kNumbers[pick(std::size(kNumbers))] +
             (pick(2) ? ")" : "") + (pick(2) ? "\n" : " ");
        break;
      }
      case 2: t += std::string("\\NUMB") + (pick(2) ? "=" : "") + "\"" + std::string(pick(100), "%d-\xD6\xD0"[pick(5)]) +
                   (pick(2) ? "\"" : "") + "\n"; break;
      case 3: t += std::string("\\") + (pick(2) ? "CENT" : "\xD6\xD0\xD0\xC4") + std::string(pick(3), ' ') +
                   std::string(pick(200), 'c') + "\n"; break;
      case 4: t += std::string("\\") + kBare[pick(std::size(kBare))] + "\n"; break;
      case 5: t += std::string(1 + pick(4), '\\'); break;
      case 6: t += "~" + std::string(pick(2) ? "\xB9\xFA" : "~a"); break;
      case 7: t += "word "; break;
      case 8: t += std::string(pick(300), 'x'); break;
      case 9: for (int i = pick(60); i >= 0; --i) t += "\xD6\xD0"; break;
      case 10: for (int i = pick(60); i >= 0; --i) t += kMarks[pick(std::size(kMarks))]; break;
      case 11: t += std::string(1 + pick(30), '\n'); break;
      case 12: t += std::string(pick(200), ' '); break;
      case 13: t += static_cast<char>(pick(0x20)); break;
      case 14: t += static_cast<char>(0x80 + pick(0x80)); break;
      default: t += "\xD6\xD0 ab\n"; break;
    }
  }
  return t;
}

// A driver of the kind with paper the configurator could have set.
kv::PrinterDriver RandomDriver(std::mt19937& rng, int kind, bool deskjet, kv::PrintOptions& o) {
  auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  kv::PrinterDriver d = kind == 0 ? DriverNine() : kind == 1 ? Driver24() : DriverHp(deskjet);
  d.PaperWidth = static_cast<uint8_t>(between(20, 70));
  d.LeftMargin = static_cast<uint8_t>(between(0, std::min(20, d.PaperWidth - 1)));
  d.RightMargin = static_cast<uint8_t>(between(0, std::min(20, d.PaperWidth - d.LeftMargin - 1)));
  d.PaperLength = static_cast<uint8_t>(between(20, 90));
  d.TopMargin = static_cast<uint8_t>(between(2, std::min(20, d.PaperLength - 3)));
  d.BottomMargin = static_cast<uint8_t>(between(2, std::min(20, d.PaperLength - d.TopMargin - 1)));
  o.LineSpacing = between(0, 72);
  o.PaperLengthAdjust = between(0, 30);
  o.DoubleStrike = between(0, 1);
  o.PageNumbers = between(0, 3) != 0;
  o.Traditional = between(0, 3) == 0;
  return d;
}

TEST(PrintRandom, ExtremeCommandsAndOddTextsPrintWholeOnEveryPrinter) {
  std::mt19937 rng(20260401);
  for (int run = 0; run < 160; ++run) {
    const int kind = run % 4 == 3 ? 2 : run % 4;
    const bool deskjet = run % 8 == 7;
    kv::PrintOptions o;
    const kv::PrinterDriver d = RandomDriver(rng, kind, deskjet, o);
    ASSERT_EQ(kv::CheckGeometry(d), kv::GeometryFault::kNone);
    const std::string text = RandomText(rng);
    GlyphBounds bounds;
    bounds.unit = kind == 0 ? 8 : 12;
    bounds.columns = kind == 0 ? kv::kLineBufferSize / 2 : kind == 1 ? kv::kLineBufferSize / 3 : 240 * 8;
    // Six pages at most: a bottom margin past the paper's length makes a
    // page of every line, and the decoder draws every page.
    auto job = RunJob(d, o, text, false, 6, {}, &bounds);
    SCOPED_TRACE("run " + std::to_string(run) + ", printer kind " + std::to_string(kind));
    ASSERT_EQ(job->result, kv::PrintResult::kDone);
    const Decoded got = kind == 2 ? DecodePcl(job->out.bytes) : DecodeEscP(job->out.bytes, kind == 0, 60);
    ASSERT_TRUE(got.problems.empty()) << got.problems.front();
    ASSERT_EQ(bounds.outside, "");
    EXPECT_EQ(bounds.pages, job->pages);
    if (kind == 2) {
      EXPECT_EQ(got.form_feeds, job->pages);
    }
  }
}

}  // namespace
}  // namespace kvtest
