// The label commands: Print-Labels over the selected records, and one
// label of the current record from the record screens.
#pragma once

namespace print {

// Print-Labels: a label form chosen, the labels across and the tidying
// asked, the records selected, then the labels printed.
void print_labels_command();
// The Record Menu's L and the viewer's Alt-L: the current record printed
// through a label form chosen for it.
void print_label_of_record();

}  // namespace print
