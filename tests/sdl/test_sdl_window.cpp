// The window under a virtual X server: keys typed through the server reach
// the editor as the right KeyCodes (the saved file shows them), the window
// shows exactly the frame the editor drew, at any scale and letterboxed, the
// mouse lands on the cell under it, and closing the window keeps changes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "core/editor.h"
#include "core/startup.h"
#include "headless_run.h"
#include "platform/sdl/sdl_machine.h"
#include "wait_until.h"

#ifdef KV_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

using kvtest::ReadWholeFile;
using kvtest::TempDir;
using kvtest::WaitUntil;
using kvtest::WriteWholeFile;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream ss(path ? path : "");
  std::string dir;
  while (std::getline(ss, dir, ':'))
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// A child process started with a few variables changed.
pid_t Spawn(const std::vector<std::string>& argv_s, const std::vector<std::pair<std::string, std::string>>& env,
            const std::string& dir, const std::string& log) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test that dies leaves nothing running
  if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
  for (const char* name : {"WAYLAND_DISPLAY", "KVZK", "KVDIC"}) unsetenv(name);
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  int in = open("/dev/null", O_RDONLY);
  int out = log.empty() ? open("/dev/null", O_WRONLY) : open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  std::vector<char*> argv;
  for (const auto& a : argv_s) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// Exit status, or -1 when it did not end in time.
int WaitExit(pid_t pid, int ms) {
  int status = 0;
  if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, ms)) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

#ifdef KV_HAVE_X11

// A failed request (the window gone, say) fails the test, not the process.
int g_x_errors = 0;
int CountXError(Display*, XErrorEvent*) {
  ++g_x_errors;
  return 0;
}

class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(fds[0]);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
    if (!name_.empty()) display_ = XOpenDisplay(name_.c_str());
    XSetErrorHandler(CountXError);
  }
  ~VirtualDisplay() {
    if (display_) XCloseDisplay(display_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return name_; }
  Display* x() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

struct Frame {
  std::vector<bool> lit;  // 640x200
  bool valid = false;
  bool operator==(const Frame& o) const { return valid && o.valid && lit == o.lit; }
};

Frame ReadPbm(const std::string& path) {
  const std::string bytes = ReadWholeFile(path);
  const std::string head = "P4\n640 200\n";
  Frame f;
  if (bytes.size() != head.size() + 80 * 200 || bytes.compare(0, head.size(), head) != 0) return f;
  f.lit.resize(640 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x)
      f.lit[y * 640 + x] = static_cast<uint8_t>(bytes[head.size() + y * 80 + x / 8]) & (0x80 >> (x % 8));
  f.valid = true;
  return f;
}

// Row r of the frame the window last showed (KV_SDL_DUMP).
std::string FrameRow(const TempDir& dir, int r) {
  std::stringstream ss(ReadWholeFile(dir / "frame.txt"));
  std::string line;
  for (int i = 0; i <= r && std::getline(ss, line); ++i) {
  }
  return line;
}

std::string RunOn(const VirtualDisplay& display, const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(("DISPLAY=" + display.name() + " " + cmd).c_str(), "r")) {
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

Window FindEditorWindow(const VirtualDisplay& display) {
  return std::strtoul(RunOn(display, "xdotool search --name '^KVCGA$'").c_str(), nullptr, 10);
}

// Pixels of the window (x, y) whose frame pixel is lit, scaled by k
// horizontally and 2k vertically, placed at (left, top): the number of
// window pixels that differ, or -1 when no picture was taken.
long Mismatches(const VirtualDisplay& display, Window window, const Frame& f, int k, int left, int top) {
  if (!f.valid) return -1;
  XImage* image = XGetImage(display.x(), window, left, top, 640 * k, 400 * k, AllPlanes, ZPixmap);
  if (!image) return -1;
  long bad = 0;
  for (int y = 0; y < 400 * k; ++y) {
    for (int x = 0; x < 640 * k; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      const bool lit = ((p >> 8) & 0xFF) > 0x80;
      if (lit != f.lit[(y / (2 * k)) * 640 + x / k]) ++bad;
    }
  }
  XDestroyImage(image);
  return bad;
}

class EditorWindow {
 public:
  EditorWindow(const VirtualDisplay& display, const TempDir& dir, const std::string& file)
      : display_(display), dir_(dir) {
    pid_ = Spawn({program_.editor(), "--ui=sdl", "--scale=1", file},
                 {{"DISPLAY", display.name()}, {"KV_SDL_DUMP", dir.path()}, {"NOLOGO", "1"},
                  {"SDL_AUDIODRIVER", "dummy"}, {"KVZK", KV_DATA_DIR}},
                 dir.path(), dir / "editor.log");
  }
  ~EditorWindow() { Stop(pid_); }

  // Waits until the editor shows its text with first_row on top, then finds
  // and focuses its window.
  bool WaitReady(const std::string& first_row) {
    if (!WaitUntil([&] { return Row(0) == first_row; }, 20000)) return false;
    window_ = FindEditorWindow(display_);
    return window_ != 0 && std::system(Command("xdotool windowfocus --sync " + std::to_string(window_)).c_str()) == 0;
  }

  // Until the status line (row 10) starts with text.
  bool WaitStatus(const std::string& text) const {
    if (WaitUntil([&] { return Row(10).rfind(text, 0) == 0; }, 10000)) return true;
    ADD_FAILURE() << "status line: " << Row(10);
    return false;
  }

  std::string Row(int r) const { return FrameRow(dir_, r); }

  // One xdotool command line, with its own small pause after each key.
  void Xdo(const std::string& args) {
    ASSERT_EQ(std::system(Command("xdotool " + args).c_str()), 0) << args;
  }

  // Compares the window with the frame it last presented; the cursor blinks,
  // so a comparison counts only when the frame stayed the same around it.
  long CompareWithFrame(int k, int left, int top) const {
    long bad = -1;
    for (int attempt = 0; attempt < 40; ++attempt) {
      const Frame before = ReadPbm(dir_ / "frame.pbm");
      XSync(display_.x(), False);
      const long now = Mismatches(display_, window_, before, k, left, top);
      if (before == ReadPbm(dir_ / "frame.pbm")) {
        bad = now;
        if (bad == 0) return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return bad;
  }

  // A left click at (x, y) of the window.
  void Click(int x, int y) {
    Xdo("mousemove --window " + std::to_string(window_) + " " + std::to_string(x) + " " + std::to_string(y) +
        " click 1");
  }

  // What the desktop's clipboard holds, as xclip reads it; and another
  // program's copy of text (xclip serves it from the background).
  std::string Clipboard() const { return Run("xclip -o -selection clipboard 2>/dev/null"); }
  bool CopyElsewhere(const std::string& text) const {
    WriteWholeFile(dir_ / "elsewhere.txt", text);
    return std::system(Command("xclip -i -selection clipboard " + dir_ / "elsewhere.txt" + " >/dev/null 2>&1").c_str()) == 0;
  }

  int WaitExit(int ms) {
    const int status = ::WaitExit(pid_, ms);
    if (status >= 0) pid_ = -1;
    return status;
  }

  void Resize(int w, int h) {
    XMoveResizeWindow(display_.x(), window_, 0, 0, w, h);
    XSync(display_.x(), False);
  }

  // What the window manager sends when its close button is pressed.
  void Close() {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window_;
    ev.xclient.message_type = XInternAtom(display_.x(), "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(display_.x(), "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_.x(), window_, False, NoEventMask, &ev);
    XFlush(display_.x());
  }

 private:
  std::string Command(const std::string& cmd) const { return "DISPLAY=" + display_.name() + " " + cmd; }
  std::string Run(const std::string& cmd) const { return RunOn(display_, cmd); }

  const VirtualDisplay& display_;
  const TempDir& dir_;
  kvtest::ProgramDir program_;
  pid_t pid_ = -1;
  Window window_ = 0;
};

// The editor on the window, run by this test program in a child process, with
// a thread that puts SDL events into the window's queue as the test writes
// them down a pipe: text events are what a desktop input method delivers.
class InjectedWindow {
 public:
  InjectedWindow(const VirtualDisplay& display, const TempDir& dir, const std::string& file) : dir_(dir) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      close(fds[1]);
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      for (const char* name : {"WAYLAND_DISPLAY", "KVDIC"}) unsetenv(name);
      setenv("DISPLAY", display.name().c_str(), 1);
      setenv("KV_SDL_DUMP", dir.path().c_str(), 1);
      setenv("NOLOGO", "1", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("KVZK", KV_DATA_DIR, 1);
      std::unique_ptr<kv::SdlMachine> m = kv::SdlMachine::Create(1);
      if (!m) _exit(125);
      kv::Editor ed(*m);
      std::thread(Inject, fds[0], m.get(), dir.path()).detach();
      _exit(kv::RunEditor(ed, {file}));
    }
    close(fds[0]);
    to_child_ = fds[1];
  }
  ~InjectedWindow() {
    if (to_child_ >= 0) close(to_child_);
    Stop(pid_);
  }

  // "text:UTF8" a text event (cut into SDL's pieces of at most 31 bytes),
  // "typed:c" a letter key with the text event SDL sends beside it,
  // "key:NAME" or "key:NAME:alt" a key pressed and released, "quit" the
  // window closed.
  void Send(const std::string& line) {
    const std::string l = line + "\n";
    ASSERT_EQ(write(to_child_, l.data(), l.size()), static_cast<ssize_t>(l.size()));
  }
  std::string Row(int r) const { return FrameRow(dir_, r); }
  int WaitExit(int ms) {
    const int status = ::WaitExit(pid_, ms);
    if (status >= 0) pid_ = -1;
    return status;
  }

  // The frame as the editor drew it: its graphics memory, read in the
  // editor's process (while the editor runs on; a frame read twice the same
  // held still meanwhile).
  Frame Drawn() {
    const std::string path = dir_ / "drawn.pbm";
    std::remove(path.c_str());
    Send("drawn");
    if (!WaitUntil([&] { return access(path.c_str(), F_OK) == 0; }, 5000)) return {};
    return ReadPbm(path);
  }

 private:
  static void WriteDrawn(kv::SdlMachine* m, const std::string& dir) {
    std::string pbm = "P4\n640 200\n";
    const uint8_t* memory = m->Video().memory;
    for (int y = 0; y < 200; ++y) pbm.append(reinterpret_cast<const char*>(memory + (y & 1) * 0x2000 + (y / 2) * 80), 80);
    WriteWholeFile(dir + "/drawn.tmp", pbm);
    std::rename((dir + "/drawn.tmp").c_str(), (dir + "/drawn.pbm").c_str());
  }
  static void PushKey(SDL_Scancode code, Uint16 mod, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  static void PushText(const std::string& text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    const size_t n = std::min(text.size(), sizeof e.text.text - 1);
    std::memcpy(e.text.text, text.data(), n);
    SDL_PushEvent(&e);
  }
  static void Inject(int fd, kv::SdlMachine* m, std::string dir) {
    FILE* in = fdopen(fd, "r");
    char buf[4096];
    while (in && std::fgets(buf, sizeof buf, in)) {
      std::string line(buf);
      if (!line.empty() && line.back() == '\n') line.pop_back();
      if (line.rfind("text:", 0) == 0) {
        std::string text = line.substr(5);
        while (!text.empty()) {
          size_t n = std::min<size_t>(text.size(), 31);
          while (n < text.size() && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
          PushText(text.substr(0, n));
          text.erase(0, n);
        }
      } else if (line.rfind("typed:", 0) == 0) {
        const auto code = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (line[6] - 'a'));
        PushKey(code, 0, true);
        PushText(line.substr(6, 1));
        PushKey(code, 0, false);
      } else if (line.rfind("key:", 0) == 0) {
        const bool alt = line.size() > 4 && line.find(":alt") != std::string::npos;
        const SDL_Scancode code = SDL_GetScancodeFromName(line.substr(4, line.find(':', 4) - 4).c_str());
        PushKey(code, alt ? KMOD_LALT : 0, true);
        PushKey(code, alt ? KMOD_LALT : 0, false);
      } else if (line == "drawn") {
        WriteDrawn(m, dir);
      } else if (line == "quit") {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
      }
    }
  }

  const TempDir& dir_;
  pid_t pid_ = -1;
  int to_child_ = -1;
};

// Each test starts an X server of its own.
class SdlWindow : public testing::Test {
 protected:
  // Skips the test when Xvfb or one of the programs it drives is missing.
  void StartDisplay(std::initializer_list<const char*> programs) {
    std::string missing = OnPath("Xvfb") ? "" : " Xvfb";
    for (const char* program : programs) missing += OnPath(program) ? "" : std::string(" ") + program;
    if (!missing.empty()) GTEST_SKIP() << "not installed:" << missing;
    server_ = std::make_unique<VirtualDisplay>();
    ASSERT_NE(server_->x(), nullptr) << "Xvfb did not start";
  }
  // After StartDisplay: the server runs and the test goes on.
  bool Ready() const { return server_ && server_->x(); }
  const VirtualDisplay& display() const { return *server_; }

 private:
  std::unique_ptr<VirtualDisplay> server_;
};

}  // namespace

TEST_F(SdlWindow, TextOfTheDesktopsInputMethodGoesIntoTheText) {
  StartDisplay({});
  if (!Ready()) return;
  const VirtualDisplay& display = this->display();
  TempDir dir;
  WriteWholeFile(dir / "doc.txt", "Line\n");
  InjectedWindow editor(display, dir, "doc.txt");
  ASSERT_TRUE(WaitUntil([&] { return editor.Row(0) == "Line"; }, 20000)) << ReadWholeFile(dir / "frame.txt");
  // 中文 and an emoji, which GB2312 lacks; a key typed with its own text
  // event, taken once; a commit longer than one SDL text event; save.
  editor.Send("key:F6:alt");
  editor.Send("text:\xE4\xB8\xAD\xE6\x96\x87\xF0\x9F\x98\x80");
  ASSERT_TRUE(WaitUntil([&] { return editor.Row(10) == "有 1 个字符 GB2312 没有，没有插入"; }, 10000)) << editor.Row(10);
  editor.Send("typed:x");
  std::string long_text, gb;
  for (int i = 0; i < 20; ++i) {
    long_text += "\xE5\xAD\x97";  // 字
    gb += "\xD7\xD6";
  }
  editor.Send("text:" + long_text);
  editor.Send("key:F2");
  const std::string saved = "\xD6\xD0\xCE\xC4x" + gb + "Line\n";
  EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(dir / "doc.txt") == saved; }, 10000))
      << testing::PrintToString(ReadWholeFile(dir / "doc.txt"));
  editor.Send("quit");
  EXPECT_EQ(editor.WaitExit(10000), 0);
}

TEST_F(SdlWindow, TypedKeysArriveAndTheWindowShowsTheFrame) {
  StartDisplay({"xdotool"});
  if (!Ready()) return;
  const VirtualDisplay& display = this->display();
  TempDir dir;
  WriteWholeFile(dir / "doc.txt", "Line\n");
  EditorWindow editor(display, dir, "doc.txt");
  ASSERT_TRUE(editor.WaitReady("Line")) << ReadWholeFile(dir / "editor.log");

  // ASCII mode; text with shifted characters; Enter; Alt+156 on the keypad
  // (a literal byte); Home; GB code input of 啊 (b0a1); back to ASCII; the
  // keypad's Left with NumLock off; save.
  editor.Xdo("key --delay 40 alt+F6");
  editor.Xdo("type --delay 30 'Hi, there! (x+y)*2'");
  editor.Xdo("key --delay 40 Return");
  editor.Xdo("keydown Alt_L key KP_End KP_Begin KP_Right keyup Alt_L");
  editor.Xdo("key --delay 40 Home bracketleft alt+F4");
  editor.Xdo("type --delay 40 b0a1");
  editor.Xdo("key --delay 40 alt+F6 exclam KP_Left less F2");
  const std::string saved = "Hi, there! (x+y)*2\n[\xB0\xA1<!\x9CLine\n";
  EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(dir / "doc.txt") == saved; }, 10000))
      << testing::PrintToString(ReadWholeFile(dir / "doc.txt"));
  EXPECT_EQ(editor.CompareWithFrame(1, 0, 0), 0);

  // Larger: twice the size, centred with bars above and below. A click on
  // row 1, column 3 puts the cursor there (row 0 would open the menu).
  editor.Resize(1300, 900);
  const int k = 2, left = (1300 - 1280) / 2, top = (900 - 800) / 2;
  EXPECT_EQ(editor.CompareWithFrame(k, left, top), 0);
  const int x = left + (3 * 8 + 3) * k, y = top + (1 * 18 + 8) * 2 * k;
  // The message after saving takes the next key or click: wait it out. Keys
  // go before mouse events, so the click must be taken before typing on.
  ASSERT_TRUE(editor.WaitStatus("ASCII"));
  const std::string status = editor.Row(10);
  editor.Click(x, y);
  EXPECT_TRUE(WaitUntil([&] { return editor.Row(10) != status; }, 5000)) << status;
  editor.Xdo("key --delay 40 numbersign F2");
  EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(dir / "doc.txt").find("\n[\xB0\xA1#<!") != std::string::npos; }, 10000))
      << testing::PrintToString(ReadWholeFile(dir / "doc.txt"));

  // A close request while Alt is held is Alt+F4 that the desktop kept: the
  // GB code mode, not the end.
  ASSERT_TRUE(editor.WaitStatus("ASCII"));
  editor.Xdo("keydown Alt_L");
  editor.Close();
  editor.Xdo("sleep 0.3 keyup Alt_L");
  EXPECT_TRUE(WaitUntil([&] { return editor.Row(10).rfind("ASCII", 0) != 0; }, 5000)) << editor.Row(10);
  EXPECT_EQ(editor.WaitExit(0), -1);
  editor.Xdo("key --delay 40 alt+F6");

  // Closing the window with a change not saved: the autosave file keeps it.
  ASSERT_TRUE(editor.WaitStatus("ASCII"));
  editor.Xdo("key --delay 40 Z");
  ASSERT_TRUE(WaitUntil([&] { return editor.Row(1).rfind("[\xE5\x95\x8A#Z<", 0) == 0; }, 5000)) << ReadWholeFile(dir / "frame.txt");
  editor.Close();
  EXPECT_EQ(editor.WaitExit(10000), 0);
  EXPECT_NE(ReadWholeFile(dir / "autosave.kvx").find("[\xB0\xA1#Z<!"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(dir / "doc.txt").find('Z'), std::string::npos);
}

TEST_F(SdlWindow, CopiedBlocksReachTheDesktopsClipboardShiftInsertPastesItAndUndoRedoKeysWork) {
  StartDisplay({"xdotool", "xclip"});
  if (!Ready()) return;
  const VirtualDisplay& display = this->display();
  TempDir dir;
  WriteWholeFile(dir / "doc.txt", "x \xD6\xD0\nnext\n");  // x 中
  EditorWindow editor(display, dir, "doc.txt");
  ASSERT_TRUE(editor.WaitReady("x \xE4\xB8\xAD")) << ReadWholeFile(dir / "editor.log");

  // Copy (^W) of the first line, then CopyBlock (Alt+C) of "ne".
  editor.Xdo("key --delay 40 alt+F6 alt+b Down alt+b ctrl+w");
  EXPECT_TRUE(WaitUntil([&] { return editor.Clipboard() == "x \xE4\xB8\xAD\n"; }, 5000)) << editor.Clipboard();
  editor.Xdo("key --delay 40 Down alt+b Right Right alt+b End alt+c");
  EXPECT_TRUE(WaitUntil([&] { return editor.Clipboard() == "ne"; }, 5000)) << editor.Clipboard();
  ASSERT_TRUE(WaitUntil([&] { return editor.Row(1) == "nextne"; }, 5000)) << editor.Row(1);

  // Alt+Backspace undoes the copy's paste, Ctrl+R does it again.
  editor.Xdo("key --delay 40 alt+BackSpace");
  EXPECT_TRUE(WaitUntil([&] { return editor.Row(1) == "next"; }, 5000)) << editor.Row(1);
  editor.Xdo("key --delay 40 ctrl+r");
  EXPECT_TRUE(WaitUntil([&] { return editor.Row(1) == "nextne"; }, 5000)) << editor.Row(1);

  // Shift+Insert pastes the desktop's clipboard: the editor's own copy, then
  // another program's text, line ends and hanzi as a terminal's paste brings
  // them. The paste is one step for Undo.
  editor.Xdo("key --delay 40 shift+Insert");
  EXPECT_TRUE(WaitUntil([&] { return editor.Row(1) == "nextnene"; }, 5000)) << editor.Row(1);
  ASSERT_TRUE(editor.CopyElsewhere("\xE6\x96\x87 z\nw"));  // 文 z, w
  EXPECT_TRUE(WaitUntil([&] { return editor.Clipboard() == "\xE6\x96\x87 z\nw"; }, 5000)) << editor.Clipboard();
  editor.Xdo("key --delay 40 shift+Insert F2");
  const std::string saved = "x \xD6\xD0\nnextnene\xCE\xC4 z\nw\n";
  EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(dir / "doc.txt") == saved; }, 10000))
      << testing::PrintToString(ReadWholeFile(dir / "doc.txt"));
  ASSERT_TRUE(editor.WaitStatus("ASCII"));
  editor.Xdo("key --delay 40 alt+BackSpace F2");
  EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(dir / "doc.txt") == "x \xD6\xD0\nnextnene\n"; }, 10000))
      << testing::PrintToString(ReadWholeFile(dir / "doc.txt"));
}

TEST_F(SdlWindow, AfterEditsAndCursorBlinksTheWindowShowsWhatTheEditorDrew) {
  StartDisplay({"xdotool"});
  if (!Ready()) return;
  const VirtualDisplay& display = this->display();
  TempDir dir;
  WriteWholeFile(dir / "doc.txt", "First line\n\xD6\xD0\xCE\xC4 hanzi\nthird\n");
  InjectedWindow editor(display, dir, "doc.txt");
  ASSERT_TRUE(WaitUntil([&] { return editor.Row(0) == "First line"; }, 20000)) << ReadWholeFile(dir / "frame.txt");
  const Window window = FindEditorWindow(display);
  ASSERT_NE(window, 0u);
  // Moves, a letter typed, a deletion and a line joined, each shown with
  // the cursor blinking around it: the window changes only where the
  // editor drew, line by line.
  for (const char* key : {"key:F6:alt", "key:Down", "key:End", "typed:x", "key:Up", "key:Home", "key:Delete",
                          "key:Down", "key:Down", "key:Backspace", "key:Right"}) {
    editor.Send(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  // Each frame that held still while the window was read (both phases of
  // the blink at the least) is what the window showed at some reading.
  std::map<std::vector<bool>, bool> shown;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < end) {
    const Frame before = editor.Drawn();
    XSync(display.x(), False);
    const long bad = Mismatches(display, window, before, 1, 0, 0);
    if (before.valid && before == editor.Drawn()) shown[before.lit] = shown[before.lit] || bad == 0;
  }
  EXPECT_GE(shown.size(), 2u);
  int never = 0;
  for (const auto& [frame, seen] : shown) never += !seen;
  EXPECT_EQ(never, 0) << "of " << shown.size() << " frames the editor drew";
  EXPECT_EQ(editor.Row(0), "irst line");
  EXPECT_EQ(editor.Row(1), "\xE4\xB8\xAD\xE6\x96\x87 hanzixthird");
}

TEST_F(SdlWindow, IsChosenOnlyWhenADisplayOpens) {
  StartDisplay({});
  if (!Ready()) return;
  const VirtualDisplay& display = this->display();
  // Standard input and output are no terminal here, so without a window
  // there is no front end to choose.
  const kvtest::ProgramDir program;
  auto choice = [&](const std::string& env) {
    std::string out;
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + env + " " + program.editor() +
                            " --default-ui < /dev/null 2>/dev/null";
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[64];
      while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
      pclose(p);
    }
    return out;
  };
  EXPECT_EQ(choice("DISPLAY=" + display.name()), "sdl\n");
  EXPECT_EQ(choice("DISPLAY=:4999"), "\n");  // no server there
  EXPECT_EQ(choice(""), "\n");
}

#else

}  // namespace

TEST(SdlWindow, NeedsTheX11Headers) { GTEST_SKIP() << "built without the X11 headers"; }

#endif
