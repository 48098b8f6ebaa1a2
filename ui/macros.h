// Keystroke macros: reading and writing the macro file, playing a macro,
// and the macro menu with its screens.
#pragma once

#include <cstdint>
#include <string>

#include "ui/macro_record.h"

namespace ui {

// Finds the record of key k in the macro file into out (with the
// "Reading Macros" notice); false when there is none or the file cannot be
// read (that shows its message).
bool macro_load(uint16_t k, MacroRecord& out);
// Stores the recorded keys as the macro of key k with the description,
// reusing the place of a record with the same key; false after the
// "File Error" page.
bool macro_write(uint16_t k, const char* description);

// Plays the macro of key k: its keys go in front of what is queued. False
// when the macro file has none, or when that macro is already playing (a
// macro that leads back to its own key does not start itself again).
bool play_macro(uint16_t k);
// At start-up: plays the Shift+F10 macro when the macro file has one.
void macro_autostart();
// The macro keys as the key reader hands them on: Shift+F1 .. Shift+F10
// play their macro, Ctrl+O the macro of the key after it (asked for when
// none is queued).
void macro_key(uint16_t k);

// Alt+=: the macro menu and what its choices open; macro_menu_key first
// ends a recording (limit: the 1000-key limit was the reason).
void macro_menu();
void macro_menu_key(bool limit);
void macro_show_names();
void macro_sort();
// The "Write Macro Information" screen; true with the key and the
// description when the user finished it.
bool macro_write_screen(uint16_t& key, std::string& description);
// Starts recording (the R choice).
void macro_start_recording();
// Ends recording; with limit set the 1000-key limit was the reason.
void macro_stop_recording(bool limit);
// Shows the recording box for the key about to be recorded.
void macro_flash_recording();

}  // namespace ui
