// The text windows of the editor's commands and the formatting of their texts.
#include "editor/editor_ui.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/keycodes.h"

namespace editor {

// Reads a command's answer from the open text window and formats the texts printed there. choice
// beeps and reads on until a key fits, and refuses key 0 because strchr would match it with the
// end of keys; text_format cuts a text at 511 characters and returns an empty string when
// formatting fails.
uint16_t TextWindow::choice(const char* keys, bool any_case, uint16_t enter) {
  for (;;) {
    uint16_t key = ui_.window_key();
    if (key == platform::KB_ESC) return key;
    if (key == platform::KB_ENTER && enter != 0) return enter;
    if (any_case && key < 128) key = static_cast<uint16_t>(std::toupper(key));
    if (key != 0 && key < 256 && std::strchr(keys, key)) return key;
    ui_.beep();
  }
}

std::string text_format(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return {};
  return std::string(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

}  // namespace editor
