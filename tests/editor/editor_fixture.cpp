// The shared fixture of the form editor's tests.
#include "tests/editor/editor_fixture.h"

#include <algorithm>
#include <cstring>

#include "editor/block.h"
#include "editor/cursor.h"
#include "editor/typing.h"
#include "platform/cp437.h"

namespace editor_test {

namespace {

// Takes the oldest answer off a queue. For queues whose elements are themselves optional the
// result has two levels: an empty outer value means the script ran out, an empty inner one means
// Escape. Callers that test both treat them alike, as a cancelled question.
template <typename T>
std::optional<T> next(std::deque<T>& answers, const char* what) {
  if (answers.empty()) {
    // ADD_FAILURE records the failure but lets the test run on, so every caller needs a fallback
    // for the missing answer.
    ADD_FAILURE() << "no answer scripted for " << what;
    return std::nullopt;
  }
  T value = answers.front();
  answers.pop_front();
  return value;
}

}  // namespace

bool ScriptedUi::confirm(const editor::MessageBox& box) {
  log.push_back(std::string("confirm:") + box.title);
  // Without a scripted answer the question counts as refused, so an unexpected confirmation does
  // not let the command go ahead.
  return next(yes_no, box.title).value_or(false);
}

bool ScriptedUi::ask_yes_no(const char* question) {
  log.push_back(std::string("ask:") + question);
  return next(yes_no, question).value_or(false);
}

bool ScriptedUi::ask_description(char* text, int size) {
  log.push_back(std::string("description:") + text);
  const auto answer = next(descriptions, "the description");
  if (!answer || !*answer) return false;
  // The whole buffer is cleared first and at most size - 1 bytes are copied, so the text always
  // ends in a zero byte; with a size of 10, nine characters are kept. The size must be at least 1.
  std::memset(text, 0, static_cast<size_t>(size));
  std::memcpy(text, (*answer)->data(), std::min<size_t>((*answer)->size(), static_cast<size_t>(size - 1)));
  return true;
}

bool ScriptedUi::choose_form_path(std::string& path) {
  log.push_back("path:" + path);
  const auto answer = next(paths, "the form path");
  if (!answer || !*answer) return false;
  path = **answer;
  return true;
}

bool ScriptedUi::ask_grid_steps(int& vertical, int& horizontal) {
  // The offered steps are noted before the answer overwrites them, so a dialog left with Escape is
  // recorded too.
  grid_offers.emplace_back(vertical, horizontal);
  const auto answer = next(grid_steps, "the grid steps");
  if (!answer || !*answer) return false;
  vertical = (*answer)->first;
  horizontal = (*answer)->second;
  return true;
}

int ScriptedUi::ask_palette_set() { return next(palette_sets, "the palette set").value_or(0); }
// The fallback 27 is the Escape key.
uint16_t ScriptedUi::ask_block_menu() { return next(block_menu_keys, "the block menu").value_or(27); }
int ScriptedUi::pick_character(const char* title) {
  chart_titles.emplace_back(title);
  return next(characters, title).value_or(-1);
}

void ScriptedUi::window_open(const char* title, int lines, int columns) {
  // Only one text window may be open at a time. The count is raised even when this check fails, so
  // that the matching window_close still balances it.
  EXPECT_EQ(windows_open, 0) << "a second window opened over " << (title ? title : "(untitled)");
  EXPECT_LE(lines, 25);
  EXPECT_LE(columns, 80);
  ++windows_open;
  window_text += std::string("[") + (title ? title : "") + "]";
}

void ScriptedUi::window_print(const std::string& text) {
  EXPECT_EQ(windows_open, 1) << "printed outside a window: " << text;
  window_text += text;
}

uint16_t ScriptedUi::window_key() {
  EXPECT_EQ(windows_open, 1);
  // Falling back to Escape gives a command that loops over keys a way out when the script is too
  // short.
  return next(window_keys, "a key in the window").value_or(27);
}

bool ScriptedUi::window_line(std::string& text, int size, const char* allowed) {
  EXPECT_EQ(windows_open, 1);
  // The offer is logged before the answer replaces the text, and a null list of allowed characters
  // is logged as empty.
  line_offers.push_back(text + "/" + std::to_string(size) + "/" + (allowed ? allowed : ""));
  const auto answer = next(window_lines, "a line in the window");
  if (!answer || !*answer) return false;
  text = **answer;
  return true;
}

void ScriptedUi::window_close() {
  EXPECT_EQ(windows_open, 1);
  --windows_open;
}

bool ScriptedUi::ask_fields(const editor::Prompt& prompt, std::string* values) {
  std::string offer = std::string(prompt.title) + ":";
  // The sizes describe the latest prompt alone, while field_offers keeps growing over the test.
  field_sizes.clear();
  for (size_t i = 0; i < prompt.fields.size(); ++i) {
    offer += (i ? "|" : "") + values[i];
    field_sizes.push_back(prompt.fields[i].size);
  }
  field_offers.push_back(offer);
  const auto answer = next(field_answers, prompt.title);
  if (!answer || !*answer) return false;
  EXPECT_EQ((*answer)->size(), prompt.fields.size());
  // The size check above does not stop the test, so the loop is bounded by both counts. Fields
  // without an answer keep the value they were offered with. The caller must supply one string for
  // each field of the prompt.
  for (size_t i = 0; i < prompt.fields.size() && i < (*answer)->size(); ++i) values[i] = (**answer)[i];
  return true;
}

bool ScriptedUi::choose_file(const char* title, std::string& path) {
  log.push_back(std::string("file:") + title);
  const auto answer = next(files, title);
  if (!answer || !*answer) return false;
  path = **answer;
  return true;
}

int ScriptedUi::resize_form() {
  const auto answer = next(sizes, "the form size");
  // Escape returns before the form is touched, with a result that differs from the 0 of an
  // accepted size.
  if (!answer || !*answer) return -10;
  // As the dialog of the form memory sets a size it accepted.
  forms::form.line_count = static_cast<int16_t>((*answer)->first);
  forms::form.column_count = static_cast<int16_t>((*answer)->second);
  forms::form_all_colours();
  forms::fit_window();
  return 0;
}
bool ScriptedUi::print_setup() { return next(print_choices, "print setup").value_or(false); }

void ScriptedUi::print_form_once() {
  std::string first;
  // The line is taken as raw CP437 bytes over the full width, trailing blanks included, so a test
  // must compare with padded text.
  for (int c = 0; c < forms::form.column_count; ++c) first += static_cast<char>(forms::form_char(0, c));
  printed.emplace_back(forms::form.kind, first);
}

bool ScriptedUi::logged(const std::string& entry) const {
  return std::find(log.begin(), log.end(), entry) != log.end();
}

std::string cp437(const std::string& text) {
  std::string out;
  std::string_view rest(text);
  while (!rest.empty()) {
    char32_t cp = 0;
    const int n = platform::decode_utf8(rest, cp);
    if (n <= 0) {
      // A length of zero or less would not move the view forward and the loop would never end, so
      // the conversion stops with what it has so far.
      ADD_FAILURE() << "not UTF-8: " << text;
      return out;
    }
    const int ch = platform::unicode_to_cp437(cp);
    if (ch < 0) ADD_FAILURE() << "no CP437 character for U+" << std::hex << static_cast<uint32_t>(cp);
    // The question mark holds the place of an unmapped character, so the characters after it keep
    // their columns.
    out += static_cast<char>(ch < 0 ? '?' : ch);
    rest.remove_prefix(static_cast<size_t>(n));
  }
  return out;
}

std::string utf8(const std::string& text) { return platform::cp437_to_utf8(text); }

void EditorTest::TearDown() {
  // An answer left over means that a command asked fewer questions than the test expected.
  EXPECT_TRUE(ui.yes_no.empty()) << "answers left over";
  EXPECT_TRUE(ui.window_keys.empty()) << "window keys left over";
  EXPECT_TRUE(ui.window_lines.empty()) << "window lines left over";
  EXPECT_TRUE(ui.field_answers.empty()) << "prompt answers left over";
  EXPECT_TRUE(ui.characters.empty()) << "chart answers left over";
  EXPECT_EQ(ui.windows_open, 0) << "a window was left open";
  FormsTest::TearDown();
}

void EditorTest::start(const std::vector<std::string>& lines, int columns) {
  std::vector<std::string> converted;
  // Conversion comes before set_form because a form cell holds one byte: a box character takes
  // three bytes in UTF-8 and would otherwise spread over three columns.
  for (const std::string& l : lines) converted.push_back(cp437(l));
  set_form(converted, columns);
  forms::form_all_colours();
  editor::editor_start(st);
  // Damage left by setting up the form is dropped, so that what a test finds was caused by its own
  // keys.
  st.damage = editor::Damage{};
}

void EditorTest::start_blank(int lines, int columns) {
  start(std::vector<std::string>(static_cast<size_t>(lines)), columns);
}

void EditorTest::press(editor::EditorCommand command) {
  // begin_key has to come before each command, as it does for a real key; the repeating overload
  // goes through here, so every repetition counts as a key of its own.
  editor::begin_key(st);
  command(st, ui);
}

void EditorTest::press(editor::EditorCommand command, int times) {
  for (int i = 0; i < times; ++i) press(command);
}

void EditorTest::type_text(const std::string& text) {
  for (char ch : cp437(text)) {
    editor::begin_key(st);
    // Where char is signed, bytes from 0x80 up would be negative, so they are cast to keep their
    // CP437 values.
    editor::type_character(st, ui, static_cast<uint8_t>(ch));
  }
}

void EditorTest::go(int line, int column) {
  editor::begin_key(st);
  editor::place_cursor(st, line, column);
}

void EditorTest::mark(int top, int left, int bottom, int right) {
  go(top, left);
  press(editor::block_start);
  go(bottom, right);
  press(editor::block_end);
}

// The same command runs twice: the first press remembers one end and the second acts on both.
void EditorTest::line_ends(editor::EditorCommand key, int line1, int column1, int line2, int column2) {
  go(line1, column1);
  press(key);
  go(line2, column2);
  press(key);
}

std::string EditorTest::line_text(int line) {
  // Blanks are removed while the line is still CP437, so a line holding only spaces comes back as
  // an empty string.
  std::string s = form_line(line);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return utf8(s);
}

std::vector<std::string> EditorTest::form_text() {
  std::vector<std::string> out;
  for (int l = 0; l < forms::form.line_count; ++l) out.push_back(line_text(l));
  return out;
}

int EditorTest::cursor_line() { return editor::cursor_form_line(); }
int EditorTest::cursor_column() { return editor::cursor_form_column(); }

}  // namespace editor_test
