// Index keys through the expression language: installs the evaluator that
// compiles and evaluates the key expressions of .ndx indexes.
#pragma once

// Makes index key expressions compile and evaluate with expr_compile and
// expr_evaluate. The program does this once at start-up; so do tests that
// open or build indexes.
void expr_install_index_keys();
