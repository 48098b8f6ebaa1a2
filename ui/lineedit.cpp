// The line editor, the multi-field prompt and the one-field prompt.
#include "ui/lineedit.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/keycodes.h"
#include "platform/memory.h"
#include "platform/video.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace ui {

using namespace platform;

namespace {

// Typed text is edited one field at a time, straight into the caller's buffers and drawn at the
// cursor of the current window. edit_line changes a working copy and hands back the first key it
// has no use for; the multi-field prompt is a loop around it that turns such keys into moves
// between fields, acceptance or abort. The three variables below carry the open prompt from
// dialog_open through repeated calls of dialog_edit, so only one prompt can be open at a time.
// dialog_close follows an accepted prompt only, because Esc has already released and closed
// everything.
int prompt_fields = 0;
int prompt_current = 0;
// The cursor position inside the current field. It outlives a return from dialog_edit, so calling
// again after a foreign key continues at the same character.
int prompt_pos = 0;

bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Where the field is drawn: the screen position of the current window's
// cursor, the room to the window's right border, and the attribute.
struct FieldPlace {
  int row;
  int col;
  int room;  // columns from the cursor to the inside's last column, inclusive
  uint8_t attr;
};

// Window cursors count from inside the border, hence the + 1. With left 0, right 79 and cursor_col
// 10 the field starts at screen column 11 and room is 79 - 0 - 1 - 10 = 68, that is columns 11 to
// 78.
FieldPlace field_place() {
  const Window* w = current_window();
  if (!w) {
    const Video& v = video();
    return {v.cursor_row, v.cursor_col, SCREEN_COLS - v.cursor_col, 7};
  }
  return {w->top + 1 + w->cursor_row, w->left + 1 + w->cursor_col, w->right - w->left - 1 - w->cursor_col,
          static_cast<uint8_t>(w->text_attr)};
}

// A text copied into a buffer of max_len + 1 bytes (at least 2), for the
// forms of the routines that take a std::string.
std::vector<char> edit_buffer(const std::string& text, int max_len) {
  // The buffer starts zeroed and at most size - 1 bytes are copied, so the last byte stays the
  // terminator even when the text is cut.
  std::vector<char> buffer(static_cast<size_t>(std::max(max_len, 1)) + 1, '\0');
  std::strncpy(buffer.data(), text.c_str(), buffer.size() - 1);
  return buffer;
}

void put_cell(int row, int col, uint8_t ch, uint8_t attr) { screen_put_cell(row, col, make_cell(ch, attr)); }

}  // namespace

bool is_printable(uint16_t key) { return (key >= 32 && key <= 126) || (key >= 176 && key <= 238); }

// All editing happens in work, and text is written once at the end, which is how Esc can leave it
// untouched. Between keys 0 <= cursor <= len <= max_len holds and work[len] is the terminator;
// every case below must keep that.
int edit_line(int max_len, int& pos, const char* allowed, char* text) {
  if (max_len < 1) max_len = 1;
  char* work = static_cast<char*>(mem_alloc(static_cast<size_t>(max_len) + 1));
  if (!work) {
    msg_out_of_memory();
    return -6;
  }
  std::strncpy(work, text, static_cast<size_t>(max_len));
  work[max_len] = '\0';
  ui_push(1);
  cursor_normal();

  const FieldPlace place = field_place();
  // One column of the room is kept back for the blank after the field, where the cursor stands
  // when it is behind the last cell. With room 68, a max_len of 50 shows 50 cells and a max_len of
  // 100 shows 67 and scrolls.
  const int visible = std::clamp(place.room - 1, 1, max_len);
  int len = static_cast<int>(std::strlen(work));
  int cursor = std::clamp(pos, 0, len);
  int first = 0;
  bool insert = false;
  int keys_read = 0;
  const bool restricted = allowed && *allowed;

  auto keep_visible = [&] {
    if (cursor < first) first = cursor;
    // With 10 visible cells and max_len 20, moving to position 10 makes first 1, so cells 1 to 10
    // show. At position 20 the clamp below holds first at 10 and the cursor stands on the blank
    // after the field.
    if (cursor >= first + visible && max_len > visible) first = cursor - visible + 1;
    first = std::clamp(first, 0, std::max(0, max_len - visible));
  };
  // A secret is shown as one "*" for each of its characters.
  const bool secret = secret_entry_active();
  auto shown = [&](int at) { return secret ? static_cast<uint8_t>('*') : static_cast<uint8_t>(work[at]); };
  auto draw = [&] {
    for (int i = 0; i < visible; ++i) {
      const int at = first + i;
      put_cell(place.row, place.col + i, at < len ? shown(at) : 0x16, place.attr);
    }
    put_cell(place.row, place.col + visible, ' ', place.attr);
    bios_set_cursor_pos(place.row, place.col + cursor - first);
    cursor_show();
  };

  int key = 0;
  for (;;) {
    keep_visible();
    draw();
    key = get_key();
    ++keys_read;
    bool done = false;
    switch (key) {
      case KB_ENTER:
      case KB_ESC:
        done = true;
        break;
      case KB_BACKSPACE:
        if (cursor > 0) {
          // The count includes the terminator. In "abcd" with the cursor at 2, three bytes move
          // down by one and leave "acd".
          std::memmove(work + cursor - 1, work + cursor, static_cast<size_t>(len - cursor + 1));
          --cursor;
          --len;
        }
        break;
      case KB_CTRL_ENTER:
        // Cuts the text from the cursor to its end.
        work[cursor] = '\0';
        len = cursor;
        break;
      case KB_CTRL_BACKSPACE:
        work[0] = '\0';
        len = cursor = 0;
        break;
      case KB_DEL:
        if (cursor < len) {
          std::memmove(work + cursor, work + cursor + 1, static_cast<size_t>(len - cursor));
          --len;
        }
        break;
      case KB_LEFT:
        if (cursor > 0) --cursor;
        break;
      case KB_RIGHT:
        if (cursor < len) ++cursor;
        break;
      case KB_HOME:
        cursor = 0;
        break;
      case KB_END:
        cursor = len;
        break;
      // Skips back over separators first, then over the word: in "ab, cd" the cursor goes from 4
      // to 2 and on to 0.
      case KB_CTRL_LEFT:
        while (cursor > 0 && !is_word_char(work[cursor - 1])) --cursor;
        while (cursor > 0 && is_word_char(work[cursor - 1])) --cursor;
        break;
      // The mirror order, word first and then separators, stops at the start of the next word: in
      // "ab, cd" from 0 to 4.
      case KB_CTRL_RIGHT:
        while (cursor < len && is_word_char(work[cursor])) ++cursor;
        while (cursor < len && !is_word_char(work[cursor])) ++cursor;
        break;
      case KB_INS:
        insert = !insert;
        if (insert)
          cursor_block();
        else
          cursor_normal();
        break;
      default:
        // The range tests must come before strchr: it would find the terminator for key 0, and it
        // narrows larger codes to a char, so an extended key could pass for an allowed character.
        if (restricted && (key >= 256 || key == 0 || !std::strchr(allowed, key))) {
          done = true;
        } else if (!is_printable(static_cast<uint16_t>(key))) {
          // Not an error: this is how Tab, the vertical arrows and the function keys reach the
          // caller.
          done = true;
        } else if (insert) {
          // In insert mode a full field drops the key and editing goes on.
          if (len < max_len) {
            std::memmove(work + cursor + 1, work + cursor, static_cast<size_t>(len - cursor + 1));
            work[cursor++] = static_cast<char>(key);
            ++len;
          }
        } else if (cursor == len && len < max_len) {
          work[len++] = static_cast<char>(key);
          work[len] = '\0';
          cursor = len;
        } else if (keys_read == 1 && cursor == 0) {
          // The first key typed at the start replaces the old text.
          work[0] = static_cast<char>(key);
          work[1] = '\0';
          len = cursor = 1;
        } else {
          // Overwriting never lengthens the text. Behind the last character of a full field the
          // last one is replaced: with max_len 8 and the cursor at 8, position 7 is written and
          // the cursor stays at 8.
          const int at = std::min(cursor, max_len - 1);
          work[at] = static_cast<char>(key);
          cursor = std::min(at + 1, max_len);
        }
        break;
    }
    if (done) break;
  }

  cursor_normal();
  // Every ending key except Esc commits the text, including keys the editor does not know, so a
  // prompt can move on without losing what was typed.
  if (key != KB_ESC) std::memcpy(text, work, static_cast<size_t>(len) + 1);
  // The field once more from its start, without the room marks.
  for (int i = 0; i < visible; ++i)
    put_cell(place.row, place.col + i, (key != KB_ESC && i < len) ? shown(i) : ' ', place.attr);
  pos = cursor;
  ui_pop();
  // The copy must be wiped before mem_free, while the memory still belongs to this routine.
  if (secret) clear_secret(work, static_cast<size_t>(max_len) + 1);
  mem_free(work);
  return key;
}

// Each round writes back the text and p, so after a dropped key editing resumes where it was.
int edit_line_until(int max_len, int pos, uint16_t key1, uint16_t key2, uint16_t key3, uint16_t key4,
                    const char* allowed, char* text) {
  int p = pos - 1;
  for (;;) {
    const int k = edit_line(max_len, p, allowed, text);
    // A negative result must end the loop too, or running out of memory would repeat forever.
    if (k < 0 || k == KB_ENTER || k == KB_ESC) return k;
    // Zero marks an unused key slot, so a returned 0 must not be compared with the slots.
    if (k != 0 && (k == key1 || k == key2 || k == key3 || k == key4)) return k;
  }
}

int edit_line_until(int max_len, int pos, uint16_t key1, uint16_t key2, uint16_t key3, uint16_t key4,
                    const char* allowed, std::string& text) {
  std::vector<char> buffer = edit_buffer(text, max_len);
  const int k = edit_line_until(max_len, pos, key1, key2, key3, key4, allowed, buffer.data());
  text = buffer.data();
  return k;
}

// ---- the multi-field prompt ----

namespace {

void release_backups(DialogField* fields) {
  for (DialogField* f = fields; f->max_len != 0; ++f) {
    mem_free(f->backup);
    // A null backup tells the Esc branch of dialog_edit that there is nothing to restore.
    f->backup = nullptr;
  }
}

// The 2 is for the ": " that dialog_open prints. A label "Name" puts the editor 6 columns after
// f.col, exactly where the value was drawn.
int label_width(const DialogField& f) { return f.label ? static_cast<int>(std::strlen(f.label)) + 2 : 0; }

}  // namespace

int dialog_open(int height, int width, DialogField* fields, const char* title) {
  if (work_window_shown()) return -1;
  work_create(height, width, title);
  int count = 0;
  for (DialogField* f = fields; f->max_len != 0; ++f, ++count) {
    const size_t len = static_cast<size_t>(f->max_len) + 1;
    f->backup = static_cast<char*>(mem_alloc(len));
    if (!f->backup) {
      // The window has not been shown yet, so it is freed rather than closed, along with the
      // backups made so far.
      release_backups(fields);
      window_free(&work_window);
      msg_out_of_memory();
      return -6;
    }
    std::strncpy(f->backup, f->value, len - 1);
    f->backup[len - 1] = '\0';
    window_goto(f->row, f->col, &work_window);
    if (f->label) window_buffer_printf(&work_window, "%s: ", f->label);
    // Columns left for the value after the label: left 10, right 51 and cursor_col 7 give 31.
    // Longer values are drawn cut; the stored text is not touched.
    const int room = work_window.right - work_window.cursor_col - work_window.left - 3;
    if (room > 3) {
      std::string shown(f->value);
      if (static_cast<int>(shown.size()) > room) shown.resize(static_cast<size_t>(room));
      window_buffer_puts(&work_window, work_window.text_attr, shown.c_str());
    }
  }
  message_row = static_cast<uint8_t>(std::max(0, height - 2));
  prompt_fields = count;
  prompt_current = 0;
  prompt_pos = 0;
  window_show(&work_window);
  // A single field needs no hint, since Enter on the last field already accepts.
  if (count >= 2) {
    screen_printf_at(work_window.bottom, work_window.left + 2, static_cast<uint8_t>(work_window.border_attr), "%s",
                     " ESC to abort, F10 to enter ");
  }
  return 0;
}

int dialog_current_field() { return prompt_current; }

void dialog_set_field(int field) {
  // Before dialog_open the count is 0, so every index is refused; call this after opening.
  if (field < 0 || field >= prompt_fields) return;
  prompt_current = field;
  prompt_pos = 0;
}

int dialog_edit(DialogField* fields) {
  if (prompt_fields <= 0 || !work_window_shown()) return KB_ESC;
  auto move_to = [](int field) {
    // Entering another field puts the cursor at 0, which lets the first typed character replace
    // the old text in edit_line.
    if (field != prompt_current) prompt_pos = 0;
    prompt_current = field;
  };
  for (;;) {
    DialogField& f = fields[prompt_current];
    window_select(&work_window);
    window_goto(f.row, f.col + label_width(f), &work_window);
    const int key = edit_line(f.max_len, prompt_pos, f.allowed, f.value);
    // The hook sees Enter and Esc as well and can swallow them. The loop then reads prompt_current
    // afresh, so a hook may also change the field.
    if (key > 0 && f.key_hook && f.key_hook(f, prompt_pos, static_cast<uint16_t>(key))) continue;
    const int last = prompt_fields - 1;
    switch (key) {
      case KB_ENTER:
        if (prompt_current == last) return 0;
        move_to(prompt_current + 1);
        break;
      case KB_TAB:
      case KB_DOWN:
        move_to(prompt_current == last ? 0 : prompt_current + 1);
        break;
      case KB_CTRL_HOME:
        move_to(0);
        break;
      case KB_SHIFT_TAB:
      case KB_UP:
        move_to(prompt_current == 0 ? last : prompt_current - 1);
        break;
      case KB_CTRL_END:
        move_to(last);
        break;
      case KB_F10:
        return 0;
      case KB_ESC:
        // All fields go back, not just the current one, because fields left earlier have already
        // been written.
        for (DialogField* g = fields; g->max_len != 0; ++g)
          if (g->backup) std::strcpy(g->value, g->backup);
        release_backups(fields);
        window_close(&work_window);
        prompt_fields = 0;
        return 27;
      default:
        return key;
    }
  }
}

int dialog_run(DialogField* fields) {
  for (;;) {
    const int r = dialog_edit(fields);
    if (r == 0 || r == 27) return r;
    beep_error();
  }
}

void dialog_close(DialogField* fields) {
  release_backups(fields);
  prompt_fields = 0;
  work_close();
}

int prompt_line(int max_len, char* value, const char* label, const char* title, FieldKeyHook key_hook) {
  // Trailing blanks and control characters are not part of the value.
  size_t n = std::strlen(value);
  while (n > 0 && static_cast<unsigned char>(value[n - 1]) <= ' ') value[--n] = '\0';
  // The second entry stays at its defaults; its max_len of 0 ends the list.
  DialogField fields[2];
  fields[0].row = 3;
  fields[0].col = 1;
  fields[0].max_len = static_cast<int16_t>(max_len);
  fields[0].value = value;
  fields[0].key_hook = key_hook;
  const int label_len = label ? static_cast<int>(std::strlen(label)) : 0;
  // A label of 10 and a max_len of 60 give 62. Beyond 78 the window stops growing and the editor
  // scrolls the text.
  const int width = std::clamp(std::max(label_len, max_len) + 2, 40, 78);
  if (dialog_open(5, width, fields, title) != 0) return -1;
  if (label) work_print_at(1, 1, label);
  // Esc has closed the prompt inside dialog_edit, so dialog_close is left out here.
  if (dialog_run(fields) == 27) return -10;
  dialog_close(fields);
  return 0;
}

int prompt_line(int max_len, std::string& value, const char* label, const char* title, FieldKeyHook key_hook) {
  std::vector<char> buffer = edit_buffer(value, max_len);
  const int r = prompt_line(max_len, buffer.data(), label, title, key_hook);
  if (r == 0) value = buffer.data();
  return r;
}

void lineedit_reset() {
  prompt_fields = 0;
  prompt_current = 0;
  prompt_pos = 0;
}

}  // namespace ui
