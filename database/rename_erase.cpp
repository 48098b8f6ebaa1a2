// Renaming and erasing a database's group of files.
#include "database/rename_erase.h"

#include <cctype>
#include <cstdio>

#include "database/commands.h"
#include "database/workspace_ops.h"
#include "engine/error.h"
#include "engine/memo.h"
#include "engine/table.h"
#include "forms/workspace.h"
#include "platform/files.h"
#include "ui/dialogs.h"
#include "ui/filesel.h"
#include "ui/lineedit.h"
#include "ui/screen.h"
#include "ui/uistate.h"

namespace database {

using forms::workspace;
using platform::Err;

namespace {

constexpr int NEW_NAME_MAX = 8;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool same_path(const std::string& a, const std::string& b) { return !a.empty() && lower(a) == lower(b); }

// True when the database at base is the workspace's, its form is the one
// loaded, or this program has its table open by another way (a related
// database): such files are closed before they are renamed or erased.
bool in_use_here(const std::string& base) {
  const forms::Workspace& w = workspace;
  if (w.db_handle >= 0 && same_path(base, w.db_path)) return true;
  if (w.frm_handle >= 0 && same_path(base, w.form_path)) return true;
  std::string table;
  if (platform::files().find_existing(base + ".dbf", &table).ok() && engine::table_find(table) >= 0) return true;
  return false;
}

// Opens path for exclusive use and closes it again, waiting through the
// network notice while another user has it open. False when the user gave
// up, or the file could not be opened (after the engine's message).
bool file_free(const std::string& path) {
  platform::Files& fs = platform::files();
  bool waited = false;
  for (;;) {
    int handle = -1;
    const platform::Status s =
        fs.open(path, platform::Access::read, platform::Share::exclusive, platform::Create::open_existing, &handle);
    if (s.ok()) {
      fs.close(handle);
      if (waited) ui::network_wait("", "");
      return true;
    }
    if (s.is(Err::in_use)) {
      waited = true;
      if (ui::network_wait(path.c_str(), "This file is in use by someone else on the network") == 0) continue;
      return false;
    }
    if (waited) ui::network_wait("", "");
    engine::engine_error(s.is(Err::access) ? engine::ERR_ACCESS : engine::ERR_OPEN, {path});
    return false;
  }
}

// The first steps of both commands: the database chosen, closed here when
// it is in use here (after the question), and every file of its group
// free. The base path and its files, or false when the command ends.
bool choose_free_database(const char* title, const char* close_question, std::string* base,
                          std::vector<GroupFile>* files) {
  std::string dir = workspace.db_dir;
  std::string name;
  if (ui::file_select(title, dir, name, "dbf", describe_database_file) != 0) return false;
  if (ui::path_file_part(name).empty()) return false;
  if (in_use_here(name)) {
    ui::UiScope scope(1);
    if (!ui::ask_yes_no(close_question)) return false;
    close_all();
    clear_closed_screen();
  }
  *files = database_group(name);
  if (files->empty()) {
    ui::UiScope scope(1);
    ui::msg_no_files_found();
    return false;
  }
  for (const GroupFile& f : *files)
    if (!file_free(f.path)) return false;
  *base = name;
  return true;
}

void error_message(const char* text) {
  ui::UiScope scope(1);
  ui::error_box(text);
}

// The new base path typed in the "Rename Database" dialog, or false after
// Esc.
bool ask_new_base(const std::string& base, std::string* new_base) {
  char name[NEW_NAME_MAX + 1] = {};
  std::snprintf(name, sizeof name, "%s", ui::path_name_part(base).c_str());
  ui::DialogField f[2];
  f[0] = {2, 1, NEW_NAME_MAX, "Filename", name, nullptr, ui::NAME_CHARS};
  ui::UiScope scope(1);
  if (ui::dialog_open(4, 50, f, "Rename Database") != 0) return false;
  ui::work_print_at(1, 1, "Enter a new filename for the database.");
  for (;;) {
    if (ui::dialog_run(f) == 27) return false;
    std::string typed = name;
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    if (typed.empty()) {
      ui::beep_error();
      continue;
    }
    // Files made here have names in lower case.
    const std::string candidate = ui::path_dir_part(base) + lower(typed);
    if (same_path(candidate, base)) {
      ui::error_box("Old name and new name are the same");
      continue;
    }
    bool taken = false;
    for (const char* ext : GROUP_EXTENSIONS) taken = taken || ui::file_exists(candidate + "." + ext);
    if (taken) {
      ui::error_box("A file with one of the new names already exists");
      continue;
    }
    *new_base = candidate;
    break;
  }
  ui::dialog_close(f);
  return true;
}

// Gives the group its new names in order; the memo file's header then
// names the new table. False after the message of the step that failed.
bool rename_group(const std::vector<GroupFile>& files, const std::string& new_base) {
  for (const GroupFile& f : files) {
    const std::string to = new_base + "." + f.ext;
    // A name taken meanwhile is not written over.
    if (ui::file_exists(to) || !platform::files().rename(f.path, to).ok()) {
      error_message("Error renaming file.  Exit or Shell to DOS to fix");
      return false;
    }
    if (f.ext == "dbt" && engine::memo_set_name(new_base + ".dbf") != 0) return false;
  }
  return true;
}

}  // namespace

std::vector<GroupFile> database_group(const std::string& base) {
  std::vector<GroupFile> files;
  for (const char* ext : GROUP_EXTENSIONS) {
    std::string found;
    if (platform::files().find_existing(base + "." + ext, &found).ok() && ui::file_exists(found))
      files.push_back({ext, found});
  }
  return files;
}

void rename_database_command() {
  std::string base;
  std::vector<GroupFile> files;
  if (!choose_free_database("Select Database to Rename", "Open files must be closed before renaming. Close", &base,
                            &files))
    return;
  std::string new_base;
  if (!ask_new_base(base, &new_base)) return;
  rename_group(files, new_base);
}

void erase_database_command() {
  std::string base;
  std::vector<GroupFile> files;
  if (!choose_free_database("Select Database to Erase", "Open files must be closed before erasing. Close", &base,
                            &files))
    return;
  {
    ui::UiScope scope(1);
    if (!ui::ask_yes_no("Erase database.  Are you sure")) return;
  }
  for (const GroupFile& f : files) {
    if (!platform::files().remove(f.path).ok()) {
      error_message("Error erasing file");
      return;
    }
  }
}

}  // namespace database
