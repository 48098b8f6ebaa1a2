// Config-Files, Config-Other and Config-Memory.
#include "config/option_screens.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "config/config_save.h"
#include "platform/os.h"
#include "ui/dialogs.h"
#include "ui/filesel.h"
#include "ui/lineedit.h"
#include "ui/uistate.h"

namespace config {

namespace {

// Runs three prompts that edit settings and keep them only when the user accepts. Each dialog
// fills a Prompt with fields whose start texts come from edit_config, remembers the indexes that
// add returned, and hands the Prompt to run_prompt. Until that returns true edit_config is
// untouched, so Esc or a prompt that did not open changes no setting. Afterwards the texts are
// read back by index, converted and stored, and config_save ends the dialog. The memory prompt
// alone has a check that can refuse the typed values.
constexpr const char* YES_NO = "YNyn";
constexpr const char* DIGITS = "0123456789";
constexpr const char* LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// The letters of a date picture and the punctuation it may hold between them.
constexpr const char* DATE_CHARS = "CcYyMmDd`!#$%&'()*+,-./:;<=>?@[\\]^_{|}~";

// The fields of one prompt, each with a buffer of its own that holds the
// text being edited.
class Prompt {
 public:
  // Adds a field; its index.
  int add(int row, int col, int length, const char* label, const char* allowed, const std::string& start) {
    // One byte more than the field's length, all zero: strncpy copies at most length characters,
    // so the last byte stays NUL and a longer start text is cut. A field of 3 has a buffer of 4.
    texts_.emplace_back(static_cast<size_t>(length) + 1, '\0');
    std::strncpy(texts_.back().data(), start.c_str(), static_cast<size_t>(length));
    ui::DialogField f;
    f.row = static_cast<int16_t>(row);
    f.col = static_cast<int16_t>(col);
    f.max_len = static_cast<int16_t>(length);
    f.label = label;
    f.allowed = allowed;
    fields_.push_back(f);
    return static_cast<int>(fields_.size()) - 1;
  }
  int add_yes_no(int row, int col, const char* label, uint8_t value) {
    return add(row, col, 1, label, YES_NO, value ? "Y" : "N");
  }
  // The prompt's fields, ended by the entry of length 0.
  ui::DialogField* fields() {
    for (size_t i = 0; i < texts_.size(); ++i) fields_[i].value = texts_[i].data();
    // Ends the list once, even when called again. Call it only after the last add: the end entry
    // has no text, so a field added later would get an index one too high for texts_.
    if (fields_.empty() || fields_.back().max_len != 0) fields_.push_back(ui::DialogField{});
    return fields_.data();
  }
  std::string text(int field) const { return texts_[static_cast<size_t>(field)].data(); }
  uint8_t yes(int field) const {
    const char c = texts_[static_cast<size_t>(field)][0];
    return c == 'Y' || c == 'y';
  }
  // An empty field gives 0, as strtol finds no digits.
  long number(int field) const { return std::strtol(texts_[static_cast<size_t>(field)].data(), nullptr, 10); }

 private:
  std::vector<std::vector<char>> texts_;
  std::vector<ui::DialogField> fields_;
};

// Opens the prompt and runs it until it is accepted and accept() agrees;
// false after Esc or when it could not open. accept gets the prompt and
// shows its own message when it refuses.
template <typename Accept>
bool run_prompt(Prompt& p, int height, int width, const char* title, Accept accept) {
  // The entries point into p's buffers, so an edit is seen by accept through p. No field may be
  // added while the prompt is open.
  ui::DialogField* fields = p.fields();
  if (ui::dialog_open(height, width, fields, title) != 0) return false;
  for (;;) {
    if (ui::dialog_run(fields) == 27) return false;
    if (accept(p)) break;
  }
  ui::dialog_close(fields);
  return true;
}

// A settings field may fill its array with no NUL at the end, so the length is bounded by size.
std::string field_text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

void config_files_dialog() {
  ui::UiScope scope(1);
  ConfigRecord& e = edit_config;
  Prompt p;
  const int dir = p.add(1, 1, ui::PATH_MAX_CHARS, "Database pathname", ui::PATH_CHARS,
                        field_text(e.db_dir, sizeof e.db_dir));
  const int memo = p.add_yes_no(3, 1, "dBASE IV Memo files (Y/N)", e.dbase4_memo);
  // 0 shows as N, 1 as Y and every other value as A. The answer is turned back the same way below,
  // so a stored 7 comes back as 2.
  const char* listing = e.list_descriptions == 0 ? "N" : e.list_descriptions == 1 ? "Y" : "A";
  const int list = p.add(5, 1, 1, "Include descriptions when listing files (Yes/No/Ask)", "YyNnAa", listing);
  if (!run_prompt(p, 5, 68, "Configure File Options", [](Prompt&) { return true; })) return;

  // A directory keeps its case; "\" typed is read as "/", and the
  // directory ends in "/". The forms are looked for in the same place.
  std::string path = platform::with_slash(ui::path_from_user(p.text(dir)));
  // The added slash can make a path of PATH_MAX_CHARS characters one too long; it is then kept
  // without the slash.
  if (path.size() > ui::PATH_MAX_CHARS) path = ui::path_from_user(p.text(dir));
  set_text_field(e.db_dir, sizeof e.db_dir, path);
  set_text_field(e.form_dir, sizeof e.form_dir, path);
  e.dbase4_memo = p.yes(memo);
  const char answer = p.text(list)[0];
  // Only N and Y are tested, in either case, so A gives 2 and so does an emptied field.
  e.list_descriptions = (answer == 'N' || answer == 'n') ? 0 : (answer == 'Y' || answer == 'y') ? 1 : 2;
  config_save();
}

void config_other_dialog() {
  ui::UiScope scope(1);
  ConfigRecord& e = edit_config;
  Prompt p;
  const int deleted = p.add_yes_no(1, 1, "Use deleted records (Y/N)", e.use_deleted_records);
  const int beep_error = p.add_yes_no(3, 1, "Beep on error (Y/N)", e.beep_on_error);
  const int beep_save = p.add_yes_no(5, 1, "Beep on record save (Y/N)", e.beep_on_save);
  const int recalc = p.add_yes_no(7, 1, "Auto Recalc (Y/N)", e.auto_recalc);
  // A level above 4 starts as 4, which fits the single digit and the allowed characters.
  const int help = p.add(9, 1, 1, "Help level (0=least help, to 4=most help)", "01234",
                         std::to_string(e.help_level > 4 ? 4 : e.help_level));
  // The remainder keeps the start text within three digits: 1005 starts as 5, and accepting the
  // prompt stores that 5.
  const int blank = p.add(11, 1, 3, "Screen blank time (in minutes, 0=never)", DIGITS,
                          std::to_string(e.blank_minutes % 1000));
  const int date = p.add(13, 1, 8, "User date format", DATE_CHARS, field_text(e.date_format, sizeof e.date_format));
  const int locked = p.add_yes_no(15, 1, "Network: Display records even when locked (Y/N)", e.show_locked_records);
  if (!run_prompt(p, 15, 58, "Configure Other Options", [](Prompt&) { return true; })) return;

  e.use_deleted_records = p.yes(deleted);
  e.beep_on_error = p.yes(beep_error);
  e.beep_on_save = p.yes(beep_save);
  e.auto_recalc = p.yes(recalc);
  e.help_level = static_cast<uint16_t>(p.number(help));
  // At most three digits were typed, so the value is 0 to 999 and fits uint16_t. An emptied field
  // stores 0, which the label gives as never.
  e.blank_minutes = static_cast<uint16_t>(p.number(blank));
  std::string picture = p.text(date);
  // The prompt takes both cases but the picture is kept in capitals: mm/dd/yy becomes MM/DD/YY.
  // Punctuation passes unchanged.
  for (char& c : picture)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  set_text_field(e.date_format, sizeof e.date_format, picture);
  e.show_locked_records = p.yes(locked);
  config_save();
}

// The height is tested first, so it is the one reported when both are wrong. The two ranges
// together allow more than the product does: 258 x 254 is 65532 and passes, while 259 x 254 is
// 65786 and is refused.
const char* form_size_refusal(int height, int width) {
  if (height < 64 || height > 999) return "Invalid Max Form Height";
  if (width < 60 || width > 254) return "Invalid Max Form Width";
  if (static_cast<long>(height) * width > 65535)
    return "Invalid form dimensions.  Height x Width\n must be less than or equal to 65535";
  return nullptr;
}

void config_memory_dialog() {
  ui::UiScope scope(1);
  ConfigRecord& e = edit_config;
  Prompt p;
  const int height = p.add(1, 1, 3, "Max Form Height (64-999)", DIGITS, std::to_string(e.max_form_lines % 1000));
  const int width = p.add(1, 35, 3, "Max Form Width (60-254)", DIGITS, std::to_string(e.max_form_columns % 1000));
  const int memo = p.add_yes_no(3, 1, "Swap QUORL out of memory before running memo editor (Y/N)", e.swap_for_memo);
  const int shell = p.add_yes_no(5, 1, "Swap QUORL out of memory before running DOS shell (Y/N)", e.swap_for_shell);
  const int ems = p.add_yes_no(7, 1, "Use Expanded Memory (EMS) for swapping (Y/N)", e.swap_use_ems);
  // A drive of 0 shows as an empty field, and an emptied field goes back to 0 below.
  const int drive = p.add(9, 1, 1, "Swap drive", LETTERS, e.swap_drive ? std::string(1, e.swap_drive) : "");
  // The sizes are checked before anything is kept; a refusal leaves the
  // values as typed for the user to mend.
  auto sizes_ok = [height, width](Prompt& q) {
    // An empty size reads as 0 and fails the lower limit, so neither size can be left blank.
    const char* refusal = form_size_refusal(static_cast<int>(q.number(height)), static_cast<int>(q.number(width)));
    if (refusal) ui::error_box(refusal);
    return refusal == nullptr;
  };
  if (!run_prompt(p, 12, 66, "Configure Memory", sizes_ok)) return;

  // The casts lose nothing, as sizes_ok has held the height to 999 and the width to 254.
  e.max_form_lines = static_cast<uint16_t>(p.number(height));
  e.max_form_columns = static_cast<uint16_t>(p.number(width));
  e.swap_for_memo = p.yes(memo);
  e.swap_for_shell = p.yes(shell);
  e.swap_use_ems = p.yes(ems);
  e.swap_drive = p.text(drive).empty() ? 0 : p.text(drive)[0];
  config_save();
}

}  // namespace config
