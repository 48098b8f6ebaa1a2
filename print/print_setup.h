// The print setup screen every print command passes through: the print
// options checked and changed, the alignment dot, and print To file.
#pragma once

#include <string>

#include "print/output.h"

namespace print {

// The help location of the print setup screen.
constexpr int PRINT_SETUP_HELP = 880;

// The options start from the loaded form's stored settings. 1 when the
// user chose to print (P, Enter or F10, or T with a print file opened), 0
// when cancelled (Esc). printer_output() is then the file T opened, or
// the printer port of the active configuration.
int print_setup_dialog();

// Where the next run's bytes go, as the last print setup chose.
PrintOutput& printer_output();
// The printer port of the active configuration becomes the output.
void use_printer_port();

// The setup's state back to the start (the port as output, the print
// file's directory unknown), for tests.
void print_setup_reset();

// The port and where it prints to, for the setup's status lines:
// "lp -o raw", a path, a command, or why it goes nowhere.
std::string port_destination_text(int port);

}  // namespace print
