// The print commands of the menus and of the record screens, the LaserJet
// preload and unload, and what printing sets up at start-up.
#pragma once

#include "print/downloads.h"

namespace print {

// Print-Multiple and Print-Alternate: the selected records through the
// database's form or through another one.
void print_multiple_command();
void print_alternate_command();
// Print-Single: the current record.
void print_single_command();
// Form-Print: the loaded form (or one chosen) without data.
void form_print_command();
// Print-Fields: the field definitions, to the printer port.
void print_fields_command();
// Print-Preload and Print-Unload.
void preload_command();
void unload_command();

// The record screens' printing: the current record through the form (the
// Record Menu's P and the viewer's Alt-P), the form as the fill-in screen
// holds it (its Alt-P), and the current record through an alternate form
// (the Record Menu's F and the viewer's Alt-A).
void print_current_record();
void print_filled_in_form();
void print_with_alternate_form();

// The question about a preloaded LaserJet at that moment; Yes resets the
// printer.
void ask_unload(UnloadMoment moment);

// Start-up: the print options follow every form read or reset, and a form
// read asks about a preloaded printer first.
void print_start();

}  // namespace print
