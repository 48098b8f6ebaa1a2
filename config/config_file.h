// quorl.cnf and the command-line switches: loading a configuration file,
// making a configuration active, and the /C= and /M= switches.
#pragma once

#include "config/config_record.h"

namespace config {

// Loads the file at paths.config_path into edit_config and applies it.
// ask 0 (start-up): a missing file is silent, a bad one is reported on the
// plain screen; ask 1 (Config-Install): a bad file is reported in a box
// and a good one clears the screen. 0 when the file was applied, 1 when
// there was none (start-up), -1 when it was refused.
int config_load(int ask);

// Makes edit_config the active configuration.
void config_apply();

// Layers above this one that keep working copies of settings (the date
// format, the workspace directories) register here at start-up; each is
// called with the new active configuration at the end of every
// config_apply. Registering a hook twice keeps one.
using ApplyHook = void (*)(const ConfigRecord& active);
void config_on_apply(ApplyHook hook);

// Reads the switches of the command line (argv[1..]), then loads the
// configuration file (config_load 0).
void read_switches(int argc, char** argv);

// Forgets the registered hooks, for tests.
void config_file_reset();

}  // namespace config
