// Keeping the settings: Config-Retain writes the settings being edited to
// a file and makes them active; Config-Install makes another file active.
#pragma once

#include <string>

namespace config {

// Config-Retain, and the last step of every Config screen: the "Save
// Configuration File" page asks for the file (offering the user's own
// directory when the program directory cannot be written), edit_config is
// written there and applied, the screen cleared and the manual's index
// read again. 0 when saved and applied; 27 after Esc (the changes stay
// in edit_config, not active); -1 when the file could not be written (the
// "Bad Save" page was shown, an old file there is left whole, nothing was
// applied).
int config_save();

// Writes the image of edit_config (valid mark 1, the program directory
// left empty) to path: into a new file beside it, which then takes the
// old one's place, so that a failure leaves the old file as it was and no
// partly written file behind. The user's own directory is made when path
// is in it. False when the file could not be written.
bool config_write_file(const std::string& path);

// The path the save page offers: the configuration path, or the same
// name in the user's own directory when the path is in the program
// directory and that cannot be written.
std::string config_save_offer();

// Config-Install: a file chosen with the file selector becomes the
// configuration path and is loaded (config_load 1); the manual's index is
// read again when it was applied.
void config_install();

}  // namespace config
