// The workspace: the open database, the loaded form with its fields and
// names, the Index List, the field calculations and the side-file handles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/table.h"
#include "forms/form.h"

namespace forms {

constexpr int INDEX_LIST_MAX = 12;
constexpr int INDEX_NAME_MAX = 15;

struct Workspace {
  int db_handle = -1;  // table number of the open database
  std::string db_path;  // base path, no extension
  std::string db_dir;
  std::string form_dir;
  std::string alt_form_dir;
  std::string form_path;
  std::string alt_form_path;
  char db_description[FORM_DESCRIPTION_MAX + 1] = {};
  int16_t form_loaded = 0;
  int16_t names_ok = 0;
  int16_t table_field_count = 0;
  std::vector<engine::FieldDescriptor> table_fields;
  int16_t form_field_count = 0;
  FormField* form_fields = nullptr;
  std::vector<std::string> form_field_names;  // one a form field
  std::vector<std::string> index_list;
  int16_t index_count = 0;
  int active_index = -1;
  std::string active_index_name;
  std::string default_index_name;
  std::vector<std::string> field_calcs;  // one slot a table field
  std::string blank_record;
  std::string match_mask;
  int16_t last_status = 0;
  int dbr_handle = -1;
  int fdb_handle = -1;
  int frm_handle = -1;
  int16_t alt_form_in_use = 0;
  uint8_t browse_mode = 0;
  uint32_t records_printed = 0;
};

extern Workspace workspace;

// Closes the side files and releases the fields; every field back to the
// start, for tests and the exit.
void workspace_reset();

}  // namespace forms
