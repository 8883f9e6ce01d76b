// The heap a room's chat view holds after 100 lines of 15 000 characters from another
// member beside after 100 lines of 20 characters, and after 1 000 long lines beside after
// the view's limit of lines. Lines take the client's way: the chat reader turns the
// member's markup into rows of the room's chat window, whose rich-text view lays them out
// and is drawn on CEGUI's null renderer. Every count is measured in a process of its own,
// forked from one set-up, so no run inherits another's freed blocks. The same rows put
// straight into the view, uncut, are printed beside them.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CEGUI/CEGUI.h>

#include <cstdio>
#include <string>

#include "StagedGui.h"
#include "gui/IGuiMgr.h"
#include "gui/IGuiSocialWindows.h"
#include "lumora/features/CIMOperater.h"
#include "lumora/features/ChatMarkup.h"
#include "stagecore/CCiCoreUiExShow.h"
#include "stagecore/CeguiCompat.h"
#include "vela_forms/api/GuiFormMgr.h"
#include "vela_forms/core/Window.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator statistics (its interface header is not installed with GCC).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

const std::string kGui = VELA_BENCH_ENGINE_GUI;
const int kRoomView = 2;     // the public (room) chat view
const int kViewLimit = 300;  // the rows the room's chat view keeps
const double kMiB = 1048576.0;
const double kGoalMiB = 0.5;
// Heap figures of the long and the limit runs may differ by the allocator's own slack.
const double kSlackMiB = 0.5;

// GBK: Chinese characters, letters that overhang their advance, a space.
std::string lineText(int characters) {
  static const char* const kCycle[] = {"唱", "歌", "f", "j", " ", "W"};
  std::string text;
  for (int i = 0; i < characters; ++i) text += kCycle[i % 6];
  return text;
}

std::string markupOf(const std::string& text) {
  std::string markup;
  beginChatMsg(markup, 0);
  appendChatTxt(markup, "1", "ffffffff", text);
  endChatMsg(markup);
  return markup;
}

// The bytes allocated and not freed; a sanitizer's allocator counts them itself.
double heapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return double(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = mallinfo2();
  return double(info.uordblks) + double(info.hblkhd);
#endif
}

void render() { CEGUI::System::getSingleton().renderAllGUIContexts(); }

struct Client {
  Client() : staged(kGui, "chatview_memory_bench", true) {
    gTickElapsed = 0;
    mgr = createGui(nullptr);
    mgr->switchFrame("FrameRoom");
    mgr->getChat();  // built on first use
    reader = new CIMOperater(mgr, nullptr, nullptr);
    reader->loadLinkFonts(VELA_BENCH_CHAT_CONFIG, "", "");
  }
  Ci::CCiCoreUiExShow* view() const {
    return dynamic_cast<Ci::CCiCoreUiExShow*>(Gui::Core::Window::findCeguiWindow("chat_public_chat"));
  }
  benchgui::StagedGui staged;
  IGuiMgr* mgr = nullptr;
  CIMOperater* reader = nullptr;
};

Client& client() {
  static Client c;
  return c;
}

// A member's room line through the reader, or the same row straight into the view.
void roomLine(const std::string& markup, const std::string& text, bool direct) {
  Client& c = client();
  if (!direct) {
    Gui::_tGuiChatInfo line;
    line.senderId = 12;
    line.sender = "member12";
    line.markup = markup;
    line.channel = 3;
    c.reader->showChatInfo(line);
    return;
  }
  Ci::CCiCoreUiExShow* view = c.view();
  view->insertBeginRow();
  view->insertLink("simhei_chat", "ff00ccff", "", "", "member12(12)", "user:(12)member12");
  view->insertText("simhei_chat", "ffffffff", " 说：");
  view->insertText("simhei_chat", "ffffffff", text);
  view->insertEndRow();
}

// The heap the lines add, measured in a child forked from the set-up; -1 on a failure.
double heldAfter(int lines, int characters, bool direct) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string text = lineText(characters), markup = markupOf(text);
    const double before = heapBytes();
    for (int i = 0; i < lines; ++i) {
      roomLine(markup, text, direct);
      if (i % 25 == 24) render();
    }
    render();
    const double held = heapBytes() - before;
    const bool written = write(fds[1], &held, sizeof held) == sizeof held;
    _exit(written ? 0 : 1);
  }
  close(fds[1]);
  double held = -1;
  if (pid < 0 || read(fds[0], &held, sizeof held) != sizeof held) held = -1;
  close(fds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  return held;
}

// The time of one long line into a room view at its limit, for the record.
void BM_LongLineIntoAFullRoomView(benchmark::State& state) {
  const std::string text = lineText(15000), markup = markupOf(text);
  for (int i = 0; i < kViewLimit; ++i) roomLine(markup, text, false);
  for (auto _ : state) {
    roomLine(markup, text, false);
    render();
  }
  client().mgr->getChat()->clean(kRoomView);
}
BENCHMARK(BM_LongLineIntoAFullRoomView)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  client();
  if (!client().view()) {
    std::fprintf(stderr, "chatview: the room's chat view was not made\n");
    return 1;
  }
  const double shortLines = heldAfter(100, 20, false);
  const double longLines = heldAfter(100, 15000, false);
  const double atLimit = heldAfter(kViewLimit, 15000, false);
  const double thousand = heldAfter(1000, 15000, false);
  const double directShort = heldAfter(100, 20, true);
  const double directLong = heldAfter(100, 15000, true);
  if (shortLines < 0 || longLines < 0 || atLimit < 0 || thousand < 0 || directShort < 0 || directLong < 0) {
    std::fprintf(stderr, "chatview: a measuring run failed\n");
    return 1;
  }
  const double difference = (longLines - shortLines) / kMiB;
  std::printf("room chat view, lines from a member through the chat reader (heap held):\n");
  std::printf("  100 lines of 20 characters:     %8.2f MiB\n", shortLines / kMiB);
  std::printf("  100 lines of 15000 characters:  %8.2f MiB   difference %.2f MiB (goal < %.1f)\n", longLines / kMiB,
              difference, kGoalMiB);
  std::printf("  %d lines (the view's limit):    %8.2f MiB\n", kViewLimit, atLimit / kMiB);
  std::printf("  1000 lines:                     %8.2f MiB   (goal <= the limit's + %.1f)\n", thousand / kMiB,
              kSlackMiB);
  std::printf("the same rows straight into the view, uncut:\n");
  std::printf("  100 rows of 20 characters:      %8.2f MiB\n", directShort / kMiB);
  std::printf("  100 rows of 15000 characters:   %8.2f MiB   (%.1f KiB a row)\n", directLong / kMiB,
              (directLong - directShort) / 100 / 1024);
  std::fflush(stdout);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  bool ok = true;
  if (!(difference < kGoalMiB)) {
    std::printf("GOAL MISSED: 100 long lines hold %.2f MiB more than 100 short ones\n", difference);
    ok = false;
  }
  if (thousand > atLimit + kSlackMiB * kMiB) {
    std::printf("GOAL MISSED: 1000 lines hold %.2f MiB, more than the limit's %.2f MiB\n", thousand / kMiB,
                atLimit / kMiB);
    ok = false;
  }
  if (ok) std::printf("goals met\n");
  return ok ? 0 : 1;
}
