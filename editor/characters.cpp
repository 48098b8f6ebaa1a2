// The character chart's Alt-A, printer command markers and the date and
// time feed.
#include "editor/characters.h"

#include <cstdlib>

#include "editor/typing.h"
#include "platform/keycodes.h"

namespace editor {

using forms::form;

// Turns menu answers into characters and puts them into the form at the cursor. A chart character
// or a printer marker goes through type_character like a typed key, while a date or time is
// formatted from the clock and written cell by cell. The formatting and parsing functions touch
// neither the form nor the screen; the commands at the end open the windows and call them. The
// last marker number and date and time formats are kept in editor_memory and offered again next
// time.
const char* const PRINTER_MARKER_TITLE = "Add Greek Character";
const char* const PRINTER_MARKER_QUESTION = "\n\n Add which command/greek character (1-15)? ";

namespace {

// Beside the table, one line a row from the first.
constexpr const char* MARKER_NOTES[PRINTER_MARKERS] = {
    "Printers other than the",
    "LaserJet use them for",
    "escape sequences.",
    "",
    "The LaserJet type E",
    "printer allows macros.",
    "",
    "x is p=portrait or",
    "l=landscape.",
};

constexpr const char* MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr const char* DATE_MENU =
    "\n 0  mm/dd/yy\n 1  mm-dd-yy\n 2  yy-mm-dd\n 3  mmddyy\n 4  yymmdd\n 5  dd mmm yy\n 6  Julian"
    "\n 7  dd/mm/yy\n 8  dd:mm:yy\n 9  ddmmyy\n A  yy/mm/dd\n B  yy:mm:dd\n C  mm:dd:yy"
    "\n\n Press (0-9, A-C)? ";
constexpr const char* TIME_MENU =
    "\n 0  hh:mm:ss  24hr format\n 1  hh:mm     24hr format\n 2  hh:mm:ss  AM/PM  12hr"
    "\n 3  hh:mm     AM/PM  12hr\n\n Press your selection (0-3)? ";

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Counts the days before the month and adds the day, plus one from March on in a leap year: 1
// March is day 60 in 1995 and 61 in 1996. A month outside 1 to 12 counts as January, which keeps
// the index inside the table.
int day_of_year(const platform::DateTime& t) {
  static constexpr int BEFORE[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const int month = t.month >= 1 && t.month <= 12 ? t.month : 1;
  return BEFORE[month - 1] + t.day + (month > 2 && leap(t.year) ? 1 : 0);
}

// Writes text from the cursor to the right, as far as the form reaches.
void write_at_cursor(EditorState& st, const std::string& text) {
  // last starts one before the cursor, so an empty text reports no damage. Text beyond the last
  // column is dropped, and the cursor itself is not moved.
  const int line = cursor_form_line(), column = cursor_form_column();
  int last = column - 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const int c = column + static_cast<int>(i);
    if (c >= form.column_count) break;
    put_cell(st, line, c, static_cast<uint8_t>(text[i]), 0);
    last = c;
  }
  if (last >= column) st.damage.add(line, column, line, last);
}

}  // namespace

std::string printer_marker_text() {
  std::string text =
      " This command will add a Greek character to your form.  These"
      "\n are used for printer command sequences for all printer drivers"
      "\n except HP LaserJet.  On the HP LaserJet it selects print macros.\n"
      "\n #    Character    Most Prntrs  HP LaserJet         Notes";
  // Only nine notes are given for the fifteen markers; the remaining pointers are null and must be
  // replaced by an empty string before they reach %s.
  for (int n = 1; n <= PRINTER_MARKERS; ++n)
    text += text_format("\n%2d        %c             %2d      Macro%02dx.hpm        %s", n,
                        PRINTER_MARKER_BASE + n, n, n, MARKER_NOTES[n - 1] ? MARKER_NOTES[n - 1] : "");
  return text;
}

int printer_marker_character(const std::string& answer) {
  // The length limit keeps n below 100. "7" and "07" both give 223 + 7 = 230, while "0" and "16"
  // pass the digit check and fail the range.
  if (answer.empty() || answer.size() > 2) return -1;
  int n = 0;
  for (char c : answer) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= PRINTER_MARKERS ? PRINTER_MARKER_BASE + n : -1;
}

std::string format_date(char key, const platform::DateTime& t) {
  enum Order { MDY, YMD, DMY };
  struct Pattern {
    char key;
    const char* separator;
    Order order;
  };
  // Two digits each for month, day and year (the year modulo 100).
  static constexpr Pattern PATTERNS[] = {
      {'0', "/", MDY}, {'1', "-", MDY}, {'2', "-", YMD}, {'3', "", MDY}, {'4', "", YMD}, {'7', "/", DMY},
      {'8', ":", DMY}, {'9', "", DMY},  {'A', "/", YMD}, {'B', ":", YMD}, {'C', ":", MDY},
  };
  const int yy = t.year % 100, mm = t.month, dd = t.day;
  // Keys 5 and 6 are handled before the table because a month name and a day count do not fit its
  // pattern of three two-digit numbers.
  if (key == '5') return text_format("%02d %s %02d", dd, MONTHS[mm >= 1 && mm <= 12 ? mm - 1 : 0], yy);
  // The last digit of the year, then the day of the year in three digits: 1 March 1995 gives 5 *
  // 1000 + 60 = 5060.
  if (key == '6') return text_format("%ld", static_cast<long>(t.year % 10) * 1000 + day_of_year(t));
  for (const Pattern& p : PATTERNS) {
    if (p.key != key) continue;
    // For 7 March 1995, MDY puts out 03, 07, 95, YMD 95, 03, 07 and DMY 07, 03, 95.
    const int first = p.order == MDY ? mm : p.order == YMD ? yy : dd;
    const int second = p.order == DMY ? mm : p.order == MDY ? dd : mm;
    const int third = p.order == YMD ? dd : yy;
    return text_format("%02d%s%02d%s%02d", first, p.separator, second, p.separator, third);
  }
  return {};
}

std::string format_time(char key, const platform::DateTime& t) {
  // The 12-hour clock shows 12 for the hour after midnight and after noon.
  const int h12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  const char half = t.hour < 12 ? 'A' : 'P';
  std::string text;
  switch (key) {
    case '0':
      return text_format("%02d:%02d:%02d", t.hour, t.minute, t.second);
    case '1':
      return text_format("%02d:%02d", t.hour, t.minute);
    case '2':
      // The pattern leaves a blank in front of the M for the half of the day. Its index counts on
      // two-digit fields: 9 here and 6 without the seconds, so a change to the pattern must change
      // the index too.
      text = text_format("%02d:%02d:%02d  M", h12, t.minute, t.second);
      text[9] = half;
      return text;
    case '3':
      text = text_format("%02d:%02d  M", h12, t.minute);
      text[6] = half;
      return text;
    default:
      return {};
  }
}

// The screen is reported as covered before the answer is looked at, so that also holds when no
// character was picked.
void alternate_character(EditorState& st, EditorUi& ui) {
  const int ch = ui.pick_character(" Alternate Character Lookup ");
  screen_covered(st);
  if (ch < 0 || ch > 255) return;
  type_character(st, ui, static_cast<uint8_t>(ch));
}

// Leaving the input line returns -1 silently, whereas a number out of range beeps. In both cases
// the remembered number stays as it was.
int ask_printer_marker(EditorUi& ui) {
  std::string answer = std::to_string(editor_memory.marker_number);
  {
    TextWindow w(ui, PRINTER_MARKER_TITLE, 25, 80);
    w.print(printer_marker_text());
    w.print(PRINTER_MARKER_QUESTION);
    if (!w.line(answer, 2, "0123456789")) return -1;
  }
  const int ch = printer_marker_character(answer);
  if (ch < 0) {
    ui.beep();
    return -1;
  }
  editor_memory.marker_number = static_cast<int16_t>(ch - PRINTER_MARKER_BASE);
  return ch;
}

void printer_marker(EditorState& st, EditorUi& ui) {
  screen_covered(st);
  const int ch = ask_printer_marker(ui);
  if (ch >= 0) type_character(st, ui, static_cast<uint8_t>(ch));
}

void feed_date_time(EditorState& st, EditorUi& ui) {
  screen_covered(st);
  uint16_t kind;
  {
    TextWindow w(ui, "Feed Date or Time", 8, 44);
    w.print("\n         D  Date feed\n         T  Time feed\n\n Press your selection (D or T)? ");
    kind = w.choice("DT", true);
  }
  if (kind == platform::KB_ESC) return;
  const bool date = kind == 'D';
  // A reference into editor_memory, so the assignment further down stores the choice; dates and
  // times each keep their own last format.
  char& remembered = date ? editor_memory.date_format : editor_memory.time_format;
  uint16_t format;
  {
    TextWindow w(ui, date ? "Select Date Format" : "Select Time Format", date ? 19 : 10, 36);
    w.print(date ? DATE_MENU : TIME_MENU);
    format = w.choice(date ? "0123456789ABC" : "0123", true, static_cast<uint8_t>(remembered));
  }
  if (format == platform::KB_ESC) return;
  // Reached only after the Escape check, so giving up keeps the earlier format as the next
  // default.
  remembered = static_cast<char>(format);
  // The clock is read after both menus, so the time written is that of the choice and not of the
  // command's start.
  const platform::DateTime now = platform::clock().now();
  write_at_cursor(st, date ? format_date(remembered, now) : format_time(remembered, now));
}

}  // namespace editor
