// Files in UTF-8 and GB18030 edited through the built editor: every way a
// text is saved writes the file's bytes back unchanged, characters GB2312
// cannot hold included; the limit of the text; the encoding shown and
// switched; text pasted into the text and into a prompt.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "headless_run.h"
#include "output/hz_codec.h"

namespace kvtest {
namespace {

std::string Convert(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  std::string out(in.size() * 4 + 16, '\0');
  char* ip = const_cast<char*>(in.data());
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  const bool ok = cd != reinterpret_cast<iconv_t>(-1) && iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1);
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  if (!ok) ADD_FAILURE() << "iconv refused " << testing::PrintToString(in);
  out.resize(out.size() - ol);
  return out;
}

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

const std::string kZhong = "\xE4\xB8\xAD";       // 中 in UTF-8
const std::string kSmile = "\xF0\x9F\x98\x80";   // U+1F600, no GB2312 code
const std::string kU20000 = "\xF0\xA0\x80\x80";  // 𠀀
const std::string kDiu = "\xE4\xB8\x9F";         // 丟, GBK only

struct FileCase {
  const char* what;
  std::string file;
  std::vector<std::string> options;
};

const FileCase kFiles[] = {
    {"UTF-8 with BOM and CR LF", "\xEF\xBB\xBF" + kZhong + " text " + kSmile + "\r\nline two " + kDiu + "\r\n", {}},
    {"UTF-8, LF, a stray byte", "first\n" + kU20000 + " \xFF " + kZhong + "\n", {"-u8"}},
    {"GB18030 (-gbk)", "\xD6\xD0\x81\x40 \x95\x32\x82\x36\r\nGBK\r\n", {"-gbk"}},
};

// The session as RunAsciiSession runs it, with the screen as the file was
// loaded (before the first key takes the message away) dumped as "loaded".
HeadlessResult RunLoaded(const TempDir& dir, const std::string& script, const std::vector<std::string>& args) {
  HeadlessOptions opt;
  opt.env = {{"KVZK", KV_DATA_DIR}};
  opt.args = args;
  return RunHeadless(dir.path(), "screen=loaded @F6 " + script, opt);
}

// Each save path, after an edit that is undone (so that the text counts as
// changed): the file holds its old bytes, the backup too.
TEST(CharsetSession, EverySavePathWritesKeptCharactersBackUnchanged) {
  const struct {
    const char* path;
    std::string script;
  } paths[] = {
      {"SaveFile (F2)", "\"x\" BS F2 ^F3"},
      {"File (F4)", "\"x\" BS F4"},
      {"SaveAll", "\"x\" BS ^F4"},
      {"QuitAll answered Y", "\"x\" BS ^F3 \"y\""},
  };
  for (const FileCase& f : kFiles) {
    for (const auto& p : paths) {
      SCOPED_TRACE(std::string(f.what) + ", " + p.path);
      TempDir dir;
      WriteWholeFile(dir / "doc.txt", f.file);
      std::vector<std::string> args = f.options;
      args.push_back("doc.txt");
      const HeadlessResult r = RunAsciiSession(dir.path(), p.script, args);
      EXPECT_EQ(r.status, 0) << r.errors << r.Screen();
      EXPECT_EQ(ReadWholeFile(dir / "doc.txt"), f.file);
      EXPECT_EQ(ReadWholeFile(dir / "doc.BAK"), f.file);
    }
  }
}

// The autosave writes the text in the character set it was read in and
// leaves it changed: quitting still asks.
TEST(CharsetSession, TheAutosaveHoldsTheFileAsItWasAndTheTextStaysChanged) {
  for (const FileCase& f : kFiles) {
    SCOPED_TRACE(f.what);
    TempDir dir;
    WriteWholeFile(dir / "doc.txt", f.file);
    std::vector<std::string> args = f.options;
    args.push_back("doc.txt");
    const HeadlessResult r = RunAsciiSession(dir.path(), "\"x\" BS wait=11000 ^F3 screen=ask \"n\"", args);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(ReadWholeFile(dir / "autosave.kvx"), std::string()) << "a normal end removes it";
    EXPECT_NE(r.Row(10, "ask").find("保留改动"), std::string::npos) << r.Screen("ask");
  }
  // The autosave itself, before the editor ends.
  TempDir dir;
  WriteWholeFile(dir / "doc.txt", kFiles[0].file);
  const HeadlessResult r = RunAsciiSession(dir.path(), "\"x\" BS wait=11000", {"doc.txt"});
  EXPECT_EQ(r.status, 3) << r.errors;
  EXPECT_EQ(ReadWholeFile(dir / "autosave.kvx"), kFiles[0].file);
}

// What the BottomLine says after the load, and what FileStatus shows.
TEST(CharsetSession, TheBottomLineCountsTheCharactersGb2312LacksAndFileStatusShowsTheEncoding) {
  TempDir dir;
  WriteWholeFile(dir / "doc.txt", kFiles[0].file);
  WriteWholeFile(dir / "gb.txt", "\xD6\xD0\xCE\xC4\n");
  const HeadlessResult r = RunLoaded(dir, "^F1 screen=status F10 ^F1 screen=gb", {"doc.txt", "gb.txt"});
  EXPECT_EQ(r.Row(10, "loaded"), "有 2 个字符 GB2312 没有（第 1 行起），显示为□，存盘时照原样写回");
  EXPECT_EQ(r.Row(0, "loaded"), "中 text □");
  EXPECT_EQ(r.Row(10, "status").rfind("文件：doc.txt UTF-8 BOM 总共：", 0), 0u) << r.Row(10, "status");
  EXPECT_EQ(r.Row(10, "gb").rfind("文件：gb.txt GB2312 总共：", 0), 0u) << r.Row(10, "gb");
}

// 65,530 bytes of text (32,765 hanzi, 98,295 bytes of UTF-8) load whole, with
// the warning a full text gets, and save back unchanged; one byte
// more is cut, and the file is not written under its name.
TEST(CharsetSession, TheLargestFileThatFitsAndOneByteMore) {
  const std::string largest = Repeat(kZhong, 32765);
  ASSERT_EQ(largest.size(), 98295u);
  {
    TempDir dir;
    WriteWholeFile(dir / "big.txt", largest);
    const HeadlessResult r = RunLoaded(dir, "^F1 screen=status F2 ^F3", {"big.txt"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.Screen("status").find("65530 字节"), std::string::npos) << r.Row(10, "status");
    EXPECT_EQ(ReadWholeFile(dir / "big.txt"), largest);
  }
  {
    TempDir dir;
    WriteWholeFile(dir / "big.txt", largest + "a");
    const HeadlessResult r = RunAsciiSession(dir.path(), "F2 screen=refused ^F7 \"copy.txt\" ENTER ^F3", {"big.txt"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.Row(10, "refused").find("文件没有全部装入，不能存回原名"), std::string::npos) << r.Row(10, "refused");
    EXPECT_EQ(ReadWholeFile(dir / "big.txt"), largest + "a");
    EXPECT_EQ(ReadWholeFile(dir / "copy.txt"), largest) << "a copy holds what was loaded";
  }
}

// Bytes that read as GB2312 and as UTF-8 alike stay GB2312, as before.
TEST(CharsetSession, AGb2312FileThatIsValidUtf8StaysGb2312) {
  TempDir dir;
  const std::string both = "\xE4\xB8\xB0\xE4\xB8\xB0";  // 洳佶锇 in GB2312, 丰丰 in UTF-8
  WriteWholeFile(dir / "doc.txt", both);
  const HeadlessResult r = RunAsciiSession(dir.path(), "END \"x\" BS ^F1 screen=status F2 ^F3", {"doc.txt"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.Row(0, "status"), Convert("UTF-8", "GB2312", both));
  EXPECT_NE(r.Row(10, "status").find("GB2312"), std::string::npos) << r.Row(10, "status");
  EXPECT_EQ(ReadWholeFile(dir / "doc.txt"), both);
}

// ToggleUtf8, from the File menu: the next save writes UTF-8, then GB2312
// again; the file list shows each file's encoding.
TEST(CharsetSession, ToggleUtf8SwitchesTheEncodingOfTheNextSave) {
  TempDir dir;
  const std::string gb = "\xD6\xD0\xCE\xC4 \xA1\xA4\xA1\xAA\n";  // 中文 ·—
  WriteWholeFile(dir / "doc.txt", gb);
  WriteWholeFile(dir / "u.txt", kZhong + "\n");
  const std::string toggle = "ESC HOME DOWN DOWN DOWN DOWN DOWN ENTER ";
  HeadlessResult r =
      RunAsciiSession(dir.path(), toggle + "screen=toggled #F10 screen=list ESC F2 ^F3", {"doc.txt", "u.txt"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.Row(10, "toggled"), "下次存盘用 UTF-8：doc.txt");
  EXPECT_NE(r.Screen("list").find("doc.txt  UTF-8"), std::string::npos) << r.Screen("list");
  EXPECT_NE(r.Screen("list").find("u.txt    UTF-8"), std::string::npos) << r.Screen("list");
  const std::string utf8 = Convert("UTF-8", "GB18030", gb);
  EXPECT_EQ(ReadWholeFile(dir / "doc.txt"), utf8);

  r = RunAsciiSession(dir.path(), toggle + "screen=toggled F2 ^F3", {"doc.txt"});
  EXPECT_EQ(r.Row(10, "toggled"), "下次存盘用 GB2312：doc.txt");
  EXPECT_EQ(ReadWholeFile(dir / "doc.txt"), gb);

  // A text holding characters GB2312 lacks is not switched.
  WriteWholeFile(dir / "e.txt", "a\n" + kSmile + "\n");
  r = RunAsciiSession(dir.path(), toggle + "screen=refused F2 ^F3", {"e.txt"});
  EXPECT_EQ(r.Row(10, "refused"), "有 1 个字符 GB2312 没有（第 2 行起），不能用 GB2312 存回原名");
  EXPECT_EQ(ReadWholeFile(dir / "e.txt"), "a\n" + kSmile + "\n");
}

// A GB18030 file switched to UTF-8 switches back to GB18030, characters
// GB2312 lacks and all; once saved in UTF-8 it is a UTF-8 file.
TEST(CharsetSession, ToggleUtf8ReturnsToTheEncodingTheFileWasReadIn) {
  TempDir dir;
  const std::string gb18030 = "\xD6\xD0\x81\x40\r\n";  // 中丂, the second GBK only
  WriteWholeFile(dir / "g.txt", gb18030);
  const std::string toggle = "ESC HOME DOWN DOWN DOWN DOWN DOWN ENTER ";
  HeadlessResult r = RunAsciiSession(dir.path(), toggle + "screen=utf8 " + toggle + "screen=back F2 ^F3", {"-gbk", "g.txt"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.Row(10, "utf8"), "下次存盘用 UTF-8：g.txt");
  EXPECT_EQ(r.Row(10, "back"), "下次存盘用 GB18030：g.txt");
  EXPECT_EQ(ReadWholeFile(dir / "g.txt"), gb18030);

  r = RunAsciiSession(dir.path(), toggle + "F2 " + toggle + "screen=refused ^F3", {"-gbk", "g.txt"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(ReadWholeFile(dir / "g.txt"), Convert("UTF-8", "GB18030", gb18030));
  EXPECT_EQ(r.Row(10, "refused"), "有 1 个字符 GB2312 没有（第 1 行起），不能用 GB2312 存回原名");
}

// More distinct characters than the empty rows hold: the rest become 〓, the
// file cannot be saved under its name, and a copy says what it holds.
TEST(CharsetSession, CharactersNoCodeIsLeftForAreMarkedAndTheFileIsNotSavedBack) {
  std::string many;
  for (char32_t c = 0x1F400; c < 0x1F400 + 471; ++c) {
    many += static_cast<char>(0xF0);
    many += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    many += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    many += static_cast<char>(0x80 | (c & 0x3F));
  }
  TempDir dir;
  const std::string file = "x\n" + many + "\n";
  WriteWholeFile(dir / "doc.txt", file);
  const HeadlessResult r =
      RunLoaded(dir, "F2 screen=refused ^F7 \"copy.txt\" ENTER screen=copied ^F3 \"n\"", {"doc.txt"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.Row(10, "loaded"), "有 471 个字符 GB2312 没有（第 2 行起），1 个换成了〓 - 不能存回原名");
  EXPECT_NE(r.Row(10, "refused").find("不能存回原名"), std::string::npos) << r.Row(10, "refused");
  EXPECT_EQ(r.Row(10, "copied"), "警告：1 个 GB2312 没有的字符写成了〓");
  EXPECT_EQ(ReadWholeFile(dir / "doc.txt"), file);
  EXPECT_EQ(ReadWholeFile(dir / "copy.txt"), "x\n" + many.substr(0, 470 * 4) + "\xE3\x80\x93\n");
}

// HZ carries GB2312 only: a kept character is written as 〓, with a warning.
TEST(CharsetSession, AnHzCopyOfAUtf8TextMarksWhatGb2312Lacks) {
  TempDir dir;
  WriteWholeFile(dir / "doc.txt", kZhong + kSmile + "\n");
  const HeadlessResult r = RunAsciiSession(dir.path(), "#F2 \"hz.txt\" ENTER screen=saved ^F3", {"doc.txt"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.Row(10, "saved"), "警告：1 个 GB2312 没有的字符写成了〓");
  std::string hz;
  for (char c : kv::EncodeHz("\xD6\xD0\xA1\xFE\n")) hz += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(ReadWholeFile(dir / "hz.txt"), hz);
  EXPECT_EQ(ReadWholeFile(dir / "doc.txt"), kZhong + kSmile + "\n");
}

// -u8: a new file is written in UTF-8.
TEST(CharsetSession, TheU8OptionWritesNewFilesInUtf8) {
  TempDir dir;
  const HeadlessResult r = RunAsciiSession(dir.path(), "@F4 \"d6d0\" @F6 \" ok\" F2 ^F3", {"-u8", "new.txt"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(ReadWholeFile(dir / "new.txt"), kZhong + " ok");
}

// Text from outside goes in as one edit: whole, with its line ends, or not at
// all when it does not fit; what GB2312 cannot hold is left out and counted;
// into a prompt without its line ends.
TEST(CharsetSession, PastedTextGoesInWholeOrNotAtAll) {
  // 10,000 characters, hanzi, ASCII and line ends.
  std::string paste, gb;
  for (int i = 0; i < 2000; ++i) {
    paste += kZhong + "ab" + (i % 10 == 9 ? "\r\n" : " ") + "\xE6\x96\x87";
    gb += std::string("\xD6\xD0") + "ab" + (i % 10 == 9 ? "\n" : " ") + "\xCE\xC4";
  }
  {
    TempDir dir;
    WriteWholeFile(dir / "doc.txt", "end\n");
    const HeadlessResult r = RunAsciiSession(
        dir.path(), "paste=\"" + paste + "\" paste=\"" + kSmile + "x" + kDiu + "\" screen=pasted F2 ^F3", {"doc.txt"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.Row(10, "pasted"), "有 2 个字符 GB2312 没有，没有插入");
    EXPECT_EQ(ReadWholeFile(dir / "doc.txt"), gb + "xend\n");
  }
  {
    // A text with room for less than the paste keeps its bytes.
    TempDir dir;
    const std::string full(65530 - 1000, 'a');
    WriteWholeFile(dir / "doc.txt", full);
    const HeadlessResult r = RunAsciiSession(dir.path(), "paste=\"" + paste + "\" screen=refused F2 ^F3", {"doc.txt"});
    EXPECT_EQ(r.Row(10, "refused"), "内存不足 - 不能再插入");
    EXPECT_EQ(ReadWholeFile(dir / "doc.txt"), full);
  }
  {
    // Text that comes while the menu reads keys waits for the key loop.
    TempDir dir;
    WriteWholeFile(dir / "doc.txt", "one\n");
    HeadlessOptions opt;
    opt.env = {{"KVZK", KV_DATA_DIR}};
    opt.args = {"doc.txt"};
    opt.timeout_seconds = 30;
    const HeadlessResult r = RunHeadless(dir.path(), "@F6 ESC paste=\"" + kZhong + "\" ESC F2 ^F3", opt);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(ReadWholeFile(dir / "doc.txt"), "\xD6\xD0one\n");
  }
  {
    // The EditFile prompt takes a pasted name without its line end.
    TempDir dir;
    WriteWholeFile(dir / "doc.txt", "one\n");
    WriteWholeFile(dir / "two.txt", "two\n");
    const HeadlessResult r = RunAsciiSession(dir.path(), "F8 paste=\"two.txt\n\" ENTER screen=opened", {"doc.txt"});
    EXPECT_EQ(r.Row(0, "opened"), "two");
  }
}

}  // namespace
}  // namespace kvtest
