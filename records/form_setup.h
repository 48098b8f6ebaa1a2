// Form-Setup: naming the fields of the loaded form in its own cells and
// writing the names file, with the form's files held for this user alone.
#pragma once

namespace records {

void form_setup_command();

}  // namespace records
