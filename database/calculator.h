// The Expression Tutor and Calculator: expressions typed by the user,
// evaluated against the current record, with the type and value shown.
#pragma once

namespace database {

// The calculator's window until Esc (Alt-T in the record viewer).
void expression_calculator();

}  // namespace database
