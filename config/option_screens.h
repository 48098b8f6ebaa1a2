// The option screens Config-Files, Config-Other and Config-Memory: each a
// prompt on copies of a group of settings that, once accepted, stores them
// into edit_config and ends with the save of Config-Retain.
#pragma once

namespace config {

void config_files_dialog();
void config_other_dialog();
void config_memory_dialog();

// The first size check of Config-Memory that height and width fail (its
// message), or nullptr when both may be used.
const char* form_size_refusal(int height, int width);

}  // namespace config
