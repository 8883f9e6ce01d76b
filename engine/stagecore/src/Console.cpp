/*
 * Writes coloured GBK text as UTF-8 with ANSI escapes to a file descriptor, standard output by
 * default. The console is open while m_out is not negative, and output sent while it is closed is
 * dropped. Public methods that touch this state take the lock and then call the underscore
 * methods, which expect it to be held and must not take it again.
 */
#include "stagecore/Console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include <unistd.h>

#include "oskit/Text.h"

namespace Ci {

namespace {

// Windows colour bits (blue 1, green 2, red 4) to the ANSI colour index (red 1, green 2, blue 4).
int ansiIndex(int bits) { return ((bits & 4) ? 1 : 0) | ((bits & 2) ? 2 : 0) | ((bits & 1) ? 4 : 0); }

}  // namespace

CConsole::CConsole() : m_fd(STDOUT_FILENO) {}

CConsole::CConsole(bool openNow) : m_fd(STDOUT_FILENO) {
  if (openNow) {
    std::lock_guard<std::mutex> guard(m_lock);
    _create();
  }
}

CConsole::~CConsole() {
  std::lock_guard<std::mutex> guard(m_lock);
  _destroy();
}

// Takes effect at the next opening; a console that is already open keeps writing to its present
// descriptor.
void CConsole::setOutputFd(int fd) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_fd = fd;
}

void CConsole::enable(bool on) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (on)
    _create();
  else
    _destroy();
}

bool CConsole::enable() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_out >= 0;
}

// The title is stored even while the console is closed, and _create sends it on opening.
void CConsole::setTitle(const std::wstring& title) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_title = title;
  _updateTitle();
}

void CConsole::redirectStdout() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_out < 0) return;
  // Text still in the stdio buffers belongs to the old target, so it is flushed before the
  // descriptors are replaced.
  std::fflush(stdout);
  std::fflush(stderr);
  if (m_out != STDOUT_FILENO) {
    dup2(m_out, STDOUT_FILENO);
    dup2(m_out, STDERR_FILENO);
  }
  // Without buffering, printf output keeps its order relative to write(), which bypasses stdio.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  std::ios::sync_with_stdio(true);
}

void CConsole::write(const std::string& text, int attributes) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_out < 0) return;
  _setAttributes(attributes);
  _writeGbk(text.data(), text.size());
}

CConsole& CConsole::operator<<(_eColor colour) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_out >= 0) _setAttributes(colour);
  return *this;
}

// Takes no lock itself, because the text overload it ends in does and the mutex is not recursive.
// The longest text, " -2147483648 ", needs 14 bytes with its terminator.
CConsole& CConsole::operator<<(int value) {
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, " %d ", value);
  return *this << buffer;
}

CConsole& CConsole::operator<<(float value) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, " %f ", static_cast<double>(value));
  return *this << buffer;
}

CConsole& CConsole::operator<<(const char* text) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_out >= 0 && text) _writeGbk(text, std::strlen(text));
  return *this;
}

CConsole& CConsole::operator<<(const std::string& text) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_out >= 0) _writeGbk(text.data(), text.size());
  return *this;
}

// The low four bits are the text colour and the next four the background, with 8 as the bright
// bit. For 0x1C the text is 12, giving 90 + 1, and the background is 1, giving 40 + 4, so the
// result is "\033[0;91;44m". Background 0 is left out, which keeps the terminal's own.
std::string CConsole::attributeEscape(int attributes) {
  int fore = attributes & 0x0F;
  int back = (attributes >> 4) & 0x0F;
  std::string escape = "\033[0;";
  escape += std::to_string(((fore & 8) ? 90 : 30) + ansiIndex(fore & 7));
  if (back != 0) {
    escape += ';';
    escape += std::to_string(((back & 8) ? 100 : 40) + ansiIndex(back & 7));
  }
  escape += 'm';
  return escape;
}

void CConsole::_create() {
  if (m_out >= 0) return;
  m_out = m_fd;
  _updateTitle();
}

// Only stops the use of the descriptor and does not close it. The reset must be written before
// m_out is cleared.
void CConsole::_destroy() {
  if (m_out < 0) return;
  // Leave the terminal with its own colours.
  _writeRaw("\033[0m");
  m_out = -1;
}

void CConsole::_updateTitle() {
  if (m_out < 0 || m_title.empty()) return;
  // Only a terminal understands the title sequence.
  if (!isatty(m_out)) return;
  _writeRaw("\033]0;" + Os::wideToUtf8(m_title) + "\007");
}

void CConsole::_setAttributes(int attributes) { _writeRaw(attributeEscape(attributes)); }

void CConsole::_writeGbk(const char* text, size_t length) {
  if (length == 0) return;
  _writeRaw(Os::gbkToUtf8(std::string_view(text, length)));
}

// One write may accept only part of the bytes, so the loop goes on from where it stopped and
// retries after an interrupting signal.
void CConsole::_writeRaw(const std::string& bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(m_out, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // a closed or broken output drops the text
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace Ci
