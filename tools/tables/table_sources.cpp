/*
 * Turns the text of table sources into flat lists of SourceEntry, one for each pairing of a text
 * with a code, kept in source order with duplicates left in. The three entry parsers share one
 * pattern: split a line at tabs, pass over lines that lack a needed column, and store the rest.
 * The two dictionary formats also read an optional weight through SetWeight. Malformed lines are
 * dropped without a report, so a caller sees bad input only as fewer entries. Simplify applies the
 * character map that ParseSimplified builds.
 */
#include "table_sources.h"

#include <charconv>

#include "gbcode.h"
#include "sources.h"
#include "text_lines.h"

namespace kv::tables {
namespace {

using dicts::DecodeUtf8;
using dicts::ForEachLine;
using dicts::ParseDouble;
using dicts::Split;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A weight column: a count, or a percentage.
void SetWeight(SourceEntry& e, std::string_view w) {
  w = Trim(w);
  double v = 0;
  // "25%" becomes 0.25 as kShare and "120" becomes 120 as kCount; a column that does not parse
  // leaves the entry at weight 0 and kNone.
  if (!w.empty() && w.back() == '%' && ParseDouble(w.substr(0, w.size() - 1), v)) {
    e.weight = v / 100.0;
    e.kind = SourceEntry::kShare;
  } else if (ParseDouble(w, v)) {
    e.weight = v;
    e.kind = SourceEntry::kCount;
  }
}

}  // namespace

std::vector<SourceEntry> ParseRime(std::string_view text) {
  // The header between "---" and "..." may name the columns.
  std::vector<std::string> columns = {"text", "code", "weight"};
  std::vector<std::string> named;
  enum { kBefore, kHeader, kColumns, kBody } part = kBefore;
  std::vector<std::string_view> lines;
  ForEachLine(text, [&](std::string_view line) {
    // Once the body has begun, marker lines no longer count, so a later "---" is kept as data.
    if (part == kBody) {
      lines.push_back(line);
      return;
    }
    const std::string_view t = Trim(line);
    // Markers are compared untrimmed, so an indented "---" is not one. In the column list, the
    // first line that is not a "- name" item ends the list.
    if (line == "---") part = kHeader;
    else if (line == "...") part = kBody;
    else if (part == kColumns && t.size() > 2 && t[0] == '-' && t[1] == ' ') named.emplace_back(Trim(t.substr(2)));
    else if (part != kBefore) part = t == "columns:" ? kColumns : kHeader;
  });
  // Named columns replace the defaults as a whole; a header that names no text or no code column
  // gives an empty result.
  if (!named.empty()) columns = named;
  int text_at = -1, code_at = -1, weight_at = -1;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i] == "text") text_at = static_cast<int>(i);
    else if (columns[i] == "code") code_at = static_cast<int>(i);
    else if (columns[i] == "weight") weight_at = static_cast<int>(i);
  }
  std::vector<SourceEntry> out;
  if (text_at < 0 || code_at < 0) return out;
  for (std::string_view line : lines) {
    if (line.empty() || line[0] == '#') continue;
    const auto cols = Split(line, '\t');
    // Only text and code are required: with the default columns a row of two fields passes and
    // stays without a weight.
    if (static_cast<int>(cols.size()) <= std::max(text_at, code_at)) continue;
    SourceEntry e;
    e.text = DecodeUtf8(cols[static_cast<size_t>(text_at)]);
    e.code = std::string(Trim(cols[static_cast<size_t>(code_at)]));
    if (weight_at >= 0 && weight_at < static_cast<int>(cols.size())) SetWeight(e, cols[static_cast<size_t>(weight_at)]);
    if (!e.text.empty() && !e.code.empty()) out.push_back(std::move(e));
  }
  return out;
}

std::vector<SourceEntry> ParsePlain(std::string_view text) {
  std::vector<SourceEntry> out;
  ForEachLine(text, [&](std::string_view line) {
    if (line.empty() || line[0] == '#') return;
    const auto cols = Split(line, '\t');
    if (cols.size() < 2) return;
    SourceEntry e;
    e.code = std::string(Trim(cols[0]));
    e.text = DecodeUtf8(Trim(cols[1]));
    if (cols.size() >= 3) SetWeight(e, cols[2]);
    if (!e.text.empty() && !e.code.empty()) out.push_back(std::move(e));
  });
  return out;
}

std::vector<SourceEntry> ParseUnihanField(std::string_view text, std::string_view field) {
  std::vector<SourceEntry> out;
  ForEachLine(text, [&](std::string_view line) {
    const auto cols = Split(line, '\t');
    // The size tests come first because they guard the indexing after them and ensure something
    // follows "U+".
    if (cols.size() < 3 || cols[1] != field || cols[0].size() < 3 || cols[0].substr(0, 2) != "U+") return;
    unsigned long cp = 0;
    const auto hex = cols[0].substr(2);
    if (std::from_chars(hex.data(), hex.data() + hex.size(), cp, 16).ec != std::errc()) return;
    for (std::string_view v : Split(cols[2], ' ')) {
      if (v.empty()) continue;
      SourceEntry e;
      e.text = std::u32string(1, static_cast<char32_t>(cp));
      e.code = std::string(v);
      out.push_back(std::move(e));
    }
  });
  return out;
}

std::unordered_map<char32_t, char32_t> ParseSimplified(std::string_view text) {
  dicts::UnihanData variants;
  dicts::ParseUnihanVariants(text, variants);
  std::unordered_map<char32_t, char32_t> out;
  // Where a character has several simplified forms, the first one wins.
  for (const auto& [traditional, forms] : variants.simplified)
    if (!forms.empty()) out[traditional] = forms.front();
  return out;
}

// Replaces one character by one, so length and positions hold; a replacement is not looked up
// again.
std::u32string Simplify(const std::u32string& text, const std::unordered_map<char32_t, char32_t>& simplified) {
  std::u32string out = text;
  for (char32_t& c : out)
    if (auto it = simplified.find(c); it != simplified.end()) c = it->second;
  return out;
}

}  // namespace kv::tables
