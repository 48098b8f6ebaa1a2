// Keystroke macros: the macro file, the macro keys, the macro menu and
// its screens.
#include "ui/macros.h"

#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/file_modes.h"
#include "platform/files.h"
#include "platform/keycodes.h"
#include "platform/memory.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/filesel.h"
#include "ui/keys.h"
#include "ui/lineedit.h"
#include "ui/message_page.h"
#include "ui/screen.h"
#include "ui/settings.h"
#include "ui/uistate.h"
#include "ui/window.h"

namespace ui {

using namespace platform;

namespace {

// Keystroke macros live as fixed-size records in one file, whose path is in the shared keyboard
// state. Recording fills keyboard.recording_buffer, macro_write turns that into a record, and
// playing searches the file for a key and hands the record's keys to the key queue.
// keyboard.current_macro is the work record of loading, recording and writing alike. The menu ties
// these together, and changes to the file are preceded by an offer to move it to the user's own
// directory.
const std::string& macro_path() { return keyboard.macro_file_path; }

// A small window of the keyboard's notices in the message colours.
void notice_window(Window& w, int top, int left, int bottom, int right, const char* title, int position) {
  window_create(OPEN_PLAIN, top, left, message_border_attr(), BORDER_DOUBLE, message_attr(), right, bottom, &w);
  if (title) window_set_title(position, title, &w);
  window_show(&w);
}

void file_error_page(const char* what) {
  beep_error();
  MessagePage page{"File Error", "", {what, "File: " + macro_path()}};
  message_page('A', -1, page, {}, 0);
}

// The macro file, a record at a time through the files layer.
class MacroFile {
 public:
  // update expects the file to be there; update_or_create is for saving the first macro.
  enum class Use { read, update, update_or_create };
  // False when the file cannot be opened for use (update_or_create makes
  // it when it is missing); error tells whether that is a fault rather
  // than a file that is not there to be read.
  bool open(Use use, bool& error) {
    using platform::Access, platform::Create, platform::Share;
    platform::Files& fs = platform::files();
    const Access access = use == Use::read ? Access::read : Access::read_write;
    platform::Status s =
        platform::FileHandle::open(fs, macro_path(), access, Share::deny_none, Create::open_existing, &handle_);
    // create_new makes the file only when none exists, so a file that failed to open for another
    // reason is not emptied.
    if (!s.ok() && use == Use::update_or_create)
      s = platform::FileHandle::open(fs, macro_path(), access, Share::deny_none, Create::create_new, &handle_);
    // A missing file is no fault for reading: a user without macros gets no error page when a
    // macro key is pressed.
    error = !s.ok() && (use != Use::read || !s.is(platform::Err::not_found));
    return s.ok();
  }
  // Record n; false after the last whole record (error set when the read
  // failed).
  bool read(long n, MacroRecord& r, bool& error, uint8_t* buffer = nullptr) {
    uint8_t own[MACRO_RECORD_SIZE];
    uint8_t* image = buffer ? buffer : own;
    size_t got = 0;
    if (!platform::files().read(handle_.get(), offset(n), image, MACRO_RECORD_SIZE, &got).ok()) {
      error = true;
      return false;
    }
    // A short read is the end of the file, not an error, so an incomplete last record is ignored.
    if (got != MACRO_RECORD_SIZE) return false;
    macro_from_image(image, r);
    return true;
  }
  bool write(long n, const MacroRecord& r) {
    uint8_t image[MACRO_RECORD_SIZE];
    macro_to_image(r, image);
    size_t put = 0;
    return platform::files().write(handle_.get(), offset(n), image, sizeof image, &put).ok();
  }
  // False when the close reports that data may be lost.
  bool close() { return handle_.close().ok(); }

 private:
  // The cast comes before the multiplication so that the product is 64 bits wide. Record 3 starts
  // at byte 6180.
  static uint64_t offset(long n) { return static_cast<uint64_t>(n) * MACRO_RECORD_SIZE; }
  platform::FileHandle handle_;
};

// The macro file read from the program directory (the default) cannot be
// written there by a user who may not write that directory: the user's
// own directory is offered instead, made when it is missing, and the
// macros of the program directory's file are copied into the new file so
// that none is lost. True when the macro file is now the user's.
bool offer_user_macro_file() {
  const std::string& path = macro_path();
  const std::string& own_dir = settings.user_dir;
  // Only the file in the program directory is moved; one the user chose elsewhere is left where it
  // is.
  if (own_dir.empty() || settings.program_dir.empty() || path_dir_part(path) != settings.program_dir) return false;
  platform::Files& fs = platform::files();
  std::string found;
  const bool exists = fs.find_existing(path, &found).ok();
  // Nothing is offered when the directory can be written and the file is either missing or
  // writable too.
  if (platform::dir_writable(settings.program_dir) && (!exists || platform::file_writable(found))) return false;
  const std::string own = own_dir + path_file_part(path);
  MessagePage page{"Macro File",
                   "",
                   {"The program directory cannot be written:", settings.program_dir,
                    "Keep the macros in your own directory,", own}};
  if (message_page('Y', -1, page, {}, 0) != 'Y') return false;
  // Mode 0700 gives access to the owner alone.
  if (!platform::make_dirs(own_dir, 0700).ok()) return false;
  // A macro file already in the user's directory is taken as it stands and not overwritten by the
  // copy.
  if (exists && !fs.find_existing(own, &found).ok()) {
    // The program directory's macros come along into the new file.
    std::vector<uint8_t> bytes;
    platform::FileHandle in;
    if (!platform::FileHandle::open(fs, path, platform::Access::read, platform::Share::deny_none,
                                    platform::Create::open_existing, &in)
             .ok())
      return false;
    uint64_t size = 0;
    size_t got = 0;
    if (!fs.size(in.get(), &size).ok()) return false;
    bytes.resize(static_cast<size_t>(size));
    if (!fs.read(in.get(), 0, bytes.data(), bytes.size(), &got).ok() || got != bytes.size()) return false;
    platform::FileHandle out;
    size_t put = 0;
    if (!platform::FileHandle::open(fs, own, platform::Access::read_write, platform::Share::deny_none,
                                    platform::Create::create_new, &out)
             .ok())
      return false;
    // The close counts as part of the copy, because lost data may be reported only there.
    const bool ok = fs.write(out.get(), 0, bytes.data(), bytes.size(), &put).ok() && out.close().ok();
    // A partial copy must go: the next attempt would find it, take it for the user's finished file
    // and skip the copying.
    if (!ok) {
      (void)fs.remove(own);
      return false;
    }
  }
  // The path changes only once the new place is ready, so every failure above leaves the old file
  // in use.
  keyboard.macro_file_path = own;
  return true;
}

}  // namespace

// ---- playing ----

bool play_macro(uint16_t k) {
  // Refusing a macro that is already playing stops one that contains its own key from running
  // without end. The same test limits the nesting depth.
  if (macro_playing(k)) return false;
  MacroRecord& m = keyboard.current_macro;
  // macro_load writes m only when it finds the key, so an unassigned key leaves the current macro
  // as it was.
  if (!macro_load(k, m)) return false;
  begin_playback(k, m.keys, m.count);
  return true;
}

void macro_autostart() {
  if (keyboard.macro_file_path.empty()) return;
  play_macro(KB_SHIFT_F10);
}

namespace {

// The second key of a Ctrl+O macro: from the queue, else asked for.
uint16_t macro_second_key() {
  uint16_t k = 0;
  // The queue comes first so that a macro holding Ctrl+O and a second key plays without the
  // question appearing.
  if (!take_queued_key(k)) {
    info_box_open(9, 24, 3, "\n Macro prefix: enter 2nd macro\n key, or ESCape to abort ...", 32);
    present();
    do {
      wait_for_input();
      // 0 means that a prefix was dropped and no key came of it, so the wait goes on.
      k = read_key_raw();
    } while (k == 0);
    info_box_close();
  }
  if (k == KB_ESC) return 0;
  // The key table holds capital letters only; Ctrl+O then a and Ctrl+O then A are the same macro.
  return (k >= 'a' && k <= 'z') ? static_cast<uint16_t>(k - 'a' + 'A') : k;
}

}  // namespace

void macro_key(uint16_t k) {
  const uint16_t macro = k == KB_CTRL_O ? macro_second_key() : k;
  if (macro != 0) play_macro(macro);
}

// ---- loading and writing ----

bool macro_load(uint16_t k, MacroRecord& out) {
  if (macro_path().empty()) return false;
  auto* buffer = static_cast<uint8_t*>(mem_alloc(MACRO_RECORD_SIZE));
  if (!buffer) {
    msg_out_of_memory();
    return false;
  }
  ui_push(1);
  Window w;
  notice_window(w, 11, 20, 13, 58, " Reading Macros ", TITLE_TOP_CENTRE);
  window_puts(" Searching keyboard macros in file.");
  present();
  bool found = false;
  bool error = false;
  MacroFile file;
  if (file.open(MacroFile::Use::read, error)) {
    MacroRecord r;
    // A linear search from record 0: with two records for one key the first wins. A read fault
    // ends the loop as well, with error set.
    for (long n = 0; file.read(n, r, error, buffer); ++n) {
      if (r.key == k) {
        out = r;
        found = true;
        break;
      }
    }
    file.close();
  }
  window_close(&w);
  ui_pop();
  mem_free(buffer);
  // The error page waits until the notice is closed and its ui_push undone.
  if (error) file_error_page("File error while trying to read macro file.");
  return found;
}

bool macro_write(uint16_t k, const char* description) {
  MacroRecord& r = keyboard.current_macro;
  // Clears the record before the description is copied, so description must not point into
  // keyboard.current_macro. macro_menu passes a string of its own for this reason.
  r = MacroRecord{};
  r.key = k;
  std::strncpy(r.description, description ? description : "", MACRO_DESCRIPTION_MAX);
  r.description[MACRO_DESCRIPTION_MAX] = '\0';
  int n = 0;
  // The recording ends at its first 0, or at 1000 keys when it is full.
  while (n < MACRO_MAX_KEYS && keyboard.recording_buffer[n] != 0) {
    r.keys[n] = keyboard.recording_buffer[n];
    ++n;
  }
  r.count = static_cast<uint16_t>(n);

  // Must come before the open, since it may change the path that open uses. A refusal is not an
  // error: the save is then tried at the old path.
  offer_user_macro_file();
  MacroFile file;
  bool error = false;
  bool ok = file.open(MacroFile::Use::update_or_create, error);
  if (ok) {
    // The record of the same key is replaced in place; otherwise the new
    // one goes after the last whole record.
    long at = 0;
    // at stops on the record with the same key or just past the last whole one. With three records
    // and no match it is 3, so the new record goes to byte 6180. After a read fault nothing is
    // written.
    MacroRecord old;
    while (file.read(at, old, error) && old.key != k) ++at;
    ok = !error && file.write(at, r);
    // A failed close turns the save into a failure, since the data may not have reached the file.
    if (!file.close()) ok = false;
  }
  if (!ok) file_error_page("File error while trying to save to macro file.  Operation unsuccessful!");
  return ok;
}

// ---- recording ----

void macro_start_recording() {
  MessagePage page{"Macro Now Active", "",
                   {"Starting to record keystrokes for macro.", "Press Alt+= to stop recording keystrokes."}};
  // Shown before recording is switched on, so the key that dismisses the page does not become the
  // macro's first key.
  message_page('L', -1, page, {}, 0);
  MacroRecord& r = keyboard.current_macro;
  r.reserved = 0;
  r.key = 0;
  // An empty description is what the write screen will then propose for the new macro.
  std::memset(r.description, 0, sizeof r.description);
  r.count = 0;
  keyboard.recording = true;
  keyboard.recorded = 0;
  keyboard.recording_buffer[0] = 0;
}

void macro_stop_recording(bool limit) {
  // Switched off before the page appears, or the key answering it would be recorded.
  keyboard.recording = false;
  if (limit) beep_error();
  MessagePage page{"Macro Record No Longer Active", "", {"No further keystrokes will be recorded!"}};
  message_page('L', -1, page, {}, 0);
}

void macro_flash_recording() {
  ui_push(1);
  Window w;
  notice_window(w, 11, 22, 13, 57, " Recording Macro ", TITLE_TOP_LEFT);
  // Called before the key is stored, so the key being recorded is number recorded + 1.
  window_printf(" Recording keystroke %d of %d", keyboard.recorded + 1, MACRO_MAX_KEYS);
  present();
  // With a key already waiting the notice is shorter, so fast typing is held up less.
  wait_ticks(key_waiting() ? 2 : 3);
  window_close(&w);
  ui_pop();
}

// ---- the menu and its screens ----

bool macro_write_screen(uint16_t& key, std::string& description) {
  // key is set only when the screen is completed. On false the caller must not use it.
  ui_push(1);
  help_set({960});
  Window w;
  window_create(OPEN_PLAIN, 4, 0, normal_border_attr(), BORDER_DOUBLE, normal_attr(), 79, 20, &w);
  window_set_title(TITLE_TOP_CENTRE, " Write Macro Information ", &w);
  window_show(&w);
  window_puts(" Additional information is required before your macro can be saved.");
  window_puts("\n\n Supported macro keys are:");
  window_puts("\n\n (Single key)                 Shift F1-F10  (Shift F10 is autostart macro)");
  window_puts("\n (Two keys)     Ctrl+O then:  0-9, Alt0-9, A-Z, AltA-Z, AltF1-F10, CtrlF1-F10\n");
  window_puts_attr(message_attr(), "\n Important!  For Shift F1-F10 press 123456789 or 0=10             ");
  window_puts_attr(message_attr(), "\n             For Ctrl+O macros just enter keystroke without Ctrl+O");
  window_puts("\n\n Press the key to attach the macro to: ");
  // The positions behind both prompts are remembered so that the loop can jump back to either one.
  const int key_row = w.cursor_row;
  const int key_col = w.cursor_col;
  window_puts("\n\n Description? ");
  const int desc_row = w.cursor_row;
  const int desc_col = w.cursor_col;
  window_puts(description.c_str());
  window_puts("\n\n (Use \x18 to move from the description back to the choice of macro key.)");

  bool finished = false;
  for (;;) {
    window_goto(key_row, key_col, &w);
    cursor_show();
    uint16_t k = get_key_upper();
    if (k == KB_ESC) break;
    // A digit stands for a function key, each one 0x100 after the last: '3' gives KB_SHIFT_F1 +
    // 0x200, Shift+F3.
    if (k >= '1' && k <= '9') k = static_cast<uint16_t>(KB_SHIFT_F1 + (k - '1') * 0x100);
    else if (k == '0') k = KB_SHIFT_F10;
    window_goto(key_row, key_col, &w);
    // Wipes the name left by an earlier round, which may be longer than the new one.
    for (int i = key_col; i < w.inside_cols() - 1; ++i) window_putc(' ');
    window_goto(key_row, key_col, &w);
    const char* name = macro_key_name(k);
    if (!name) {
      beep_error();
      window_puts("Invalid key!");
      window_puts("\n Press any key to abandon the operation.");
      get_key();
      break;
    }
    window_puts(name);
    window_goto(desc_row, desc_col, &w);
    const int end = edit_line_until(MACRO_DESCRIPTION_MAX, 1, KB_ENTER, KB_F10, KB_ESC, KB_UP, nullptr, description);
    // Up goes back to the choice of key; the description typed so far stays in the string and is
    // offered again.
    if (end == KB_UP) continue;
    if (end == KB_ENTER || end == KB_F10) {
      key = k;
      finished = true;
    }
    break;
  }
  cursor_hide();
  window_close(&w);
  ui_pop();
  return finished;
}

void macro_show_names() {
  ui_push(1);
  help_set({930});
  Window w;
  window_create(OPEN_PLAIN, 0, 0, normal_border_attr(), BORDER_DOUBLE, normal_attr(), 79, 24, &w);
  window_set_title(TITLE_TOP_LEFT, " Show Macro Information ", &w);
  window_show(&w);
  cursor_hide();
  const char* heading = "      Key To Press                     Description of Macro\n";
  window_puts(heading);
  bool paused = false;
  bool ended = false;
  MacroFile file;
  bool error = false;
  const bool opened = file.open(MacroFile::Use::read, error);
  // Here a missing file is reported too, unlike in macro_load, because the user asked to see its
  // contents.
  error = !opened;
  if (opened) {
    MacroRecord r;
    int shown = 0;
    for (long n = 0; !ended && file.read(n, r, error); ++n) {
      paused = false;
      const char* name = macro_key_name(r.key);
      if (name)
        window_printf("\n  %-20s   %-50s", name, r.description);
      else
        window_puts("\n *** Unknown key stored in macro file ***");
      // A page holds 19 records. paused remembers that the last thing shown was this question, so
      // a file of exactly 19 records does not ask for a second key at its end.
      if (++shown % 19 == 0) {
        window_puts("\n\n  Press any key to continue.  Press Esc to exit... ");
        paused = true;
        if (get_key() == KB_ESC) {
          ended = true;
          break;
        }
        window_clear();
        window_puts(heading);
      }
    }
    file.close();
  }
  if (error && !ended) {
    window_printf("\n\n  Couldn't use %s!", macro_path().c_str());
    window_puts("\n  Correct the problem and try again!");
    // The error text needs its own wait for a key, even right after a page break.
    paused = false;
  }
  if (!ended && !paused) {
    window_puts("\n\n  Press any key to continue.");
    get_key();
  }
  window_close(&w);
  ui_pop();
}

// A bubble sort done in the file itself with two records in memory. Passes repeat until one makes
// no swap.
void macro_sort() {
  ui_push(1);
  offer_user_macro_file();
  Window w;
  notice_window(w, 8, 10, 15, 69, " Sorting Macros ", TITLE_TOP_CENTRE);
  cursor_hide();
  window_puts("\n\n           Sorting macros in key order.");
  window_puts("\n           On pass #");
  const int pass_row = w.cursor_row;
  const int pass_col = w.cursor_col;
  MacroFile file;
  bool error = false;
  // Opened without creating: sorting a missing file is an error, not a reason to make an empty
  // one.
  const bool opened = file.open(MacroFile::Use::update, error);
  for (int pass = 1; opened && !error; ++pass) {
    window_goto(pass_row, pass_col, &w);
    window_printf("%d", pass);
    present();
    bool swapped = false;
    MacroRecord a, b;
    // An empty file ends here without an error.
    if (!file.read(0, a, error)) break;
    for (long i = 0;; ++i) {
      if (!file.read(i + 1, b, error)) break;
      // a is the record now at position i. After a swap it sits at i + 1 and is carried on, so
      // keys 5, 3, 4 become 3, 4, 5 in one pass. Equal keys are not swapped: otherwise the passes
      // would never end, and their order decides which one macro_load finds.
      if (b.key < a.key) {
        if (!file.write(i, b) || !file.write(i + 1, a)) {
          error = true;
          break;
        }
        swapped = true;
      } else {
        a = b;
      }
    }
    if (error || !swapped) break;
    // Asked only between passes, when no swap is half done, so abandoning leaves every record in
    // the file, merely not fully ordered.
    if (key_waiting()) {
      beep_error();
      // Dropped so that the interrupting key does not answer the question itself.
      flush_keys();
      MessagePage page{"Abandon sorting?", "", {"OK to abandon sorting"}};
      if (message_page('Y', -1, page, {}, 0) == 'Y') break;
    }
  }
  if (opened && !file.close()) error = true;
  if (error) {
    window_printf("\n\n  Disk error!  Couldn't sort %s!", macro_path().c_str());
    window_puts("\n  Press any key to continue.");
    get_key();
  }
  window_close(&w);
  ui_pop();
}

void macro_menu_key(bool limit) {
  // During recording the menu key first ends the recording, so the keys used in the menu stay out
  // of the macro.
  if (keyboard.recording) macro_stop_recording(limit);
  macro_menu();
}

void macro_menu() {
  // Set for as long as the menu is up, including the screens opened from it, and cleared on the
  // single way out at the end.
  keyboard.macro_menu_open = true;
  const MessagePage menu{"Macro Menu",
                         "RWSCNE",
                         {"R  Record a Macro", "W  Write Macro to Macro File", "S  Show Macro Names",
                          "C  Change Macro Order (sort)", "N  New/Different Macro File", "E  Exit or Escape",
                          "Your selection (RWSCNE)? "}};
  for (bool open = true; open;) {
    const int choice = message_page(0, -1, menu, {900, 901}, 0);
    switch (choice) {
      case 'R':
        macro_start_recording();
        // The menu has to close here, since the keys to be recorded are meant for the program
        // beneath it.
        open = false;
        break;
      case 'W': {
        uint16_t key = 0;
        // A copy, because macro_write clears current_macro before it reads the description.
        std::string description = keyboard.current_macro.description;
        if (macro_write_screen(key, description)) macro_write(key, description.c_str());
        break;
      }
      case 'S':
        macro_show_names();
        break;
      case 'C':
        macro_sort();
        break;
      case 'N': {
        std::string path = macro_path();
        const MessagePage page{"Macro File", PATH_CHARS, {"Macro file? "}};
        if (message_page('S', -1, page, {910}, 0, &path, 60) == 0) {
          // Paths keep their case: names on this system are case-sensitive.
          path = path_from_user(path);
          while (!path.empty() && path.back() == ' ') path.pop_back();
          while (!path.empty() && path.front() == ' ') path.erase(0, 1);
          // The file is not opened here: a missing one counts as holding no macros until the first
          // save creates it, and with an empty path macro_load finds nothing.
          keyboard.macro_file_path = path;
        }
        break;
      }
      default:  // E and Esc
        open = false;
        break;
    }
  }
  keyboard.macro_menu_open = false;
}

}  // namespace ui
