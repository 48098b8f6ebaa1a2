// Reports: the layout of the report form, placing records down the page,
// page numbers, the date and time markers and Print-Report's run.
#include "print/report.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "database/navigate.h"
#include "database/search.h"
#include "engine/index.h"
#include "engine/table.h"
#include "expr/expr.h"
#include "forms/form.h"
#include "forms/workspace.h"
#include "ui/dialogs.h"

namespace print {

// Shared by the whole run: load_report_file and report_definition set it, check_layout receives
// it, and current_report writes it to the file.
int16_t report_blank_lines = 0;

namespace {

using forms::form;
using forms::form_char;
using forms::workspace;

uint8_t upper(uint8_t c) { return static_cast<uint8_t>(std::toupper(c)); }

// The text of a clock function ("time()", "dtoc(date())") through the
// expression language, at most 8 characters; "" when it failed.
std::string clock_text(const char* expression) {
  // The expression must give a character result. Its length is held to 0 to 8, and strnlen also
  // stops at a NUL, so no byte past the result's end is read.
  const char* r = expr_evaluate_text(expression);
  if (!r || expr_result_type() != 'C') return "";
  const int length = std::clamp(expr_result_length(), 0, CLOCK_MARKER_CELLS);
  return std::string(r, strnlen(r, static_cast<size_t>(length)));
}

// Text shorter than cells is padded with spaces, so an older, longer value is wiped out. Cells
// past the right edge of the form are dropped.
void write_cells(int line, int column, const std::string& text, int cells) {
  for (int k = 0; k < cells && column + k < form.column_count; ++k)
    form_char(line, column + k) = static_cast<uint8_t>(k < static_cast<int>(text.size()) ? text[k] : ' ');
}

}  // namespace

int ReportPage::check_layout(int blank_lines) {
  const forms::Workspace& w = workspace;
  // Starting from a fresh layout puts page_line back to -1, so a page number field found in an
  // earlier form is not kept.
  layout_ = ReportLayout{};
  pages_printed_ = 0;
  if (w.form_field_count <= 0) {
    ui::error_box(ONE_DETAIL_AREA_ONLY);
    return -1;
  }
  ReportLayout& l = layout_;
  l.detail_first = w.form_fields[0].line;
  l.last_field_line = w.form_fields[w.form_field_count - 1].line;
  l.base_height = l.last_field_line - l.detail_first + 1;
  // line_count doubles as "no footer found yet": the outer loop runs while it stands, and a form
  // without footer text keeps it, leaving every line below the fields to the detail area.
  l.footer_first = form.line_count;
  for (int line = l.last_field_line + 1; line < form.line_count && l.footer_first == form.line_count; ++line)
    for (int c = 1; c < form.column_count; ++c)
      if (form_char(line, c) != ' ') {
        l.footer_first = line;
        break;
      }
  slot_ = l.detail_first;
  if (l.footer_first - l.last_field_line - 1 < blank_lines + l.base_height) {
    ui::error_box(ONE_DETAIL_AREA_ONLY);
    return -1;
  }
  l.detail_height = l.base_height + blank_lines;
  // The header and the footer are searched, but not the detail area, where a run of T, D or P
  // stays as it is. This must come before number_page, which needs the place found here.
  fill_markers(0, l.detail_first);
  fill_markers(l.footer_first, form.line_count);
  number_page();
  return 0;
}

// The time and date over the first 8 cells of a run of at least 8 T or D,
// and the place of the page number: the first run of 3 or more P.
void ReportPage::fill_markers(int first_line, int end_line) {
  const std::string time = clock_text("time()");
  const std::string date = clock_text("dtoc(date())");
  for (int line = first_line; line < end_line; ++line) {
    int c = 0;
    while (c < form.column_count) {
      // Case is ignored, so "PpP" is one run of three.
      const uint8_t letter = upper(form_char(line, c));
      int end = c + 1;
      while (end < form.column_count && upper(form_char(line, end)) == letter) ++end;
      const int run = end - c;
      // A run of 10 T gets the time in its first 8 cells and keeps its last two letters.
      if (letter == 'T' && run >= CLOCK_MARKER_CELLS) {
        write_cells(line, c, time, CLOCK_MARKER_CELLS);
      } else if (letter == 'D' && run >= CLOCK_MARKER_CELLS) {
        // Both markers are overwritten in the form itself, so the time and date stay the same on
        // every page of the run.
        write_cells(line, c, date, CLOCK_MARKER_CELLS);
      } else if (letter == 'P' && run >= PAGE_NUMBER_CELLS_MIN && layout_.page_line < 0) {
        layout_.page_line = line;
        layout_.page_column = c;
        layout_.page_width = std::min(run, PAGE_NUMBER_CELLS_MAX);
      }
      c = end;
    }
  }
}

// Works from base_height, not the current detail_height, so a value can be tried and refused
// without changing the layout.
const char* ReportPage::blank_lines_problem(int value) const {
  if (value < 0 || value > REPORT_BLANK_LINES_MAX) return INVALID_BLANK_LINES;
  if (layout_.footer_first - layout_.last_field_line - 1 < value + layout_.base_height) return TOO_MANY_BLANK_LINES;
  return nullptr;
}

// Counted from base_height each time, so calling it again replaces the blank lines instead of
// adding to them.
void ReportPage::set_blank_lines(int value) { layout_.detail_height = layout_.base_height + value; }

// A negative count moves the fields up. The workspace's own field list is changed, so the next
// record lands where the fields now stand.
void ReportPage::move_fields(int lines) {
  for (int i = 0; i < workspace.form_field_count; ++i)
    workspace.form_fields[i].line = static_cast<int16_t>(workspace.form_fields[i].line + lines);
}

void ReportPage::protect_field_cells(bool protect) {
  for (int i = 0; i < workspace.form_field_count; ++i) {
    const forms::FormField& f = workspace.form_fields[i];
    // Fields outside the form's lines are skipped and wide ones cut at the right edge, so no cell
    // outside the form is touched.
    if (f.line < 0 || f.line >= form.line_count) continue;
    for (int c = f.column; c < f.column + f.width && c < form.column_count; ++c) {
      forms::CellAttr& a = forms::form_attr(f.line, c);
      a = protect ? static_cast<forms::CellAttr>(a | forms::ATTR_PROTECTED)
                  : static_cast<forms::CellAttr>(a & ~forms::ATTR_PROTECTED);
      forms::form_cell_colour(f.line, c);
    }
  }
}

bool ReportPage::place_record() {
  // The order matters: the cells are protected at the old place before the fields move, and
  // unprotected at the new place afterwards.
  const int height = layout_.detail_height;
  // The record stays where it is as text of the page.
  protect_field_cells(true);
  if (slot_ + 2 * height - 1 < layout_.footer_first) {
    // The next slot starts as a copy of the first; only the fields' cells
    // at their new place take values.
    for (int l = 0; l < height; ++l)
      for (int c = 0; c < form.column_count; ++c) {
        // The attributes are copied too, and the first slot is already protected by then, so the
        // copy's field cells must be unprotected below.
        form_char(slot_ + height + l, c) = form_char(layout_.detail_first + l, c);
        forms::form_attr(slot_ + height + l, c) = forms::form_attr(layout_.detail_first + l, c);
        forms::form_cell_colour(slot_ + height + l, c);
      }
    move_fields(height);
    slot_ += height;
    protect_field_cells(false);
    return false;
  }
  // In the same example this moves the fields by 5 - 17 = -12. The page's text is still in the
  // form, so it must be printed before the next record is placed.
  move_fields(layout_.detail_first - slot_);
  slot_ = layout_.detail_first;
  protect_field_cells(false);
  return true;
}

void ReportPage::blank_rest() {
  // slot_ is the slot still waiting for a record, so the records above it are left alone.
  for (int l = slot_; l < layout_.footer_first && l < form.line_count; ++l)
    for (int c = 0; c < form.column_count; ++c) {
      form_char(l, c) = ' ';
      forms::form_attr(l, c) = 0;
      forms::form_cell_colour(l, c);
    }
}

void ReportPage::number_page() {
  // Counted even when the form has no page number field, because the summary uses the count.
  ++pages_printed_;
  if (layout_.page_line < 0) return;
  char text[PAGE_NUMBER_CELLS_MAX + 16];
  // Padding to 20 characters fills the widest field, so page 7 in a 3-cell field is written as "7"
  // and two spaces.
  std::snprintf(text, sizeof text, "%-20lu", static_cast<unsigned long>(pages_printed_));
  write_cells(layout_.page_line, layout_.page_column, text, layout_.page_width);
}

int ReportPage::print(PrintJob& job) {
  if (job.print_record() != 0) return 1;
  const int lines_per_page = job.options().lines_per_page > 0 ? job.options().lines_per_page : 66;
  // With 66 lines a page and a 30-line form, line_on_page at 60 leaves 6 lines, so the printer
  // page is ended before the next form.
  if (lines_per_page - print_state.line_on_page < form.line_count) job.finish_page();
  // Done after printing, so the page just printed carried its own number.
  number_page();
  return 0;
}

int print_report(PrintJob& job, ReportPage& page, RecordWalk& walk) {
  RunQuestion question("Print this page", "Printing all report pages ...");
  while (walk.place()) {
    // Counted when placed, so records on a page the user then skips are in the total too.
    job.record_printed();
    if (page.place_record()) {
      const RunQuestion::Answer answer = question.ask(walk);
      if (answer == RunQuestion::Answer::stop) return 27;
      // A skipped page does not reach number_page, so the next page takes its number and printed
      // pages stay numbered without gaps.
      if (answer == RunQuestion::Answer::print && page.print(job) != 0) return 1;
    }
    question.searching(walk);
    if (!walk.advance()) break;
  }
  // After a page that filled exactly, slot_ is back at the first slot, so no empty last page is
  // offered. A partly filled page is offered even when place or advance failed.
  if (page.holds_records()) {
    page.blank_rest();
    if ((question.all() || walk.ask_yes_no("Print this last page (Y/N)? ")) && page.print(job) != 0) return 1;
  }
  return 0;
}

std::string report_summary(uint32_t records_found, uint32_t pages_printed, int copies) {
  char text[200];
  std::snprintf(text, sizeof text,
                "\n Records found: %lu.\n Pages printed: %lu.  Copies of each: %d.\n\n Printing Complete.  Press any "
                "key to continue ... ",
                static_cast<unsigned long>(records_found), static_cast<unsigned long>(pages_printed), copies);
  return text;
}

ReportSteps report_steps(char choice) {
  ReportSteps s;
  switch (std::toupper(static_cast<unsigned char>(choice))) {
    case 'U':
      s.load_file = true;
      s.stored_selection = true;
      break;
    case 'E':
    case 'N':
      // The switch uppercases the letter just for its own test, so both cases are compared here. E
      // keeps the blank lines loaded from the file, while N starts from zero.
      s.load_file = choice == 'E' || choice == 'e';
      s.blank_lines_zero = !s.load_file;
      s.choose_form = s.definition_dialog = s.choose_index = s.query_dialog = s.save_file = true;
      break;
    default: break;
  }
  return s;
}

int select_stored_report() {
  // Comes first because the filtered moves below depend on the installed criteria.
  if (database::ask_selection_criteria() != 0) return -1;
  const forms::Workspace& w = workspace;
  const bool ordered = w.active_index >= 0 && engine::index_handle(w.active_index) != nullptr;
  int r = 0;
  if (ordered && !database::selection.query_value.empty()) {
    const int s = database::seek_index_value(database::selection.query_value);
    if (s < 0) return -1;
    if (s == engine::SEEK_EOF) return 1;
    // The seek looks at the index value alone, so the record it stops on may fail the criteria;
    // then the next record that passes is taken.
    const int f = engine::table_filtered();
    if (f < 0) return -1;
    if (f > 0) r = engine::table_skip_filtered(1);
  } else {
    r = engine::table_top_filtered();
  }
  if (r < 0) return -1;
  return r == engine::MOVE_OK ? 0 : 1;
}

}  // namespace print
