// Reports: a form with a header, one detail area (the lines of its fields)
// and a footer, the detail area repeated down the page once per record.
#pragma once

#include <cstdint>
#include <string>

#include "print/print_job.h"
#include "print/record_walk.h"

namespace print {

constexpr int REPORT_BLANK_LINES_MAX = 255;
constexpr int PAGE_NUMBER_CELLS_MIN = 3;
constexpr int PAGE_NUMBER_CELLS_MAX = 20;
constexpr int CLOCK_MARKER_CELLS = 8;

constexpr const char* ONE_DETAIL_AREA_ONLY =
    "This Report Form only has enough room for one detail area.  Modify\n this form to allow space for at least 1 "
    "more detail area";
constexpr const char* INVALID_BLANK_LINES = "Invalid blank lines";
constexpr const char* TOO_MANY_BLANK_LINES =
    "Too many blank lines for this report.  Use a lower number\n to allow room for at least 1 more detail area";

// The blank lines after each detail area of the report being made or run;
// kept in its report file.
extern int16_t report_blank_lines;

// Where the parts of the report form lie, from its fields (in form order).
struct ReportLayout {
  int detail_first = 0;     // the line of the first field
  int last_field_line = 0;  // the line of the last field
  int base_height = 1;      // the lines from the first field's to the last field's
  int footer_first = 0;     // the first line below the fields with text from the second column on
  int detail_height = 1;    // base_height and the blank lines after it
  // The page number field: a run of 3 to 20 P cells in the header or the
  // footer; line -1 when the form has none.
  int page_line = -1;
  int page_column = 0;
  int page_width = 0;
};

// The report page being filled: the fields stand at the current detail
// slot, records already placed stay above it as protected text.
class ReportPage {
 public:
  // The layout check of the report form in memory: the layout with
  // blank_lines after each detail area, the time and date markers filled
  // in and the first page's number in place. 0, or -1 after the message
  // when the form has room for one detail area only.
  int check_layout(int blank_lines);
  const ReportLayout& layout() const { return layout_; }

  // The Report Definition's check of a number of blank lines: null when
  // it leaves room for a second detail area, else the message.
  const char* blank_lines_problem(int value) const;
  void set_blank_lines(int value);

  // After a record was placed in the fields: moves them to the next slot,
  // or, when the page is full, back to the first one. True when full.
  bool place_record();
  // True when records wait on a page that is not full.
  bool holds_records() const { return slot_ != layout_.detail_first; }
  // The lines from the current slot to the footer blanked, for the last
  // page.
  void blank_rest();
  // Prints the page, ends the printer page when the next would not fit on
  // it, and puts the next page's number in place. 0, or 1 when abandoned.
  int print(PrintJob& job);
  // Counts a page and writes the number of the next one into the page
  // number field.
  void number_page();
  // One more than the pages printed (the check numbered the first).
  uint32_t pages_printed() const { return pages_printed_; }
  int slot_first_line() const { return slot_; }

 private:
  void move_fields(int lines);
  void protect_field_cells(bool protect);
  void fill_markers(int first_line, int end_line);

  ReportLayout layout_;
  int slot_ = 0;
  uint32_t pages_printed_ = 0;
};

// Print-Report's run over the walk's records after the print setup and
// print_job_begin: each record placed in the page, each full page printed
// (the user asked about each until all), and the last page that holds
// records. 0 at the end, 27 when the user stopped, 1 when abandoned.
int print_report(PrintJob& job, ReportPage& page, RecordWalk& walk);

// The box Print-Report ends with.
std::string report_summary(uint32_t records_found, uint32_t pages_printed, int copies);

// What Print-Report does for each of its choices (U, E, N).
struct ReportSteps {
  bool load_file = false;          // load_report_file
  bool blank_lines_zero = false;   // a new report starts without blank lines
  bool choose_form = false;        // "Select Report Form"
  bool definition_dialog = false;  // "Report Definition"
  bool choose_index = false;       // "Select Report Index"
  bool query_dialog = false;       // the index value and selection criteria asked
  bool save_file = false;          // save_report_file
  bool stored_selection = false;   // the report's own criteria and index value
};
// The steps of a choice; none for any other letter.
ReportSteps report_steps(char choice);

// A stored report's selection (U): its criteria compiled and installed,
// then the first record by its index value when an index orders the
// records and the report has one, else the first selected record. 0 with
// that record current, 1 when no record is selected, -1 after a message.
int select_stored_report();

}  // namespace print
