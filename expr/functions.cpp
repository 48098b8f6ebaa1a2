// The function library: the 26 built-in functions over evaluated arguments,
// writing character results in place at the destination in the work area.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "expr/dates.h"
#include "engine/error.h"
#include "expr/decimal.h"
#include "expr/evaluator.h"
#include "expr/expr.h"
#include "expr/internal.h"
#include "expr/link.h"
#include "expr/relations.h"
#include "platform/clock.h"

namespace {

// Computes the built-in functions from arguments that are already evaluated: function checks count
// and types, then switches on the code and leaves its result in v. Character arguments lie in the
// work area from dest upwards, the last one lowest, so a text result is moved down over them and
// no argument text may be read after that. RELATE, LOOKUP and UPDATE go on to relational, which
// hands the work to the installed Relations object. While that object runs, a temporary work area
// protects the arguments, and the saved state is put back afterwards.
constexpr int STR_WIDTH = 10;
constexpr int STR_DECIMALS = 2;
constexpr int NUMBER_TEXT_MAX = 128;

// Held but not owned: nothing here deletes it, so the object must stay alive until another one, or
// null, is installed.
Relations* installed_relations = nullptr;

// A number argument used as a count or a position: truncated, and held
// within what a 16-bit count can say.
int to_int(double value) {
  // NaN needs its own test because both range checks are false for it and converting it to int is
  // undefined. The null number is a NaN and so counts as 0. Otherwise 2.9 gives 2, -2.9 gives -2
  // and 40000 gives 32767.
  if (std::isnan(value)) return 0;
  if (value > 32767) return 32767;
  if (value < -32768) return -32768;
  return static_cast<int>(value);
}

double today_julian() {
  const platform::DateTime now = platform::clock().now();
  char text[16];
  // The remainders keep each part to its digits, so the text is the eight-character ccyymmdd form:
  // 5 March 2024 becomes "20240305".
  std::snprintf(text, sizeof text, "%04d%02d%02d", now.year % 10000, now.month % 100, now.day % 100);
  return expr_link::julian_of(text);
}

}  // namespace

// Returns the object that was installed before, so a caller can put it back later.
Relations* set_relations(Relations* relations) {
  Relations* previous = installed_relations;
  installed_relations = relations;
  return previous;
}

namespace expr_internal {

bool Evaluator::wrong_args(uint8_t code, int count, const Value* args) {
  char types[FUNCTION_ARGS_MAX];
  // types has room for six letters; call caps the count at FUNCTION_ARGS_MAX before any function
  // sees it.
  for (int i = 0; i < count; ++i) types[i] = args[i].type;
  return wrong_type(code, types, count);
}

bool Evaluator::check_args(uint8_t code, int count, const Value* args, const char* signature,
                           int required) {
  // Too few arguments give the same message as a wrong type. Arguments beyond the end of the
  // signature are not checked: with "NNN" and 1 required, STR(5) and STR(5,8,2,"x") pass, while
  // STR(5,"x") fails.
  if (count < required) return wrong_args(code, count, args);
  for (int i = 0; i < count && signature[i] != '\0'; ++i)
    if (signature[i] != '*' && args[i].type != signature[i]) return wrong_args(code, count, args);
  return true;
}

bool Evaluator::function(uint8_t code, int count, Value* args, char* dest, Value& v) {
  // Places a text result of n bytes from src (which may overlap) at dest.
  const auto text_result = [&](const char* src, int n) {
    return text_value(dest, src, static_cast<std::size_t>(n), v);
  };
  const auto number_result = [&](char type, double number) {
    v.type = type;
    v.number = number;
    return true;
  };
  // args always has six slots, so this reference is valid with no arguments too; the slot then has
  // type 0, and check_args turns the call away before its value is used.
  const Value& a = args[0];

  switch (code) {
    case FN_DATE:
      return number_result('D', today_julian());

    case FN_TIME: {
      const platform::DateTime now = platform::clock().now();
      char text[16];
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour % 100, now.minute % 100,
                    now.second % 100);
      return text_result(text, 8);
    }

    case FN_DTOC:
    case FN_DTOS: {
      if (!check_args(code, count, args, "D", 1)) return false;
      char ccyymmdd[9];
      if (!expr_link::ccyymmdd_of(a.number, ccyymmdd)) return false;
      if (code == FN_DTOS) return text_result(ccyymmdd, 8);
      char shown[DATE_PICTURE_MAX + 1];
      const std::size_t n = date_format_into(std::string_view(ccyymmdd, 8), user_date_format, shown);
      // DTOC gives at most 8 characters, even where the date picture produces more.
      return text_result(shown, static_cast<int>(std::min<std::size_t>(n, 8)));
    }

    case FN_CTOD: {
      if (!check_args(code, count, args, "C", 1)) return false;
      char ccyymmdd[9];
      date_parse_into(std::string_view(a.text, static_cast<std::size_t>(a.length)), user_date_format,
                      ccyymmdd);
      // Blank text is a legal blank date and must be sorted out first, because BLANK_DATE coming
      // back from julian_of below is taken as the sign of an illegal date.
      if (std::memcmp(ccyymmdd, "        ", 8) == 0) return number_result('D', BLANK_DATE);
      const double julian = expr_link::julian_of(ccyymmdd);
      if (julian == BLANK_DATE) {
        expr_link::report(engine::ERR_ILLEGAL_DATE, {ccyymmdd});
        return false;
      }
      return number_result('D', julian);
    }

    case FN_RECNO:
    case FN_RECCOUNT:
    case FN_DELETED:
    case FN_DEL: {
      // These ask about the expression's own table, current while it runs.
      const int table = expr_link::current_table();
      if (table < 0) {
        expr_link::report(engine::ERR_NO_DATABASE, {});
        return false;
      }
      if (code == FN_RECNO) {
        int32_t recno = 0;
        expr_link::raw_recno(table, recno);
        return number_result('N', recno);
      }
      if (code == FN_RECCOUNT) {
        const int32_t count_now = expr_link::record_count(table);
        if (count_now < 0) return false;
        return number_result('N', count_now);
      }
      const char* record = expr_link::record_of(table);
      // Without a record the flag counts as blank, that is, not deleted. DEL returns this byte as
      // a one-character text, while DELETED returns whether it is '*'.
      const char flag = record != nullptr ? record[0] : ' ';
      if (code == FN_DEL) return text_result(&flag, 1);
      v.type = 'L';
      v.logical = flag == '*';
      return true;
    }

    case FN_STR: {
      if (!check_args(code, count, args, "NNN", 1)) return false;
      const int width = count > 1 ? to_int(args[1].number) : STR_WIDTH;
      const int decimals = count > 2 ? std::max(0, to_int(args[2].number)) : STR_DECIMALS;
      if (is_null_number(a.number)) {
        // No related value: nothing to show, in the width asked for.
        static const auto blanks = [] {
          std::array<char, NUMBER_TEXT_MAX> b;
          b.fill(' ');
          return b;
        }();
        // A negative width counts by its size here, and the result never exceeds the 128 blanks
        // available.
        return text_result(blanks.data(), std::min(std::abs(width), NUMBER_TEXT_MAX));
      }
      const char* text = expr_link::number_text(width, decimals, a.number);
      return text_result(text, static_cast<int>(std::strlen(text)));
    }

    case FN_TRUNC: {
      if (!check_args(code, count, args, "NNN", 1)) return false;
      // Passed through untouched, so that later arithmetic and comparisons still recognize a
      // missing value.
      if (is_null_number(a.number)) return number_result('N', a.number);
      const int width = count > 1 ? to_int(args[1].number) : STR_WIDTH;
      const int decimals = count > 2 ? std::max(0, to_int(args[2].number)) : STR_DECIMALS;
      // Written with more decimals than asked for and then cut off, so that
      // the value is cut, not rounded, after the decimals. One extra decimal
      // is not enough (2.9999 would round to 3.000 before the cut); as many
      // as a double's 15 significant digits allow are, without showing the
      // binary error of the value (1234567.29 is a little below itself).
      const double magnitude = std::fabs(a.number);
      // The logarithm is taken only for finite values from 1 up, as zero would give minus
      // infinity. For 1234567.29 it is about 6.09, which makes 7 integer digits.
      const int integer_digits =
          (magnitude < 1 || !std::isfinite(magnitude))
              ? 1
              : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
      // For 2.9999 with 2 decimals this is 15 - 1 - 2 = 12, so the number is written with 14
      // decimals. Cutting the 12 extra characters off the end again leaves 2.99.
      int extra = 15 - integer_digits - decimals;
      extra = std::min(extra, 15 - decimals);
      // Keeps width plus extra within NUMBER_TEXT_MAX. The next line still asks for one extra
      // decimal when the value has no significant digits to spare.
      extra = std::min(extra, NUMBER_TEXT_MAX - std::max(width, 0));
      extra = std::max(extra, 1);
      const char* text = expr_link::number_text(width + extra, decimals + extra, a.number);
      // Text and width both grew by extra, so keeping the first width characters removes just the
      // extra decimals. A width of 0 or less keeps nothing, and the result is 0.
      std::size_t n = std::min(std::strlen(text), static_cast<std::size_t>(std::max(width, 0)));
      std::size_t i = 0;
      while (i < n && text[i] == ' ') ++i;
      double value = 0;
      scan_decimal(text + i, n - i, value);
      return number_result('N', value);
    }

    case FN_VAL: {
      if (!check_args(code, count, args, "C", 1)) return false;
      std::size_t i = 0;
      const std::size_t n = static_cast<std::size_t>(a.length);
      while (i < n && (a.text[i] == ' ' || (a.text[i] >= '\t' && a.text[i] <= '\r'))) ++i;
      double value = 0;
      // Reading stops at the first character that cannot belong to the number, so "12.5kg" gives
      // 12.5. Text without a leading number gives 0, which is not an error.
      scan_decimal(a.text + i, n - i, value);
      return number_result('N', value);
    }

    case FN_ABS:
      if (!check_args(code, count, args, "N", 1)) return false;
      // fabs would clear the sign bit of the null number, and the all-ones pattern would no longer
      // be recognized as null.
      return number_result('N', is_null_number(a.number) ? a.number : std::fabs(a.number));

    case FN_ZS:
      if (!check_args(code, count, args, "N", 1)) return false;
      // The number itself passes through unchanged; the flag is the whole effect, and it stays set
      // until it is cleared or the state is replaced.
      set_zero_suppress();
      return number_result('N', a.number);

    case FN_SUBSTR: {
      if (!check_args(code, count, args, "CNN", 3)) return false;
      const int length = a.length;
      int start = to_int(args[1].number);
      // A start outside the text moves to the nearest end instead of failing. SUBSTR("HELLO",4,10)
      // gives "LO", start 0 counts as 1, and start 9 gives "O". With an empty text the start is 1
      // and the length 0.
      start = std::clamp(start, 1, std::max(length, 1));
      int n = std::max(0, to_int(args[2].number));
      n = std::min(n, std::max(0, length - (start - 1)));
      return text_result(a.text + (start - 1), n);
    }

    case FN_UPPER:
    case FN_LOWER:
    case FN_PROPER:
    case FN_DESCEND: {
      if (!check_args(code, count, args, "C", 1)) return false;
      // The text is first copied to dest and then changed there byte by byte, so its length cannot
      // change.
      if (!text_result(a.text, a.length)) return false;
      char* p = v.text;
      for (int i = 0; i < v.length; ++i) {
        switch (code) {
          case FN_UPPER: p[i] = ascii_upper(p[i]); break;
          case FN_LOWER: p[i] = ascii_lower(p[i]); break;
          // Looks at the byte before, which has already been converted; that does no harm, as
          // changing case neither makes nor removes a blank. Only a blank starts a new word, so
          // "o'NEIL smith" becomes "O'neil Smith".
          case FN_PROPER: p[i] = (i == 0 || p[i - 1] == ' ') ? ascii_upper(p[i]) : ascii_lower(p[i]); break;
          // Mirrors the byte values so that ascending order becomes descending: 'A' (65) becomes
          // 190 and 'B' (66) becomes 189. Applying it twice gives the original text back.
          default: p[i] = static_cast<char>(255 - static_cast<unsigned char>(p[i])); break;
        }
      }
      return true;
    }

    case FN_LTRIM:
    case FN_RTRIM: {
      if (!check_args(code, count, args, "C", 1)) return false;
      int from = 0, to = a.length;
      if (code == FN_LTRIM)
        while (from < to && a.text[from] == ' ') ++from;
      else
        while (to > from && a.text[to - 1] == ' ') --to;
      return text_result(a.text + from, to - from);
    }

    case FN_INSTR: {
      if (!check_args(code, count, args, "CC", 2)) return false;
      const std::string_view hay(a.text, static_cast<std::size_t>(a.length));
      const std::string_view needle(args[1].text, static_cast<std::size_t>(args[1].length));
      const std::size_t at = hay.find(needle);
      // Positions count from 1 and 0 means not found: INSTR("ABCAB","B") gives 2. An empty search
      // text is found at position 1.
      return number_result('N', at == std::string_view::npos ? 0.0 : static_cast<double>(at + 1));
    }

    case FN_IIF: {
      if (!check_args(code, count, args, "L**", 3)) return false;
      // Both branches were evaluated before the choice, so an error in either one fails the call.
      // They must also agree in type, so that the result type does not depend on the condition.
      if (args[1].type != args[2].type) return wrong_args(code, count, args);
      const Value& chosen = a.logical ? args[1] : args[2];
      if (chosen.type == 'C') return text_result(chosen.text, chosen.length);
      v = chosen;
      return true;
    }

    default:
      return relational(code, count, args, dest, v);
  }
}

bool Evaluator::relational(uint8_t code, int count, Value* args, char* dest, Value& v) {
  const bool update = code == FN_UPDATE;
  if (!check_args(code, count, args, update ? "CCCC*N" : "CCCC", update ? 5 : 4)) return false;
  const auto view = [](const Value& x) {
    return std::string_view(x.text, static_cast<std::size_t>(x.length));
  };
  RelateRequest request;
  request.key_field = view(args[0]);
  request.index = view(args[1]);
  request.database = view(args[2]);
  request.field = view(args[3]);
  if (update) {
    const Value& value = args[4];
    // The mode is odd for each update: 1 without a sixth argument, 3 when it is 1. For RELATE and
    // LOOKUP the field keeps its default.
    request.mode = 2 * (count > 5 ? to_int(args[5].number) : 0) + 1;
    request.value_type = value.type;
    if (value.type == 'C') request.value_text = view(value);
    request.value_number = value.number;
    request.value_logical = value.logical;
  }
  if (installed_relations == nullptr) {
    // Nothing can reach another database here.
    const std::string database(request.database);
    expr_link::report(engine::ERR_EXPR_NO_DATABASE, {database.c_str()});
    return false;
  }

  // The look-up evaluates keys of its own: give it a work area of its own so
  // that the values held here survive, and put everything back afterwards.
  std::unique_ptr<char[]> area(new (std::nothrow) char[EXPR_WORK_AREA_SIZE]);
  if (!area) {
    expr_link::report(engine::ERR_OUT_OF_MEMORY, {});
    return false;
  }
  const ExprState saved = expr_save_state();
  const int table = expr_link::current_table();
  expr_use_work_area(area.get(), EXPR_WORK_AREA_SIZE);
  RelateValue found;
  const int result = installed_relations->relate(request, found);
  // State and table are put back before the result is looked at, so a failed look-up leaves
  // nothing changed. It also takes g off the temporary area before that is freed on return.
  expr_restore_state(saved);
  expr_link::select_table(table);
  if (result < 0) return false;

  // UPDATE returns the value it was given, not what the look-up delivered in found.
  if (update) {
    const Value& value = args[4];
    if (value.type != 'C') {
      v = value;
      return true;
    }
    return text_value(dest, value.text, static_cast<std::size_t>(value.length), v);
  }
  switch (found.type) {
    case 'C':
      // found ends with this call, so its text is copied into the work area, where every character
      // value has to lie.
      return text_value(dest, found.text.data(), found.text.size(), v);
    case 'N':
    case 'D':
      v.type = found.type;
      v.number = found.number;
      return true;
    case 'L':
      v.type = 'L';
      v.logical = found.logical;
      return true;
    default:
      // A Relations object that delivered no type breaks its contract.
      expr_link::report(engine::ERR_WRONG_TYPE, {expr_op_name(code)});
      return false;
  }
}

}  // namespace expr_internal
