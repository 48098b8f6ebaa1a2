// Field calculations: the expression of each table field evaluated and
// stored into the record buffer when a record is added, revised or recalculated.
#pragma once

namespace database {

// True when the open database has at least one field calculation.
bool has_field_calculations();

// Runs every calculation of the open database in table order. 0, or -1
// when the user chose to stop after an error; stopped_at then receives the
// form field of the failing table field (-1 when no form field shows it),
// where the fill-in screen starts again. updates_allowed lets UPDATE write;
// adding_record tells it the record is a new one.
int run_field_calculations(bool updates_allowed, bool adding_record, int* stopped_at = nullptr);

// Evaluates and stores the calculation of table field n (0-based): 0 done
// or nothing to do, negative after the message.
int calculate_field(int n);

// The calculations of one field as the fill-in screen's leaving checks run
// them: nothing is written to a related database.
int calculate_field_alone(int n);

// Installs the relational functions into the expression language.
void calc_install();

}  // namespace database
