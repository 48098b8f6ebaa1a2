// The keys that help to type an expression: field names, quoted names for
// the relational functions, index and database files, fields of another
// database, operators and functions, each picked from a list and added.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/lineedit.h"

namespace database {

// The key hook of an expression input: set it as the key_hook of the
// ui::DialogField that holds an expression (or pass it to prompt_line),
// and show EXPRESSION_KEYS (database/navigate.h) above the input.
//   F2 a field of the open database, F3 the same in apostrophes,
//   F4 an index file's base name and F5 a database file's, in apostrophes,
//   F6 a field of another database, in apostrophes,
//   F8 an operator, F9 a function with its opening bracket.
// The text goes at the end of the value when the room left in the field
// holds it, and the cursor after it; otherwise the key only beeps. Esc in
// a list adds nothing. Every other key (F10 and F7 too) is the prompt's.
bool expression_keys(ui::DialogField& field, int& pos, uint16_t key);

// The rows of the operator and function lists, as they are shown.
const std::vector<std::string>& operator_rows();
const std::vector<std::string>& function_rows();
// What choosing a row adds: the operator up to its first blank; the
// function's name and "(", and ")" too for a function without arguments.
std::string operator_text(const std::string& row);
std::string function_text(const std::string& row);

// The help locations of the lists and of the calculator.
constexpr int EXPRESSION_KEYS_HELP = 58;  // 58 and 59
constexpr int CALCULATOR_HELP = 70;       // 70 and 71

}  // namespace database
