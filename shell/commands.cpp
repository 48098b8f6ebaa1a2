// The command table.
#include "shell/commands.h"

#include <utility>

namespace shell {

ShellServices services;

namespace {

using P = Precondition;
using R = Reopen;

// The eight locations of the manual's chapter on expressions.
std::vector<int> with_expressions(std::vector<int> own) {
  for (int l = 50; l <= 57; ++l) own.push_back(l);
  return own;
}

std::vector<Command> build_table() {
  const auto x = with_expressions;
  std::vector<Command> t = {
      {101, "Manual-Qk Start", {}, P::none, R::item, false, {}},
      {102, "Manual-About", {}, P::none, R::item, false, {}},
      {103, "Manual-Using", {}, P::none, R::item, false, {}},
      {104, "Manual-Database", {}, P::none, R::item, false, {}},
      {105, "Manual-Form", {}, P::none, R::item, false, {}},
      {106, "Manual-Index", {}, P::none, R::item, false, {}},
      {107, "Manual-Expressn", {}, P::none, R::item, false, {}},
      {108, "Manual-Printing", {}, P::none, R::item, false, {}},
      {201, "Database-Open", {200, 201}, P::none, R::title, false, {}},
      {202, "Database-Close", {210}, P::none, R::title, false, {}},
      {204, "Database-New", {230, 231, 232, 233}, P::none, R::title, false, {}},
      {205, "Database-Build", x({240, 241, 242, 243}), P::none, R::title, false, {}},
      {206, "Database-Xport", {250, 461}, P::db_form, R::title, false, {}},
      {207, "Database-Rename", {260, 261}, P::none, R::title, false, {}},
      {208, "Database-Erase", {270}, P::none, R::title, false, {}},
      {209, "Database-Describe", {280}, P::none, R::title, false, {}},
      {301, "Form-Open", {300, 301}, P::none, R::title, false, {}},
      {302, "Form-Print", {310}, P::none, R::title, false, {}},
      {303, "Form-View", {320}, P::none, R::title, false, {}},
      {305, "Form-New", {340}, P::none, R::title, false, {}},
      {306, "Form-Setup", {350, 60}, P::none, R::title, false, {}},
      {307, "Form-Edit", {360, 361, 362, 363, 364}, P::none, R::title, false, {}},
      {308, "Form-Describe", {370}, P::none, R::title, false, {}},
      {401, "Revise-Add", {}, P::none, R::title, false, {}},
      {402, "Revise-Edit", {}, P::none, R::title, false, {}},
      {403, "Revise-Delete", x({420}), P::db_form, R::title, true, {}},
      {404, "Revise-Undelete", x({430}), P::db_form, R::title, true, {}},
      {405, "Revise-Purge", {440}, P::none, R::title, false, {}},
      {406, "Revise-Merge", {450}, P::db_form, R::title, false, {}},
      {407, "Revise-Import", {460, 461}, P::db_form, R::title, false, {}},
      {408, "Revise-Recalc", x({470}), P::db_form, R::title, true, {}},
      {409, "Revise-Substitu", x({480}), P::db_form, R::title, true, {}},
      {410, "Revise-Fields", x({490, 491}), P::db_form, R::title, false, {}},
      {501, "View-Look", {}, P::none, R::title, false, {}},
      {502, "View-Search", {510}, P::none, R::title, false, {}},
      {503, "View-Match", {520}, P::none, R::title, false, {}},
      {504, "View-Query", x({530, 531, 532, 533}), P::none, R::title, false, {}},
      {505, "View-Browse", x({540}), P::database, R::title, false, {}},
      {506, "View-Report", x({550}), P::db_form, R::title, false, {}},
      {507, "View-Fields", {560}, P::database, R::title, false, {}},
      {508, "View-Info", {570}, P::none, R::title, false, {}},
      {601, "Index-Select", {600}, P::none, R::title, false, {}},
      {602, "Index-Off", {610}, P::none, R::title, false, {}},
      {603, "Index-Find Dup", {620}, P::database, R::title, false, {}},
      {604, "Index-Create", x({630, 631}), P::none, R::title, false, {}},
      {605, "Index-Rebuild", {640}, P::none, R::title, false, {}},
      {606, "Index-Erase", {650}, P::none, R::title, false, {}},
      {607, "Index-Include", {660}, P::none, R::title, false, {}},
      {608, "Index-Default", {670}, P::none, R::title, false, {}},
      {609, "Index-Test", {680}, P::database, R::title, false, {}},
      {701, "Print-Multiple", x({800}), P::none, R::title, false, {}},
      // Print-Single makes its own check after the print setup.
      {702, "Print-Single", {810}, P::none, R::title, false, {}},
      {703, "Print-Labels", x({820, 821, 822}), P::db_form, R::title, false, {}},
      {704, "Print-Alternat", x({830}), P::none, R::title, false, {}},
      // Print-Report opens a database first when none is open, then checks.
      {705, "Print-Report", {840, 841, 842, 843}, P::none, R::title, false, {}},
      {706, "Print-Fields", {850}, P::database, R::title, false, {}},
      {707, "Print-Preload", {860, 861}, P::form, R::title, false, {}},
      {708, "Print-Unload", {870}, P::none, R::title, false, {}},
      {801, "Config-Retain", {1100}, P::none, R::title, false, {}},
      {802, "Config-Colors", {1110}, P::none, R::title, false, {}},
      {803, "Config-Printer", {701, 702, 703, 704, 705}, P::none, R::title, false, {}},
      {804, "Config-Files", {1130}, P::none, R::title, false, {}},
      {805, "Config-Memory", {1140, 1141, 1142}, P::none, R::title, false, {}},
      {806, "Config-Other", {1150, 1151, 1152}, P::none, R::title, false, {}},
      {807, "Config-Install", {1160, 1161}, P::none, R::title, false, {}},
      {808, "Config-Lock", {}, P::none, R::title, false, {}},
  };
  return t;
}

std::vector<Command>& table() {
  static std::vector<Command> t = build_table();
  return t;
}

}  // namespace

const std::vector<Command>& command_table() { return table(); }

const Command* find_command(int code) {
  for (const Command& c : table())
    if (c.code == code) return &c;
  return nullptr;
}

void set_command(int code, std::function<void()> run) {
  for (Command& c : table())
    if (c.code == code) c.run = std::move(run);
}

ManualTopic manual_topic(int code) {
  switch (code) {
    case 101: return {4, 20050};
    case 102: return {3, 20100};
    case 103: return {2, 20200};
    case 104: return {6, 20300};
    case 105: return {6, 20400};
    case 106: return {5, 20500};
    case 107: return {8, 50};
    case 108: return {9, 20700};
    default: return {0, 0};
  }
}

void commands_reset() {
  table() = build_table();
  services = ShellServices{};
}

}  // namespace shell
