// Date pictures: CCYYMMDD shown through a picture and read back through it.
#include "expr/dates.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "expr/internal.h"

char user_date_format[USER_DATE_FORMAT_MAX + 1] = "MM/DD/YY";

namespace {

constexpr char DEFAULT_DATE_FORMAT[] = "MM/DD/YY";
constexpr std::size_t MONTH_NAME_WIDTH = 9;

// The month names as the system has always spelt them, each padded to nine.
constexpr const char* MONTH_NAMES[12] = {
    "January  ", "Febuary  ", "March    ", "April    ", "May      ", "June     ",
    "July     ", "August   ", "September", "October  ", "November ", "December "};

using expr_internal::ascii_lower;
using expr_internal::ascii_upper;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Start and length of the first run of three or more M, or npos: such a run
// holds the month's name instead of its two digits.
std::size_t month_name_run(std::string_view picture, std::size_t& length) {
  for (std::size_t i = 0; i < picture.size();) {
    if (picture[i] != 'M') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < picture.size() && picture[j] == 'M') ++j;
    if (j - i >= 3) {
      length = j - i;
      return i;
    }
    i = j;
  }
  length = 0;
  return std::string_view::npos;
}

// The month number of two month characters: blanks count as no digits.
int month_value(char tens, char units) {
  int value = 0;
  if (is_digit(tens)) value = tens - '0';
  if (is_digit(units)) value = value * 10 + (units - '0');
  return value;
}

}  // namespace

void set_user_date_format(std::string_view picture) {
  if (picture.empty()) picture = DEFAULT_DATE_FORMAT;
  const std::size_t n = std::min(picture.size(), USER_DATE_FORMAT_MAX);
  for (std::size_t i = 0; i < n; ++i) user_date_format[i] = ascii_upper(picture[i]);
  user_date_format[n] = '\0';
}

std::size_t date_format_into(std::string_view ccyymmdd, std::string_view picture, char* out) {
  const std::size_t n = std::min(picture.size(), DATE_PICTURE_MAX);
  picture = picture.substr(0, n);
  std::memcpy(out, picture.data(), n);
  out[n] = '\0';

  char digits[8];
  for (std::size_t i = 0; i < 8; ++i) digits[i] = i < ccyymmdd.size() ? ccyymmdd[i] : ' ';

  std::size_t name_length = 0;
  const std::size_t name_at = month_name_run(picture, name_length);

  static constexpr char GROUP_LETTERS[4] = {'C', 'Y', 'M', 'D'};
  for (int g = 0; g < 4; ++g) {
    const char letter = GROUP_LETTERS[g];
    if (letter == 'M' && name_at != std::string_view::npos) {
      const int month = month_value(digits[4], digits[5]);
      const char* name = month == 0 ? nullptr : MONTH_NAMES[std::min(month, 12) - 1];
      for (std::size_t i = 0; i < name_length; ++i)
        out[name_at + i] = (name != nullptr && i < MONTH_NAME_WIDTH) ? name[i] : ' ';
      continue;
    }
    const std::size_t at = picture.find(letter);
    if (at == std::string_view::npos) continue;
    for (std::size_t i = 0; i < 2 && at + i < n && picture[at + i] == letter; ++i)
      out[at + i] = digits[g * 2 + i];
  }
  return n;
}

const char* date_format(std::string_view ccyymmdd, std::string_view picture) {
  static char buffer[DATE_PICTURE_MAX + 1];
  date_format_into(ccyymmdd, picture, buffer);
  return buffer;
}

void date_parse_into(std::string_view text, std::string_view picture, char* out) {
  char parts[8];  // century, year, month, day: two characters each
  std::memset(parts, ' ', sizeof parts);
  int taken[4] = {0, 0, 0, 0};
  bool present[4] = {false, false, false, false};

  std::size_t name_length = 0;
  const std::size_t name_at = month_name_run(picture, name_length);

  for (std::size_t i = 0; i < picture.size(); ++i) {
    int g;
    switch (picture[i]) {
      case 'C': g = 0; break;
      case 'Y': g = 1; break;
      case 'M': g = 2; break;
      case 'D': g = 3; break;
      default: continue;
    }
    present[g] = true;
    if (g == 2 && name_at != std::string_view::npos) continue;  // read as a name below
    if (taken[g] < 2) {
      parts[g * 2 + taken[g]] = i < text.size() ? text[i] : ' ';
      ++taken[g];
    }
  }

  if (name_at != std::string_view::npos && name_at < text.size()) {
    // Up to three letters name the month: Dec, dec and DEC all read as
    // December, and the first month whose name begins with them wins.
    char word[3];
    std::size_t length = std::min<std::size_t>(3, text.size() - name_at);
    std::memcpy(word, text.data() + name_at, length);
    while (length > 0 && word[length - 1] == ' ') --length;
    if (length > 0) {
      word[0] = ascii_upper(word[0]);
      for (std::size_t i = 1; i < length; ++i) word[i] = ascii_lower(word[i]);
      for (int m = 0; m < 12; ++m) {
        if (std::memcmp(MONTH_NAMES[m], word, length) == 0) {
          parts[4] = static_cast<char>('0' + (m + 1) / 10);
          parts[5] = static_cast<char>('0' + (m + 1) % 10);
          break;
        }
      }
    }
  }

  if (std::all_of(parts, parts + 8, [](char c) { return c == ' '; })) {
    std::memcpy(out, "        ", 9);
    return;
  }
  static constexpr const char* DEFAULTS[4] = {"19", "01", "01", "01"};
  for (int g = 0; g < 4; ++g)
    if (!present[g]) std::memcpy(parts + g * 2, DEFAULTS[g], 2);
  for (char& c : parts)
    if (c == ' ') c = '0';
  // A year typed with two digits and no century lies in the window of
  // strptime's %y: 00-68 are 2000-2068, 69-99 are 1969-1999.
  if (!present[0] && present[1] && std::isdigit(static_cast<unsigned char>(parts[2])) &&
      std::isdigit(static_cast<unsigned char>(parts[3]))) {
    const int year = (parts[2] - '0') * 10 + (parts[3] - '0');
    std::memcpy(parts, year <= 68 ? "20" : "19", 2);
  }
  std::memcpy(out, parts, 8);
  out[8] = '\0';
}

const char* date_parse(std::string_view text, std::string_view picture) {
  static char buffer[9];
  date_parse_into(text, picture, buffer);
  return buffer;
}
