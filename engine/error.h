// The engine's error codes and engine_error, the one routine through which
// the table engine and the expression language show every failure.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

enum EngineErrorCode : int16_t {
  ERR_CREATE = 100,
  ERR_OPEN = 120,
  ERR_READ = 140,
  ERR_WRITE = 160,
  ERR_CLOSE = 180,
  ERR_ACCESS = 190,
  ERR_NOT_DATABASE = 200,
  ERR_NO_DATABASE = 240,
  ERR_RECORD_TOO_LARGE = 260,
  ERR_CHANGE_SIZE = 280,
  ERR_CLOSE_DATABASE = 290,
  ERR_BUILD_INDEX = 300,
  ERR_CLOSE_INDEX = 310,
  ERR_NOT_INDEX = 320,
  ERR_MISSING_KEY = 330,
  ERR_INDEX_RECORD = 335,
  ERR_NOT_UNIQUE = 340,
  ERR_KEY_LOGICAL = 350,
  ERR_KEY_CHANGED = 360,
  ERR_KEY_TOO_LONG = 370,
  ERR_SEEK_NO_INDEX = 380,
  ERR_LOCK = 400,
  ERR_RECORD_IN_USE = 401,
  ERR_HEADER_IN_USE = 402,
  ERR_FILE_IN_USE = 403,
  ERR_UNLOCK = 450,
  ERR_EXPR_NO_DATABASE = 500,
  ERR_NULL_EXPRESSION = 510,
  ERR_ILLEGAL_DATE = 515,
  ERR_EXPECT_COMMA = 520,
  ERR_INCOMPLETE = 530,
  ERR_OVERFLOW = 540,
  ERR_WRONG_TYPE = 550,
  ERR_RIGHT_BRACKET = 560,
  ERR_UNKNOWN_FUNCTION = 570,
  ERR_UNKNOWN_OPERATOR = 575,
  ERR_UNKNOWN_VALUE = 580,
  ERR_UNTERMINATED = 590,
  ERR_MEMO_IN_EXPRESSION = 591,
  ERR_MEMO_EDITOR = 600,
  ERR_MEMO_NAME = 620,
  ERR_MEMO_TOO_LONG = 640,
  ERR_OUT_OF_MEMORY = 900,
  ERR_ALLOCATION = 920,
  ERR_OVERWRITTEN = 950,
};

// The table text of a code; null for a code that is not in the table.
const char* engine_error_text(int code);

// The message for a code and its contexts: the table text, then each
// non-empty context as a blank and the context in apostrophes, a context
// longer than 76 characters shown as its first 72 and " ...".
std::string engine_message(int code, std::initializer_list<std::string_view> contexts = {});

// Composes the message and shows it through the installed Reporter's error
// box. Returns 0, so that callers can report and go on in one statement.
int engine_error(int code, std::initializer_list<std::string_view> contexts = {});

}  // namespace engine
