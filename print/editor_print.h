// Print Form of the form editor: the print setup, then the form in memory
// printed once to the configured printer.
#pragma once

namespace print {

// The print setup for the form: the print options from its stored
// settings, and whether the user chose to print.
bool editor_print_setup();
// One job of the form in memory (prepared for data by the caller) to the
// printer of the configuration; a failure is told on the screen.
void editor_print_form();

}  // namespace print
