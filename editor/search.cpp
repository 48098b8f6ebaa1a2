// Find and replace in the form editor.
#include "editor/search.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "editor/cursor.h"

namespace editor {

using forms::form;

namespace {

constexpr const char* SEARCH_LINES[] = {
    "Search from cursor location thru form",
    "for a text pattern and move to it.",
};
constexpr PromptField FIND_FIELDS[] = {{"Find", SEARCH_TEXT_SIZE}};
constexpr Prompt FIND_PROMPT{"Find Text", SEARCH_LINES, FIND_FIELDS};

constexpr const char* REPLACE_LINES[] = {
    "Search from cursor location thru form",
    "for a text pattern and replace it.",
};
constexpr PromptField REPLACE_FIELDS[] = {{"Find", SEARCH_TEXT_SIZE}, {"Replace", SEARCH_TEXT_SIZE}};
constexpr Prompt REPLACE_PROMPT{"Find and Replace Text", REPLACE_LINES, REPLACE_FIELDS};

constexpr const char* NOT_FOUND = "Find string not found";

bool matches_at(std::string_view text, int line, int column) {
  for (size_t i = 0; i < text.size(); ++i)
    if (forms::form_char(line, column + static_cast<int>(i)) != static_cast<uint8_t>(text[i])) return false;
  return true;
}

// Searches from the cursor for the text, saying so while it looks and
// when it finds nothing.
FormPlace search_from_cursor(EditorUi& ui, std::string_view text) {
  ui.wait_begin(nullptr, "Searching ...");
  const FormPlace place = find_in_form(text, cursor_form_line(), cursor_form_column());
  ui.wait_end();
  if (!place.found()) ui.error(NOT_FOUND);
  return place;
}

}  // namespace

FormPlace find_in_form(std::string_view text, int line, int column) {
  const int n = static_cast<int>(text.size());
  if (n == 0 || n > form.column_count) return {};
  const auto first = static_cast<uint8_t>(text[0]);
  for (int l = std::max(line, 0); l < form.line_count; ++l) {
    const int last_start = form.column_count - n;
    for (int c = l == line ? std::max(column, 0) : 0; c <= last_start; ++c)
      if (forms::form_char(l, c) == first && matches_at(text, l, c)) return {l, c};
  }
  return {};
}

void search_find(EditorState& st, EditorUi& ui) {
  std::string text = editor_memory.find_text;
  const bool asked = ui.ask_fields(FIND_PROMPT, &text);
  screen_covered(st);
  if (!asked) return;
  editor_memory.find_text = text;
  if (text.empty()) return;
  const FormPlace place = search_from_cursor(ui, text);
  if (!place.found()) return;
  centre_cursor(st, place.line, place.column + static_cast<int>(text.size()));
}

void text_replace(EditorState& st, EditorUi& ui) {
  std::string texts[2] = {editor_memory.find_text, editor_memory.replace_text};
  const bool asked = ui.ask_fields(REPLACE_PROMPT, texts);
  screen_covered(st);
  if (!asked) return;
  editor_memory.find_text = texts[0];
  editor_memory.replace_text = texts[1];
  const std::string& find = texts[0];
  const std::string& replacement = texts[1];
  if (find.empty()) return;
  const FormPlace place = search_from_cursor(ui, find);
  if (!place.found()) return;
  // The replacement goes over the match and on to the right as far as the
  // form reaches; old characters beyond its length stay.
  const int end = std::min<int>(place.column + static_cast<int>(replacement.size()), form.column_count);
  for (int c = place.column; c < end; ++c)
    put_cell(st, place.line, c, static_cast<uint8_t>(replacement[static_cast<size_t>(c - place.column)]), 0);
  st.damage.add(place.line, place.column, place.line, end - 1);
  // An empty replacement writes nothing; the cursor passes the match, as
  // Find would, so that the next Replace finds the next one.
  const size_t passed = replacement.empty() ? find.size() : replacement.size();
  centre_cursor(st, place.line, place.column + static_cast<int>(passed));
}

}  // namespace editor
