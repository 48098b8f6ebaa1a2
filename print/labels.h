// Labels: a small form holding one record, printed several across a sheet,
// each label tidied (fields pulled together, empty lines dropped) on its own.
#pragma once

#include "config/config_record.h"
#include "print/output.h"
#include "print/print_job.h"
#include "print/print_options.h"
#include "print/record_walk.h"

namespace print {

// The label settings of Print-Labels and the record menu's label, kept
// while the program runs.
struct LabelSettings {
  int labels_across = 1;
  bool auto_positioning = false;    // "Automatic field positioning (Y/N)"
  bool remove_blank_lines = false;  // "Remove blank lines (Y/N)"
  bool tidying() const { return auto_positioning || remove_blank_lines; }
};
extern LabelSettings label_settings;

constexpr const char* LABEL_FORM_TOO_LARGE =
    "Label form is larger than half of maximum form size.\n See Help (F1) for further details";
constexpr const char* LABEL_FORM_TOO_LARGE_ONE = "Label form is larger than half of maximum form size";
constexpr const char* INVALID_LABELS_ACROSS = "Invalid number of labels accross";
constexpr const char* TOO_MANY_LABELS_ACROSS =
    "Number of labels accross cannot be greater than the maximum form width\n divided by the current form width.  "
    "See Help (F1) for further details";

// The label form in memory may use the upper half of form memory only: the
// lower half keeps the untouched label and the labels of a row. Null when
// it fits, else the message (the record menu's shorter one for one label).
const char* label_form_problem(bool one_label);
// Null when n labels of the form's width fit across form memory, else the
// message.
const char* labels_across_problem(int n);

// Pulls the fields of each line together: a field after blanks moves left
// to one blank after the text before it (onto an empty field's place).
void auto_position_fields();
// Drops every line without a visible character; the lines below move up.
void remove_blank_lines();
// Both, as the settings ask.
void tidy_label(const LabelSettings& settings);

// Print-Labels after its dialogs: the walk's records printed as labels,
// settings.labels_across in a row, an incomplete last row as wide as its
// labels. 0 at the end of the records, 27 when the user stopped, 1 when
// printing was abandoned, -1 at once for a label form or a number across
// that the checks above refuse.
int print_labels(PrintJob& job, const LabelSettings& settings, RecordWalk& walk);

// The record menu's label: the current record (in the label form) tidied
// and printed as one job; the label form is put back afterwards. The
// result of print_current_form (the end of the job goes to *summary when
// it is given), or -1 at once for a label form too large.
int print_one_label(const config::ConfigRecord& config, const PrintOptions& options, PrintOutput& output,
                    PrintMonitor& monitor, const LabelSettings& settings, JobSummary* summary = nullptr);

}  // namespace print
