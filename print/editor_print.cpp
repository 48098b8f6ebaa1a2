// Print Form of the form editor, through the print setup screen.
#include "print/editor_print.h"

#include "print/print_run.h"
#include "print/print_setup.h"

namespace print {

bool editor_print_setup() { return print_setup_dialog() == 1; }

void editor_print_form() { print_form_once(); }

}  // namespace print
