// kvfontbuild INPUT-LIST OUTPUT-DIR
//
// Writes the editor's fonts ascii.16, CCLIB.16, CCLIBF.16, ascii.24,
// CCLIB.24, CCLIBF.24, fanti-forms.txt (the character each hanzi glyph of
// the traditional fonts shows, row 0xAF's extra forms among them) and
// fanti-extra.txt (those extra forms with the hanzi each is a form of, for
// the dictionary builder) into OUTPUT-DIR, from the Debian fonts, Unicode
// data and word counts named in INPUT-LIST.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "builders.h"
#include "hex_font.h"
#include "inputs.h"
#include "layouts.h"
#include "pcf_font.h"
#include "unihan.h"

namespace {

using kvfont::FontError;

// Written under a temporary name and renamed, so that a failed run never
// leaves a half-written font behind.
void WriteFile(const std::string& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir + "/" + name;
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      throw FontError("cannot write " + temp);
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    throw FontError("cannot rename " + temp + " to " + path);
  }
}

void WriteFile(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  WriteFile(dir, name, std::string(bytes.begin(), bytes.end()));
}

int Run(const std::string& list_path, const std::string& out_dir) {
  const kvfont::InputList inputs = kvfont::InputList::Read(list_path);
  const std::vector<std::string> missing = inputs.Missing();
  if (!missing.empty()) {
    for (const std::string& m : missing) std::cerr << "kvfontbuild: " << m << "\n";
    return 1;
  }

  kvfont::FontSources src;
  src.gb16 = kvfont::ReadPcfFile(inputs.Path("guob16"));
  src.big5_16 = kvfont::ReadPcfFile(inputs.Path("taipei16"));
  src.unifont = kvfont::ReadHexFile(inputs.Path("unifont"));
  src.latin24 = kvfont::ReadPcfFile(inputs.Path("fixed24"));
  src.simplified24 = std::make_unique<kvfont::OutlineFont>(inputs.Path("gbsn"), kvfont::k24Rows);
  src.traditional24 = std::make_unique<kvfont::OutlineFont>(inputs.Path("bsmi"), kvfont::k24Rows);

  kvfont::UnihanFields unihan;
  kvfont::ParseUnihan(kvfont::ReadBzip2File(inputs.Path("variants")), {"kTraditionalVariant", "kSimplifiedVariant"},
                      inputs.Path("variants"), unihan);
  kvfont::ParseUnihan(kvfont::ReadBzip2File(inputs.Path("dictlike")), {"kFrequency"}, inputs.Path("dictlike"),
                      unihan);
  std::unordered_map<uint32_t, std::vector<uint32_t>> traditional;
  for (const auto& [cp, value] : unihan["kTraditionalVariant"]) traditional[cp] = kvfont::ParseCodePoints(value);
  std::unordered_map<uint32_t, std::vector<uint32_t>> simplified;
  for (const auto& [cp, value] : unihan["kSimplifiedVariant"]) simplified[cp] = kvfont::ParseCodePoints(value);
  std::unordered_map<uint32_t, int> frequency;
  for (const auto& [cp, value] : unihan["kFrequency"]) frequency[cp] = std::atoi(value.c_str());

  kvfont::TwoByteCodec gb2312("GB2312");
  kvfont::TwoByteCodec big5("BIG5");
  kvfont::FontBuilder builder(src, gb2312, big5);
  // Traditional running text: every character of rime-essay's words, as often as the words are used.
  std::ifstream essay(inputs.Path("essay"), std::ios::binary);
  std::ostringstream essay_text;
  essay_text << essay.rdbuf();
  if (!essay) throw FontError("cannot read " + inputs.Path("essay"));
  builder.ChooseFanTi(traditional, simplified, kvfont::CharacterUsage(essay_text.str()), frequency);

  WriteFile(out_dir, "ascii.16", builder.Ascii16());
  WriteFile(out_dir, "CCLIB.16", builder.Hanzi16(false));
  WriteFile(out_dir, "CCLIBF.16", builder.Hanzi16(true));
  WriteFile(out_dir, "ascii.24", builder.Ascii24());
  WriteFile(out_dir, "CCLIB.24", builder.Hanzi24(false));
  WriteFile(out_dir, "CCLIBF.24", builder.Hanzi24(true));
  WriteFile(out_dir, "fanti-extra.txt", kvfont::ExtraFormsText(builder.fanti()));
  WriteFile(out_dir, "fanti-forms.txt", kvfont::TraditionalFormsText(builder.fanti()));

  for (const std::string& w : builder.fanti().warnings) std::cerr << "kvfontbuild: warning: " << w << "\n";
  for (const std::string& n : builder.notes()) std::cout << "kvfontbuild: " << n << "\n";
  for (const std::string& n : builder.fanti().notes) std::cout << "kvfontbuild: " << n << "\n";
  std::cout << "kvfontbuild: " << builder.fanti().extras.size() << " extra traditional forms in row 0xAF\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kvfontbuild INPUT-LIST OUTPUT-DIR\n";
    return 2;
  }
  try {
    return Run(argv[1], argv[2]);
  } catch (const FontError& e) {
    std::cerr << "kvfontbuild: " << e.what() << "\n";
    return 1;
  }
}
