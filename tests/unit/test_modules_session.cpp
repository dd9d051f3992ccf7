// The modules beside the editor (the window, PDF pages) missing or damaged:
// the editor says which file it could not use and why, and goes on where it
// can, losing nothing; it never dies of the damage.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "headless_run.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;

// What is put in the module's place: nothing, bytes of its own, or the
// real module cut short where the loader maps it from.
struct Damage {
  const char* name;
  const char* bytes = nullptr;  // nullptr: none of its own
  size_t kept = 0;              // bytes of the real module, when above 0
  bool directory = false;
};

const Damage kDamages[] = {
    {"missing"},
    {"empty", ""},
    {"a script", "#!/bin/sh\necho not a module\n"},
    {"the ELF header alone", nullptr, 64},
    {"cut in the program headers", nullptr, 300},
    {"cut in the first segments", nullptr, 2000},
    {"cut in the code", nullptr, 4000},
    {"cut in the data", nullptr, 12000},
    {"a directory", nullptr, 0, true},
};

// Puts the damage in place of the program directory's module: the program
// directory holds a link to the build's, which only loses its name here.
void PutDamage(const ProgramDir& program, const std::string& module, const Damage& d) {
  const std::string path = program.path() + "/" + module;
  fs::remove(path);
  if (d.directory) {
    fs::create_directory(path);
  } else if (d.bytes) {
    WriteWholeFile(path, d.bytes);
  } else if (d.kept > 0) {
    std::string bytes = ReadWholeFile((fs::path(KV_EDITOR).parent_path() / module).string());
    ASSERT_LT(d.kept, bytes.size());
    bytes.resize(d.kept);
    WriteWholeFile(path, bytes);
  }
}

TEST(Modules, DamagedWindowModuleIsNamedAndNeverCrashes) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    ProgramDir program;
    PutDamage(program, "kvcga-sdl.so", d);
    TempDir dir;
    HeadlessOptions opt;
    opt.editor = program.editor();
    opt.timeout_seconds = 20;
    opt.args = {"--ui=sdl", "a.txt"};
    const HeadlessResult r = RunHeadless(dir.path(), "", opt);
    EXPECT_EQ(r.status, 2) << r.errors;
    EXPECT_NE(r.errors.find("no window: " + program.path() + "/kvcga-sdl.so: "), std::string::npos) << r.errors;
  }
}

TEST(Modules, DamagedPdfModuleIsNamedAndTheEditorGoesOn) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    ProgramDir program;
    PutDamage(program, "kvcga-pdf.so", d);
    TempDir dir;
    WriteWholeFile(dir / "doc.txt", "hello\n");
    WriteWholeFile(dir / "out.pdf", "an older file\n");
    HeadlessOptions opt;
    opt.editor = program.editor();
    opt.timeout_seconds = 20;
    opt.args = {"doc.txt"};
    // After the message the editor takes keys again: "x" is typed. The old
    // file of the name, which the user agreed to replace, is left as it was.
    const HeadlessResult r =
        RunHeadless(dir.path(), "@F6 ^P \"F\" \"out.pdf\" ENTER \"O\" screen=failed \"x\" screen=typed", opt);
    EXPECT_EQ(r.status, 3) << r.errors;
    EXPECT_EQ(r.Row(10, "failed").rfind("不能写PDF文件：" + program.path() + "/kvcga-pdf.so: ", 0), 0u)
        << r.Row(10, "failed");
    EXPECT_EQ(r.Row(0, "typed"), "xhello");
    EXPECT_EQ(ReadWholeFile(dir / "out.pdf"), "an older file\n");
  }
}

}  // namespace
}  // namespace kvtest
