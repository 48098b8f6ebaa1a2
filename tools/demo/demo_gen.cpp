// Makes the sample database a new user opens first: people.dbf with its
// memo file, a designed form with its field names, the companion file with
// two calculations, one of them a look-up in cities.dbf by its index, and
// a label form and a report (its form and report file) to print at once.
// Usage: quorl_demo_gen DIRECTORY [--force]
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "database/companion.h"
#include "engine/lock.h"
#include "engine/memo.h"
#include "engine/index.h"
#include "engine/table.h"
#include "expr/index_keys.h"
#include "forms/field_names.h"
#include "forms/form.h"
#include "forms/form_file.h"
#include "forms/form_memory.h"
#include "forms/workspace.h"
#include "print/report_file.h"

namespace {

// Each city must be spelt exactly as in CITIES: main finds the country with strcmp, and a city it
// does not find leaves COUNTRY blank in that record. Name and city have to fit the 24 and 16
// characters of their table fields.
struct Person {
  const char* name;
  const char* city;
  const char* born;  // CCYYMMDD
  double salary;
  bool member;
  const char* notes;
};

// The order here is the record order: main writes one record per entry and passes 1, 2, 3 and so
// on to memo_write as the record number.
const Person PEOPLE[] = {
    {"Agnes Whitfield", "Leeds", "19640312", 41250.00, true, "Runs the Thursday bookkeeping class. Prefers calls after ten."},
    {"Bruno Castellan", "Marseille", "19790825", 38900.50, false, "Supplier contact for olive oil; invoices quarterly."},
    {"Chiara Bellini", "Bologna", "19880107", 45100.00, true, "Speaks Italian and German. Joined the committee in 2019."},
    {"Dmitri Volkov", "Tallinn", "19711130", 52300.75, true, "Keeps the workshop keys. Allergic to nuts."},
    {"Edith Morrow", "Galway", "19560419", 29800.00, false, "Retired teacher, volunteers at the library fair."},
    {"Farid Haddad", "Lyon", "19930614", 36750.00, true, "New member; interested in the photography group."},
    {"Greta Lindqvist", "Uppsala", "19820902", 48600.20, true, "Organises the spring walk every April."},
    {"Hector Alvarez", "Seville", "19670221", 43900.00, false, "Owes a library book since March."},
    {"Ingrid Solberg", "Bergen", "19990528", 31200.00, true, "Student rate until June next year."},
    {"Jonas Petrauskas", "Vilnius", "19750716", 40150.40, false, "Prefers letters to e-mail."},
    {"Katarina Novak", "Ljubljana", "19860310", 47725.00, true, "Treasurer since 2021; signs the cheques."},
    {"Liam O'Connell", "Cork", "19910123", 35600.00, true, "Plays fiddle at the summer party."},
    {"Margit Szabo", "Debrecen", "19620805", 39900.90, false, "Asked to be called before any visit."},
    {"Nils Andersen", "Aarhus", "19780418", 50200.00, true, "Drives the minibus; licence renewed in May."},
    {"Olivia Brennan", "Bristol", "19950930", 33400.00, true, "Designs the newsletter."},
    {"Pavel Horak", "Brno", "19690112", 44800.00, false, "Former chairman. Writes the yearly report."},
    {"Quentin Marchal", "Nantes", "19840627", 46350.60, true, "Brings coffee for the Saturday market stall."},
    {"Rosa Ferreira", "Porto", "19730304", 37950.00, true, "Translates the leaflets into Portuguese."},
    {"Stefan Kowalski", "Gdansk", "19801119", 42700.00, false, "Repairs bicycles for the charity sale."},
    {"Tove Halvorsen", "Trondheim", "19970208", 30500.00, true, "Joined with her sister; see Halvorsen, Ida."},
    {"Ida Halvorsen", "Trondheim", "19970208", 30500.00, true, "Twin of Tove. Handles the raffle."},
    {"Ulrich Brandt", "Freiburg", "19581027", 55400.00, false, "Donated the projector."},
    {"Vera Ivanova", "Plovdiv", "19890715", 38800.30, true, "Teaches the beginners' chess evening."},
    {"Walter Grimes", "York", "19630523", 41100.00, false, "Membership lapsed; send reminder in autumn."},
    {"Xenia Papadaki", "Thessaloniki", "19920401", 36200.00, true, "Bakes for every open day."},
    {"Yusuf Demir", "Izmir", "19851208", 44300.10, true, "Looks after the website."},
    {"Zofia Wrobel", "Krakow", "19760919", 42950.00, true, "Choir alto; rehearsals on Mondays."},
    {"Anton Meier", "Graz", "19700630", 49850.00, false, "Lends his garden for the barbecue."},
    {"Bianca Rossi", "Turin", "19940211", 34100.00, true, "Photography group leader."},
    {"Cedric Dubois", "Lille", "19810805", 45500.80, true, "Keeps the minutes of every meeting."},
    {"Dagny Ek", "Malmo", "19660117", 40700.00, false, "Prefers the large-print newsletter."},
    {"Emil Novotny", "Ostrava", "19871024", 39300.00, true, "Sound technician for the concerts."},
    {"Fiona MacLeod", "Inverness", "19590606", 37800.00, true, "Leads the hill walks; first aid trained."},
    {"Gustav Berg", "Odense", "19980313", 29900.00, true, "Youngest committee member."},
    {"Helena Kraus", "Salzburg", "19741201", 51250.00, false, "Gave the grand piano in 2015."},
    {"Ivo Mihailov", "Varna", "19900722", 36900.00, true, "Runs the table tennis club on Fridays."},
};

// The form, 80 columns: "~" protects a blank, " " is a field cell.
std::vector<std::string> form_lines() {
  // 78 protected blanks; the two border characters that line() adds make the 80 columns that main
  // copies.
  const std::string inner(78, '~');
  // Text on a line of the box; its blanks are protected ("~"), so that
  // only the cells a field() opens take data.
  auto line = [&](const std::string& left, const std::string& right = "") {
    // Works on a copy, so inner stays blank for the next line.
    std::string s = inner;
    // Here at counts inside the box, so text put at 1 lands in column 2 of the finished line. Text
    // running past the right edge is dropped, and the border cannot be overwritten.
    auto put = [&s](const std::string& t, size_t at) {
      for (size_t i = 0; i < t.size() && at + i < s.size(); ++i) s[at + i] = t[i] == ' ' ? '~' : t[i];
    };
    put(left, 1);
    // Right-aligned with one protected blank before the border: the 21 characters of "the sample
    // database" with its blank and square start at 78 - 1 - 21 = 56 and end at 76. With no right
    // text nothing is written.
    put(right, s.size() - 1 - right.size());
    return "\xba" + s + "\xba";
  };
  // Opens width cells for data. Unlike put(), at counts from the left border as column 0, and
  // there is no range check, so at + width must stay below 80 to spare the right border. The line
  // is taken and returned by value, which lets calls be nested for two fields on one line.
  auto field = [](std::string s, int at, int width) {
    for (int i = 0; i < width; ++i) s[static_cast<size_t>(at + i)] = ' ';
    return s;
  };
  std::vector<std::string> l;
  l.push_back("\xc9" + std::string(78, '\xcd') + "\xbb");
  l.push_back(line("\xfe PEOPLE", "the sample database \xfe"));
  l.push_back("\xc7" + std::string(78, '\xc4') + "\xb6");
  // The label fills columns 2 to 16, columns 17 and 18 stay protected, and the field takes 19 to
  // 42, the 24 characters of NAME.
  l.push_back(field(line("Name .........:"), 19, 24));
  l.push_back(field(line("City .........:"), 19, 16));
  l.push_back(field(field(line("Born .........:                   Member (Y/N):"), 19, 8), 51, 1));
  l.push_back(field(line("Salary .......:"), 19, 9));
  l.push_back(field(field(line("Monthly ......:                   Country:"), 19, 9), 44, 16));
  l.push_back("\xc7" + std::string(78, '\xc4') + "\xb6");
  // Notes comes last on the form although it is the sixth field of the table; the name list main
  // gives to fdb_write follows the form, not the table.
  l.push_back(field(line("Notes:"), 10, 66));
  l.push_back(line("F10 saves a record.  Esc leaves it.  F1 shows the manual."));
  l.push_back("\xc8" + std::string(78, '\xcd') + "\xbc");
  return l;
}

// A master form of text lines (" " a field cell, "~" a protected blank)
// saved as base.frm with its field names.
bool save_form(const std::string& base, const std::vector<std::string>& lines, int columns, const char* description,
               const std::vector<std::string>& names) {
  // Works on the one shared form, so whatever form was there is lost, and form_memory_allocate
  // must have succeeded before the first call. Lines shorter than columns are filled up with
  // protected blanks, longer ones are cut.
  forms::form_reset();
  forms::form_fill_blank();
  forms::form.line_count = static_cast<int16_t>(lines.size());
  forms::form.column_count = static_cast<int16_t>(columns);
  for (size_t l = 0; l < lines.size(); ++l)
    for (size_t c = 0; c < static_cast<size_t>(columns); ++c)
      forms::form_char(static_cast<int>(l), static_cast<int>(c)) =
          static_cast<uint8_t>(c < lines[l].size() ? lines[l][c] : '~');
  std::snprintf(forms::form.description, sizeof forms::form.description, "%s", description);
  // The field names are written only after the form itself was saved; either failure gives false.
  return forms::form_save(base, true) == 0 && forms::fdb_write(base, names) == 0;
}

// Text put over a line at a column.
std::string over(std::string line, size_t at, const std::string& text) {
  // Replaces characters and never lengthens the line; what does not fit is dropped. Blanks are
  // copied as they are, so a string of blanks opens a field, while fixed text has to spell its own
  // blanks as "~".
  for (size_t i = 0; i < text.size() && at + i < line.size(); ++i) line[at + i] = text[i];
  return line;
}

// labels.frm, three across a sheet: the name, the city with its country
// (pulled together by automatic field positioning) and the birth date.
// members.frm with members.rpt: a report of every member, a header with the
// date and time, two lines a member, the page number in the footer.
bool make_print_forms(const std::string& dir) {
  // The protected backgrounds: 34 columns for a label, so three across take 102, and 80 for a
  // report line.
  const std::string blank34(34, '~'), blank80(80, '~');
  const std::vector<std::string> label = {
      over(blank34, 0, std::string(24, ' ')),
      over(over(blank34, 0, std::string(16, ' ')), 17, std::string(16, ' ')),
      over(blank34, 0, "Born~" + std::string(8, ' ')),
      blank34, blank34, blank34};
  // The names follow the fields in reading order. CITY covers columns 0 to 15 and COUNTRY 17 to
  // 32; the protected column 16 between them keeps them two fields rather than one of 33 cells.
  if (!save_form(dir + "/labels", label, 34, "Mailing labels, 3 across", {"NAME", "CITY", "COUNTRY", "BORN"}))
    return false;

  const std::string rule = "~" + std::string(78, '\xc4') + "~";
  // 60 lines, all protected; those not filled below stay blank, among them the stretch between the
  // detail line and the footer.
  std::vector<std::string> report(60, blank80);
  report[0] = over(over(blank80, 1, "Club~members~of~the~sample~database"), 66, "DDDDDDDD");
  report[1] = over(blank80, 66, "TTTTTTTT");
  // The headings start at columns 1, 26, 43, 60 and 69, the same as the fields of the detail line;
  // move them together.
  report[3] = over(over(over(over(over(blank80, 1, "Name"), 26, "City"), 43, "Country"), 60, "Born"), 69, "~~Salary");
  report[4] = rule;
  // The detail line: widths 24, 16, 16, 8 and 9 are those of the table fields. Each field ends one
  // column before the next begins, for example 1 to 24 and then 26 to 41, so a protected cell
  // always parts them.
  std::string detail = over(blank80, 1, std::string(24, ' '));
  detail = over(over(over(detail, 26, std::string(16, ' ')), 43, std::string(16, ' ')), 60, std::string(8, ' '));
  report[5] = over(detail, 69, std::string(9, ' '));
  report[57] = rule;
  report[58] = over(blank80, 70, "Page~PPP");
  if (!save_form(dir + "/members", report, 80, "Report of the club members", {"NAME", "CITY", "COUNTRY", "BORN", "SALARY"}))
    return false;
  // Database and form are named without folder or extension; the form is the members.frm just
  // saved.
  print::ReportDefinition r;
  r.database = "people";
  r.form = "members";
  r.description = "Every member, double spaced";
  // One blank line after the single detail line gives the two lines a member.
  r.blank_lines = 1;
  std::vector<uint8_t> image;
  // The whole file is built in memory first, so a definition that is refused leaves no members.rpt
  // behind.
  if (!print::report_file_image(r, &image)) return false;
  FILE* f = std::fopen((dir + "/members.rpt").c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(image.data(), 1, image.size(), f) == image.size();
  // The file is closed even after a short write, and a failing close counts too, because buffered
  // data may reach the disk only then.
  return std::fclose(f) == 0 && written;
}

// The country of each city of the members, for the look-up.
const char* const CITIES[][2] = {
    {"Aarhus", "Denmark"},     {"Bergen", "Norway"},        {"Bologna", "Italy"},        {"Bristol", "England"},
    {"Brno", "Czechia"},       {"Cork", "Ireland"},         {"Debrecen", "Hungary"},     {"Freiburg", "Germany"},
    {"Galway", "Ireland"},     {"Gdansk", "Poland"},        {"Graz", "Austria"},         {"Inverness", "Scotland"},
    {"Izmir", "Turkey"},       {"Krakow", "Poland"},        {"Leeds", "England"},        {"Lille", "France"},
    {"Ljubljana", "Slovenia"}, {"Lyon", "France"},          {"Malmo", "Sweden"},         {"Marseille", "France"},
    {"Nantes", "France"},      {"Odense", "Denmark"},       {"Ostrava", "Czechia"},      {"Plovdiv", "Bulgaria"},
    {"Porto", "Portugal"},     {"Salzburg", "Austria"},     {"Seville", "Spain"},        {"Tallinn", "Estonia"},
    {"Thessaloniki", "Greece"}, {"Trondheim", "Norway"},    {"Turin", "Italy"},          {"Uppsala", "Sweden"},
    {"Varna", "Bulgaria"},     {"Vilnius", "Lithuania"},    {"York", "England"},
};

// A name too long for the descriptor is cut by snprintf. Decimals matter for the numeric fields
// and stay 0 for the others.
engine::FieldDescriptor descriptor(const char* name, char type, int length, int decimals = 0) {
  engine::FieldDescriptor f;
  std::snprintf(f.name, sizeof f.name, "%s", name);
  f.type = type;
  f.length = static_cast<int16_t>(length);
  f.decimals = static_cast<int16_t>(decimals);
  return f;
}

// cities.dbf with its index on CITY. False when it could not be made.
bool make_cities(const std::string& dir) {
  const std::string base = dir + "/cities";
  // Old files go first, the index and the companion included, so nothing from an earlier sample is
  // mixed with the new table.
  for (const char* ext : {".dbf", ".ndx", ".dbr"}) std::remove((base + ext).c_str());
  const engine::FieldDescriptor f[2] = {descriptor("CITY", 'C', 16), descriptor("COUNTRY", 'C', 16)};
  const int table = engine::table_create(base + ".dbf", f, 2);
  if (table < 0) return false;
  for (const auto& c : CITIES) {
    // Start from an empty record, so that nothing of the previous city is carried over.
    engine::record_blank();
    engine::field_put_text(0, c[0]);
    engine::field_put_text(1, c[1]);
    if (engine::table_write(0) != 0) return false;
  }
  // Created after the loop, when the table already holds every city. The key is an expression in
  // text form; main calls expr_install_index_keys before it comes here.
  if (engine::index_create(base + ".ndx", "CITY", false) < 0) return false;
  // The description is not an argument of write_companion but is left in the shared workspace, so
  // it is set before the call. main does the same for people.
  std::snprintf(forms::workspace.db_description, sizeof forms::workspace.db_description, "%s", "Where the members live");
  const std::vector<engine::FieldDescriptor> list(f, f + 2);
  // The second argument names the index; the empty third one says there are no calculations. main
  // passes them the other way round.
  if (database::write_companion(2, {"cities"}, {}, list, base) != 0) return false;
  // Workspace and table are given up here, so that main starts on people.dbf without the cities
  // still open.
  forms::workspace_reset();
  engine::table_close();
  return true;
}

// Any failure of stat counts as missing, and a folder of that name counts as existing.
bool exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// Which sample the folder holds: a sample made by an older generator is
// made again, one a user has changed is otherwise kept.
constexpr const char* SAMPLE_VERSION = "3";

// The whole text must match: "3" is current, while "2", an empty file, a missing file or "3"
// followed by a line end is not. mark_sample therefore writes no line end.
bool sample_is_current(const std::string& dir) {
  FILE* f = std::fopen((dir + "/.sample-version").c_str(), "r");
  if (!f) return false;
  char text[16] = {};
  const bool same = std::fgets(text, sizeof text, f) && std::strcmp(text, SAMPLE_VERSION) == 0;
  std::fclose(f);
  return same;
}

// Called as the last step of main. In a folder without a current mark, a run that stops early
// leaves it unmarked, and the next run makes the sample again.
bool mark_sample(const std::string& dir) {
  FILE* f = std::fopen((dir + "/.sample-version").c_str(), "w");
  if (!f) return false;
  const bool ok = std::fputs(SAMPLE_VERSION, f) >= 0;
  return std::fclose(f) == 0 && ok;
}

// The memo file as other dBASE programs make it (no 02 01 at bytes 18-19):
// the engine then keeps it in the dBASE III layout whatever the memo type
// setting, so the Debian dBASE tools read every memo a user adds later too.
bool plain_memo_header(const std::string& dbt) {
  // "r+b" changes the file in place and fails if it does not exist, so table_create must have made
  // the .dbt first. The six zeros cover bytes 18 to 23; the rest of the header stays.
  FILE* f = std::fopen(dbt.c_str(), "r+b");
  if (!f) return false;
  const unsigned char zeros[6] = {};
  const bool ok = std::fseek(f, 18, SEEK_SET) == 0 && std::fwrite(zeros, 1, sizeof zeros, f) == sizeof zeros;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

// Returns 0 when the sample was made or an existing one kept, 1 when a step failed and 2 when the
// folder is not given.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY [--force]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  // A missing or different version mark has the same effect as --force, so a sample is kept only
  // if its mark is current. The option is recognised only as the second argument.
  const bool force = (argc > 2 && std::strcmp(argv[2], "--force") == 0) || !sample_is_current(dir);
  const std::string base = dir + "/people";
  // The look-up needs both the table and its index; if either is gone, both are made again.
  const bool have_cities = exists(dir + "/cities.dbf") && exists(dir + "/cities.ndx");
  // With everything in place the program leaves before it touches a file.
  if (!force && exists(base + ".dbf") && have_cities) return 0;
  ::mkdir(dir.c_str(), 0755);

  config::config_defaults();
  engine::lock_set_enabled(0);
  // The dBASE III memo layout, which the other dBASE tools read.
  engine::memo_set_type(engine::MEMO_TYPE_III);
  expr_install_index_keys();
  // The cities can be repaired alone: if a user deleted cities.ndx from a current sample, they are
  // rebuilt here and the next check leaves people.dbf as it is.
  if ((force || !have_cities) && !make_cities(dir)) return 1;
  // A sample database a user has changed is kept.
  if (!force && exists(base + ".dbf")) return 0;
  // Reached only when the sample is to be made anew or people.dbf is missing, so this does not
  // delete a people table that should be kept.
  for (const char* ext : {".dbf", ".dbt", ".frm", ".fdb", ".dbr"}) std::remove((base + ext).c_str());
  for (const char* file : {"/labels.frm", "/labels.fdb", "/members.frm", "/members.fdb", "/members.rpt"})
    std::remove((dir + file).c_str());

  // The position in this list is the field number used below: 0 is NAME, 5 the memo NOTES, 6 and 7
  // the calculated MONTHLY and COUNTRY. Reordering it means changing the field_put calls,
  // memo_write and calcs as well.
  const engine::FieldDescriptor fields[] = {
      descriptor("NAME", 'C', 24),      descriptor("CITY", 'C', 16),      descriptor("BORN", 'D', 8),
      descriptor("MEMBER", 'L', 1),     descriptor("SALARY", 'N', 9, 2),  descriptor("NOTES", 'M', 10),
      descriptor("MONTHLY", 'N', 9, 2), descriptor("COUNTRY", 'C', 16)};
  // Must equal the number of descriptors above; it also sizes the list and the calculations for
  // the companion file.
  constexpr int FIELD_COUNT = 8;
  const int table = engine::table_create(base + ".dbf", fields, FIELD_COUNT);
  // The memo header is changed before the first memo_write, so every sample memo is written under
  // the plain layout.
  if (table < 0 || !plain_memo_header(base + ".dbt")) return 1;
  // Counts the records written; it numbers the memos and ends up in the closing message.
  int32_t recno = 0;
  for (const Person& p : PEOPLE) {
    engine::record_blank();
    engine::field_put_text(0, p.name);
    engine::field_put_text(1, p.city);
    engine::field_put_text(2, p.born);
    engine::field_put_logical(3, p.member ? 1 : 0);
    engine::field_put_number(4, p.salary);
    // What the calculations below give when a record is added or revised.
    engine::field_put_number(6, p.salary / 12);
    // Stores the same country the look-up would find, so the fresh records already agree with the
    // calculations. Agnes Whitfield, for example, gets England for Leeds and 41250 / 12 = 3437.50
    // as MONTHLY.
    for (const auto& c : CITIES)
      if (std::strcmp(c[0], p.city) == 0) engine::field_put_text(7, c[1]);
    if (engine::table_write(0) != 0) return 1;
    ++recno;
    // The memo follows its record, because memo_write is told the number of the record it belongs
    // to: recno is already 1 for the first person.
    if (engine::memo_write(5, table, static_cast<int>(std::strlen(p.notes)), p.notes, recno) < 0) return 1;
  }

  // Needed before any use of the form. 132 by 132 has room for all the forms made here, the
  // largest being the report with 60 lines of 80 columns; save_form relies on this memory too.
  if (!forms::form_memory_allocate(132, 132)) return 1;
  // The same steps as in save_form, done by hand because the title line gets its attribute between
  // filling and saving.
  forms::form_reset();
  forms::form_fill_blank();
  const std::vector<std::string> lines = form_lines();
  forms::form.line_count = static_cast<int16_t>(lines.size());
  forms::form.column_count = 80;
  // There is no padding here as in save_form, so every line from form_lines must be at least 80
  // characters long.
  for (size_t l = 0; l < lines.size(); ++l)
    for (size_t c = 0; c < 80; ++c)
      forms::form_char(static_cast<int>(l), static_cast<int>(c)) = static_cast<uint8_t>(lines[l][c]);
  // The title in bold, the labels underlined.
  for (int c = 1; c < 79; ++c) forms::form_attr(1, c) = forms::ATTR_BOLD;
  std::snprintf(forms::form.description, sizeof forms::form.description, "%s", "People: the sample database");
  if (forms::form_save(base, true) != 0) return 1;
  // The order in which the fields stand on the form, left to right and top to bottom: MONTHLY and
  // COUNTRY share a line above NOTES, although the table has NOTES before them.
  if (forms::fdb_write(base, {"NAME", "CITY", "BORN", "MEMBER", "SALARY", "MONTHLY", "COUNTRY", "NOTES"}) != 0)
    return 1;

  // Only now, because save_form overwrites the shared form, and the people form had to be saved
  // first.
  if (!make_print_forms(dir)) return 1;
  std::snprintf(forms::workspace.db_description, sizeof forms::workspace.db_description, "%s",
                "Club members, a sample");
  std::vector<engine::FieldDescriptor> list(fields, fields + FIELD_COUNT);
  // One entry per table field, empty where nothing is calculated.
  std::vector<std::string> calcs(FIELD_COUNT);
  calcs[6] = "SALARY / 12";
  // Takes the CITY of the record, searches cities through its index and gives the COUNTRY found
  // there.
  calcs[7] = "LOOKUP(\"CITY\", \"cities\", \"cities\", \"COUNTRY\")";
  if (database::write_companion(FIELD_COUNT, {}, calcs, list, base) != 0) return 1;
  forms::workspace_reset();
  engine::table_close_all();
  // The mark comes after everything is written and closed, so it vouches for a complete sample.
  if (!mark_sample(dir)) return 1;
  std::printf("made %s.dbf with %d records and its form\n", base.c_str(), recno);
  return 0;
}
