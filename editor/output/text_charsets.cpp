#include "output/text_charsets.h"

#include <iconv.h>

#include <algorithm>
#include <optional>

#include "platform/charset.h"
#include "platform/gb_tables.h"

namespace kv {
namespace {

constexpr uint8_t kLf = 0x0A, kCr = 0x0D;

// A GB2312 cell, whose bytes stand in the text for GB18030's character of
// the cell.
bool IsGb2312(uint8_t b1, uint8_t b2) {
  const char32_t c = kGb18030CellUnicode[GbCellIndex(b1, b2)];
  return c && c < 0x10000 && kGb2312CodeOf[c] == (b1 << 8 | b2);
}

// The GB2312 code of a character iconv's GB2312 gives a cell where GB18030
// gives another (A1A4 U+30FB, A1AA U+2015), 0 for none: text from outside
// may hold those too.
uint16_t Gb2312OnlyCode(char32_t c) {
  for (const GbCharCode* e = kGb2312OnlyChars; e->Char; ++e)
    if (e->Char == c) return e->Code;
  return 0;
}

// The single byte 0x80..0xA0 whose PC character c is, 0 for none.
uint8_t PcByteFor(char32_t c) {
  static const std::unordered_map<char32_t, uint8_t> bytes = [] {
    std::unordered_map<char32_t, uint8_t> m;
    for (int b = 0x80; b <= 0xA0; ++b) m.emplace(TextByteChar(static_cast<uint8_t>(b)), static_cast<uint8_t>(b));
    return m;
  }();
  if (c < 0x80) return 0;
  const auto it = bytes.find(c);
  return it == bytes.end() ? 0 : it->second;
}

bool High(uint8_t b) { return b > 0xA0; }

// One UTF-8 sequence at p (n bytes left): its length and character, or
// length 1 and a raw byte when it is no valid sequence (overlong forms,
// surrogates and values above U+10FFFF included). An incomplete sequence at
// the end is invalid too. Inlined into the loops over whole files, where a
// call for each character cost a third of reading a file of hanzi.
struct Utf8Char {
  size_t Length;
  char32_t Char;
};
[[gnu::always_inline]] inline Utf8Char ReadUtf8(const uint8_t* p, size_t n) {
  const uint8_t b = p[0];
  if (b < 0x80) return {1, b};
  const Utf8Char raw{1, kRawByte + b};
  const auto more = [&](size_t i) { return (p[i] & 0xC0) == 0x80; };
  if (b < 0xC2 || b > 0xF4) return raw;
  if (b < 0xE0) return n >= 2 && more(1) ? Utf8Char{2, (b & 0x1Fu) << 6 | (p[1] & 0x3Fu)} : raw;
  if (b < 0xF0) {
    if (n < 3 || !more(1) || !more(2)) return raw;
    const char32_t c = (b & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    return c < 0x800 || c - 0xD800 < 0x800 ? raw : Utf8Char{3, c};
  }
  if (n < 4 || !more(1) || !more(2) || !more(3)) return raw;
  const char32_t c = (b & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
  return c < 0x10000 || c > 0x10FFFF ? raw : Utf8Char{4, c};
}

// An iconv conversion descriptor, closed with its owner.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Converts one whole character's bytes; false when they are none.
  bool One(const char* in, size_t n, std::string* out) {
    if (!ok()) return false;
    char buf[16];
    char* ip = const_cast<char*>(in);
    char* op = buf;
    size_t il = n, ol = sizeof buf;
    const bool done = iconv(cd_, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (done) out->assign(buf, op);
    return done;
  }

 private:
  iconv_t cd_;
};

char32_t FromUtf32(const std::string& s) {
  if (s.size() != 4) return 0;
  const auto* u = reinterpret_cast<const uint8_t*>(s.data());
  return static_cast<char32_t>(u[0] | u[1] << 8 | u[2] << 16 | static_cast<char32_t>(u[3]) << 24);
}

std::string ToUtf32(char32_t c) {
  const char b[4] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8 & 0xFF), static_cast<char>(c >> 16 & 0xFF),
                     static_cast<char>(c >> 24)};
  return std::string(b, 4);
}

// Writes the text of a decoded file into the block, keeping count of lines
// and of the characters GB2312 cannot hold.
class TextWriter {
 public:
  TextWriter(std::span<uint8_t> text, ForeignChars& foreign, FileDecoding& result)
      : w_(text.data()), end_(text.data() + text.size()), start_(text.data()), foreign_(foreign), r_(result) {}

  // False when the block is full (nothing written).
  bool Byte(uint8_t b) {
    if (w_ >= end_) return Full();
    *w_++ = b;
    if (b == kLf) ++line_;
    return true;
  }
  bool Pair(uint16_t code) {
    if (end_ - w_ < 2) return Full();
    *w_++ = static_cast<uint8_t>(code >> 8);
    *w_++ = static_cast<uint8_t>(code & 0xFF);
    return true;
  }
  // A line end: LF, remembering the form of the first.
  bool LineEnd(bool crlf) {
    if (!seen_line_end_) r_.CrLf = crlf;
    seen_line_end_ = true;
    return Byte(kLf);
  }
  // A character (or kRawByte + byte) as the text holds it.
  bool Char(char32_t c) {
    if (c < 0x80) return Byte(static_cast<uint8_t>(c));
    if (c < 0x10000 && kGb2312CodeOf[c]) return Pair(kGb2312CodeOf[c]);
    if (const uint8_t b = PcByteFor(c)) return Byte(b);
    uint16_t code = foreign_.CodeFor(c);
    const size_t line = line_;
    const bool marked = code == 0;
    if (marked) code = static_cast<uint16_t>(0xA1FE);
    if (!Pair(code)) return false;
    ++r_.Foreign;
    if (marked) ++r_.Marked;
    if (r_.FirstLine == 0) r_.FirstLine = line;
    return true;
  }
  size_t Length() const { return static_cast<size_t>(w_ - start_); }

 private:
  bool Full() {
    r_.Fits = false;
    return false;
  }
  uint8_t* w_;
  uint8_t* end_;
  uint8_t* start_;
  ForeignChars& foreign_;
  FileDecoding& r_;
  size_t line_ = 1;
  bool seen_line_end_ = false;
};

bool StripBom(std::string_view& file, std::string_view bom) {
  if (file.substr(0, bom.size()) != bom) return false;
  file.remove_prefix(bom.size());
  return true;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kGb18030Bom = "\x84\x31\x95\x33";

// Walks a file: line ends and ASCII here, every other character through
// high(p, bytes left), which returns the bytes it took. Stops where the text
// is full.
template <typename High>
void DecodeBytes(std::string_view file, TextWriter& w, High high) {
  const auto* p = reinterpret_cast<const uint8_t*>(file.data());
  const uint8_t* end = p + file.size();
  while (p < end) {
    size_t used;
    if (*p == kCr && p + 1 < end && p[1] == kLf)
      used = w.LineEnd(true) ? 2 : 0;
    else if (*p == kLf)
      used = w.LineEnd(false) ? 1 : 0;
    else if (*p < 0x80)
      used = w.Byte(*p) ? 1 : 0;
    else
      used = high(p, static_cast<size_t>(end - p));
    if (used == 0) return;
    p += used;
  }
}

void DecodeUtf8(std::string_view file, TextWriter& w) {
  DecodeBytes(file, w, [&](const uint8_t* p, size_t n) -> size_t {
    const Utf8Char c = ReadUtf8(p, n);
    return w.Char(c.Char) ? c.Length : 0;
  });
}

// The length of the GB18030 character at p: 1, 2 or 4, or 0 when the bytes
// are none.
size_t Gb18030Length(const uint8_t* p, size_t n) {
  const uint8_t b = p[0];
  if (b < 0x80) return 1;
  if (b == 0x80 || b == 0xFF || n < 2) return 0;
  const uint8_t t = p[1];
  if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFE)) return 2;
  if (t >= 0x30 && t <= 0x39 && n >= 4 && p[2] >= 0x81 && p[2] <= 0xFE && p[3] >= 0x30 && p[3] <= 0x39) return 4;
  return 0;
}

char32_t FourByteNumber(const uint8_t* p) {
  return static_cast<char32_t>((((p[0] - 0x81) * 10 + (p[1] - 0x30)) * 126 + (p[2] - 0x81)) * 10 + (p[3] - 0x30));
}

std::string FourByteBytes(char32_t number) {
  const char b4 = static_cast<char>(0x30 + number % 10);
  const char b3 = static_cast<char>(0x81 + number / 10 % 126);
  const char b2 = static_cast<char>(0x30 + number / 1260 % 10);
  const char b1 = static_cast<char>(0x81 + number / 12600);
  return {b1, b2, b3, b4};
}

void DecodeGb18030(std::string_view file, TextWriter& w) {
  // Opened at the first code GB2312 lacks: a file of GB2312's codes needs none.
  std::optional<Converter> to_utf32, to_gb18030;
  std::string one, back;
  DecodeBytes(file, w, [&](const uint8_t* p, size_t n) -> size_t {
    const size_t len = Gb18030Length(p, n);
    if (len == 2 && High(p[0]) && High(p[1]) && IsGb2312(p[0], p[1]))  // GB2312's own bytes
      return w.Pair(static_cast<uint16_t>(p[0] << 8 | p[1])) ? 2 : 0;
    if (len > 1 && !to_utf32) to_utf32.emplace("UTF-32LE", "GB18030");
    if (len > 1 && to_utf32->One(reinterpret_cast<const char*>(p), len, &one) && FromUtf32(one)) {
      char32_t c = FromUtf32(one);
      if (len == 4) {
        if (!to_gb18030) to_gb18030.emplace("GB18030", "UTF-32LE");
        if (!to_gb18030->One(one.data(), 4, &back) || back != std::string_view(reinterpret_cast<const char*>(p), 4))
          c = kFourByteCode + FourByteNumber(p);
      }
      return w.Char(c) ? len : 0;
    }
    return w.Char(kRawByte + p[0]) ? 1 : 0;
  });
}

// Writes the characters of a text as a file in the character set, into room
// made for the most a text of that size can take: four bytes a byte of text
// (a PC letter that GB18030 codes in four).
class FileWriter {
 public:
  static constexpr size_t kMostPerTextByte = 4;

  FileWriter(Charset to, bool crlf, size_t text_size, std::string& out)
      : to_(to), crlf_(crlf), out_(out), start_(out.size()) {
    out_.resize(start_ + kMostPerTextByte * text_size);
    w_ = out_.data() + start_;
  }
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;
  ~FileWriter() { out_.resize(static_cast<size_t>(w_ - out_.data())); }

  void Byte(uint8_t b) {
    if (b == kLf && crlf_) *w_++ = '\r';
    *w_++ = static_cast<char>(b);
  }
  void Char(char32_t c) {
    if (c >= kFourByteCode) {
      const std::string gb = FourByteBytes(c - kFourByteCode);
      if (!from_gb18030_) from_gb18030_.emplace("UTF-32LE", "GB18030");
      std::string utf32;
      if (to_ == Charset::kUtf8 && from_gb18030_->One(gb.data(), gb.size(), &utf32))
        w_ = PutUtf8(w_, FromUtf32(utf32));
      else
        w_ = std::copy(gb.begin(), gb.end(), w_);
    } else if (c >= kRawByte) {
      *w_++ = static_cast<char>(c - kRawByte);
    } else if (to_ == Charset::kUtf8) {
      w_ = PutUtf8(w_, c);
    } else {
      if (!to_gb18030_) to_gb18030_.emplace("GB18030", "UTF-32LE");
      std::string gb;
      if (to_gb18030_->One(ToUtf32(c).data(), 4, &gb)) w_ = std::copy(gb.begin(), gb.end(), w_);
    }
  }
  // A two-byte code as GB18030 has it. A pair with a byte 0xFF is no cell
  // and no character: its bytes are written as they are.
  void Pair(uint8_t b1, uint8_t b2) {
    const bool cell = b1 != 0xFF && b2 != 0xFF;
    const char32_t c = to_ == Charset::kUtf8 && cell ? kGb18030CellUnicode[GbCellIndex(b1, b2)] : 0;
    if (c) {
      w_ = PutUtf8(w_, c);
    } else {
      *w_++ = static_cast<char>(b1);
      *w_++ = static_cast<char>(b2);
    }
  }

 private:
  Charset to_;
  bool crlf_;
  std::string& out_;
  size_t start_;
  char* w_;
  std::optional<Converter> to_gb18030_, from_gb18030_;
};

// Walks the text's characters as the TextBuffer pairs its bytes.
template <typename OnByte, typename OnPair>
void ForEachChar(std::string_view text, OnByte on_byte, OnPair on_pair) {
  const auto* t = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    if (High(t[i]) && i + 1 < n && High(t[i + 1])) {
      on_pair(t[i], t[i + 1], i);
      ++i;
    } else {
      on_byte(t[i], i);
    }
  }
}

}  // namespace

uint16_t ForeignChars::CodeFor(char32_t c) {
  if (const auto it = codes_.find(c); it != codes_.end()) return it->second;
  if (chars_.size() >= kCodes) return 0;
  const size_t i = chars_.size();
  const auto code = static_cast<uint16_t>((0xAA + i / 94) << 8 | (0xA1 + i % 94));
  chars_.push_back(c);
  codes_.emplace(c, code);
  return code;
}

char32_t ForeignChars::CharAt(uint8_t b1, uint8_t b2) const {
  if (!IsForeignCode(b1, b2)) return 0;
  const size_t i = (b1 - 0xAAu) * 94 + (b2 - 0xA1u);
  return i < chars_.size() ? chars_[i] : 0;
}

bool StartsWithBom(Charset c, std::string_view file) {
  const std::string_view bom = c == Charset::kGb18030 ? kGb18030Bom : c == Charset::kUtf8 ? kUtf8Bom : "";
  return !bom.empty() && file.substr(0, bom.size()) == bom;
}

Charset DetectCharset(std::string_view file, bool whole) {
  if (StartsWithBom(Charset::kUtf8, file)) return Charset::kUtf8;
  if (StartsWithBom(Charset::kGb18030, file)) return Charset::kGb18030;
  const auto* p = reinterpret_cast<const uint8_t*>(file.data());
  const size_t n = file.size();
  bool valid = true, long_sequence = false;
  for (size_t i = 0; i < n && valid;) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = ReadUtf8(p + i, n - i);
    // A character the read cut off at the end.
    if (c.Char >= kRawByte && !whole && n - i < 4) break;
    valid = c.Char < kRawByte;
    long_sequence = long_sequence || c.Length >= 3;
    i += c.Length;
  }
  if (!valid || !long_sequence) return Charset::kGb2312;
  bool sensible = true;
  for (size_t i = 0; i < n && sensible; ++i) {
    if (p[i] < 0x80) continue;
    const uint8_t row = p[i];
    sensible = i + 1 < n && ((row >= 0xA1 && row <= 0xA9) || (row >= 0xB0 && row <= 0xF7)) && High(p[i + 1]) &&
               p[i + 1] != 0xFF;
    ++i;
  }
  return sensible ? Charset::kGb2312 : Charset::kUtf8;
}

FileDecoding DecodeFileText(Charset from, std::string_view file, std::span<uint8_t> text, ForeignChars& foreign) {
  FileDecoding r;
  TextWriter w(text, foreign, r);
  if (from == Charset::kGb18030) {
    r.Bom = StripBom(file, kGb18030Bom);
    DecodeGb18030(file, w);
  } else {
    r.Bom = StripBom(file, kUtf8Bom);
    DecodeUtf8(file, w);
  }
  r.Length = w.Length();
  return r;
}

std::string EncodeFileText(Charset to, std::string_view text, bool bom, bool crlf, const ForeignChars* foreign) {
  std::string out;
  if (bom) out += to == Charset::kGb18030 ? kGb18030Bom : kUtf8Bom;
  {
    FileWriter w(to, crlf, text.size(), out);
    ForEachChar(
        text,
        [&](uint8_t b, size_t) {
          if (b < 0x80)
            w.Byte(b);
          else
            w.Char(TextByteChar(b));
        },
        [&](uint8_t b1, uint8_t b2, size_t) {
          const char32_t kept = foreign && IsForeignCode(b1, b2) ? foreign->CharAt(b1, b2) : 0;
          if (kept)
            w.Char(kept);
          else
            w.Pair(b1, b2);
        });
  }
  return out;
}

std::string KeptCharacterUtf8(const ForeignChars& foreign, uint8_t b1, uint8_t b2) {
  const char32_t c = foreign.CharAt(b1, b2);
  if (c == 0 || (c >= kRawByte && c < kFourByteCode)) return {};
  const char code[2] = {static_cast<char>(b1), static_cast<char>(b2)};
  return EncodeFileText(Charset::kUtf8, std::string_view(code, 2), false, false, &foreign);
}

ForeignCount CountForeign(std::string_view text, const ForeignChars& foreign) {
  ForeignCount r;
  size_t line = 1;
  ForEachChar(
      text, [&](uint8_t b, size_t) { line += b == kLf; },
      [&](uint8_t b1, uint8_t b2, size_t) {
        if (!foreign.CharAt(b1, b2)) return;
        if (r.Count++ == 0) r.FirstLine = line;
      });
  return r;
}

std::string MarkForeign(std::string_view text, const ForeignChars& foreign) {
  std::string out(text);
  ForEachChar(
      text, [](uint8_t, size_t) {},
      [&](uint8_t b1, uint8_t b2, size_t i) {
        if (foreign.CharAt(b1, b2)) out.replace(i, 2, kForeignMarker);
      });
  return out;
}

ExternalText ExternalTextToGb(std::string_view utf8, bool line_ends) {
  ExternalText r;
  r.Gb.reserve(utf8.size());
  const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
  const uint8_t* end = p + utf8.size();
  while (p < end) {
    const uint8_t b = *p;
    if (b == kCr || b == kLf) {
      if (line_ends) r.Gb += '\n';
      p += b == kCr && p + 1 < end && p[1] == kLf ? 2 : 1;
      continue;
    }
    if (b < 0x80) {
      if ((b >= 0x20 && b != 0x7F) || b == '\t') r.Gb += static_cast<char>(b);
      ++p;
      continue;
    }
    const Utf8Char c = ReadUtf8(p, static_cast<size_t>(end - p));
    p += c.Length;
    uint16_t code = c.Char < 0x10000 ? kGb2312CodeOf[c.Char] : 0;
    if (!code) code = Gb2312OnlyCode(c.Char);
    if (code) {
      r.Gb += static_cast<char>(code >> 8);
      r.Gb += static_cast<char>(code & 0xFF);
    } else if (const uint8_t pc = c.Char < kRawByte ? PcByteFor(c.Char) : 0) {
      r.Gb += static_cast<char>(pc);
    } else {
      ++r.Dropped;
    }
  }
  return r;
}

}  // namespace kv
