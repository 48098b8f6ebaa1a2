// Config-Printer: the printer type chosen from PRINTERS.QRF, the command
// sequences shown and edited byte by byte, the names and the port, all in
// the configuration being edited, which is saved at the end.
#pragma once

#include "config/config_record.h"

namespace print {

// The Config-Printer menu; its screens change config::edit_config.
void configure_printer();

// The Select Printer list (and the LaserJet methods' list): the type
// letter chosen, with its name and defaults installed in r, or 0 when
// nothing was chosen.
char select_printer_type(config::ConfigRecord& r);

// The byte editor of command sequence n (1 to 100) of r.
void edit_sequence(config::ConfigRecord& r, int n);

}  // namespace print
