// Labels: tidying a label, the rows of labels across and Print-Labels' run.
#include "print/labels.h"

#include <algorithm>

#include "forms/form.h"
#include "forms/workspace.h"

namespace print {

LabelSettings label_settings;

namespace {

using forms::form;
using forms::form_attr;
using forms::form_char;

int half_lines() { return form.max_form_lines / 2; }

// Copies one cell, character and attribute, within form memory.
void copy_cell(int from_line, int from_column, int to_line, int to_column) {
  form_char(to_line, to_column) = form_char(from_line, from_column);
  form_attr(to_line, to_column) = form_attr(from_line, from_column);
  forms::form_cell_colour(to_line, to_column);
}

void blank_cell(int line, int column) {
  form_char(line, column) = ' ';
  form_attr(line, column) = 0;
  forms::form_cell_colour(line, column);
}

bool line_is_blank(int line) {
  for (int c = 0; c < form.column_count; ++c)
    if (form_char(line, c) != ' ') return false;
  return true;
}

// Moves width cells of line from column from to the columns from to on
// (to < from); the cells the move leaves are blanked.
void move_left(int line, int from, int to, int width) {
  for (int k = 0; k < width && from + k < form.column_count; ++k) copy_cell(line, from + k, line, to + k);
  for (int c = std::max(to + width, from); c < from + width && c < form.column_count; ++c) blank_cell(line, c);
}

// The labels of one row: each label but the last waits in the row buffer
// (the lower half of form memory, beside the saved label) at its place in
// the row; the last is printed with them.
class LabelRow {
 public:
  LabelRow(PrintJob& job, int across) : job_(job), across_(across), width_(form.column_count) {}

  bool empty() const { return waiting_ == 0; }

  // The label in the form joins the row; a full row is printed. 0, or 1
  // when printing was abandoned.
  int add() {
    if (waiting_ < across_ - 1) {
      for (int l = 0; l < form.line_count; ++l)
        for (int c = 0; c < width_; ++c) copy_cell(l, c, half_lines() + l, width_ * (waiting_ + 1) + c);
      ++waiting_;
      return 0;
    }
    // The last label moves to its place; the waiting ones go before it.
    for (int l = 0; l < form.line_count; ++l)
      for (int c = width_ - 1; c >= 0; --c) copy_cell(l, c, l, c + width_ * waiting_);
    return print_row(waiting_ + 1);
  }

  // An incomplete last row, as wide as its labels.
  int flush() { return empty() ? 0 : print_row(waiting_); }

 private:
  int print_row(int labels) {
    for (int l = 0; l < form.line_count; ++l)
      for (int c = 0; c < width_ * waiting_; ++c) copy_cell(half_lines() + l, width_ + c, l, c);
    form.column_count = static_cast<int16_t>(labels * width_);
    const int r = job_.print_record();
    form.column_count = static_cast<int16_t>(width_);
    for (int l = 0; l < form.line_count; ++l)
      for (int c = width_; c < labels * width_; ++c) blank_cell(l, c);
    waiting_ = 0;
    if (r != 0) return 1;
    job_.record_printed(static_cast<uint32_t>(labels));
    return 0;
  }

  PrintJob& job_;
  int across_;
  int width_;
  int waiting_ = 0;
};

// The label form kept in the lower half of form memory, and put back.
void save_label_form() {
  for (int l = 0; l < form.line_count; ++l)
    for (int c = 0; c < form.column_count; ++c) copy_cell(l, c, half_lines() + l, c);
}

void restore_label_form() {
  for (int l = 0; l < form.line_count; ++l)
    for (int c = 0; c < form.column_count; ++c) copy_cell(half_lines() + l, c, l, c);
}

}  // namespace

const char* label_form_problem(bool one_label) {
  if (form.line_count <= half_lines()) return nullptr;
  return one_label ? LABEL_FORM_TOO_LARGE_ONE : LABEL_FORM_TOO_LARGE;
}

const char* labels_across_problem(int n) {
  if (n < 1) return INVALID_LABELS_ACROSS;
  if (form.column_count <= 0 || n > form.max_form_columns / form.column_count) return TOO_MANY_LABELS_ACROSS;
  return nullptr;
}

void auto_position_fields() {
  const forms::Workspace& w = forms::workspace;
  int i = 0;
  while (i < w.form_field_count) {
    const int line = w.form_fields[i].line;
    int previous = w.form_fields[i].column;  // where the field before stands now
    int next = i + 1;
    for (; next < w.form_field_count && w.form_fields[next].line == line; ++next) {
      const forms::FormField& f = w.form_fields[next];
      int column = f.column;
      const int left = f.column - 1;
      if (line < form.line_count && left >= 0 && (!forms::form_protected(line, left) || form_char(line, left) == ' ')) {
        int j = left;
        while (j >= previous && form_char(line, j) == ' ') --j;
        column = j >= previous ? j + 2 : previous;
        if (column < f.column) move_left(line, f.column, column, f.width);
        else column = f.column;
      }
      previous = column;
    }
    i = next;
  }
}

void remove_blank_lines() {
  const int lines = form.line_count;
  int removed = 0;
  int l = 0;
  while (l < lines - removed) {
    if (!line_is_blank(l)) {
      ++l;
      continue;
    }
    for (int k = l; k < lines - 1; ++k)
      for (int c = 0; c < form.column_count; ++c) copy_cell(k + 1, c, k, c);
    for (int c = 0; c < form.column_count; ++c) blank_cell(lines - 1, c);
    ++removed;
  }
}

void tidy_label(const LabelSettings& settings) {
  if (settings.auto_positioning) auto_position_fields();
  if (settings.remove_blank_lines) remove_blank_lines();
}

int print_labels(PrintJob& job, const LabelSettings& settings, RecordWalk& walk) {
  // The saved label and the row live in the lower half of form memory.
  if (label_form_problem(false) || labels_across_problem(settings.labels_across)) return -1;
  if (settings.tidying()) save_label_form();
  const int across = std::max(1, settings.labels_across);
  LabelRow row(job, across);
  RunQuestion question("Print this label record", "Printing all selected label records ...");
  int result = 0;
  while (walk.place()) {
    const RunQuestion::Answer answer = question.ask(walk);
    if (answer == RunQuestion::Answer::stop) {
      result = 27;
      break;
    }
    if (answer == RunQuestion::Answer::print) {
      tidy_label(settings);
      int r = 0;
      if (across == 1) {
        r = job.print_record();
        if (r == 0) job.record_printed();
      } else {
        r = row.add();
      }
      if (settings.tidying()) restore_label_form();
      if (r != 0) return 1;
    }
    question.searching(walk);
    if (!walk.advance()) break;
  }
  // The labels of an incomplete row were chosen: they are printed even
  // when the user stopped before the row was full.
  if (row.flush() != 0) return 1;
  if (settings.tidying()) restore_label_form();
  return result;
}

int print_one_label(const config::ConfigRecord& config, const PrintOptions& options, PrintOutput& output,
                    PrintMonitor& monitor, const LabelSettings& settings, JobSummary* summary) {
  if (label_form_problem(true)) return -1;
  if (settings.tidying()) save_label_form();
  tidy_label(settings);
  const int r = print_current_form(config, options, output, monitor, summary);
  if (settings.tidying()) restore_label_form();
  return r;
}

}  // namespace print
