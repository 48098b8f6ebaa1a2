// Date pictures: showing a stored CCYYMMDD date through a picture such as
// MM/DD/YY or DD MMMMMMMMM CCYY, and reading a typed date back through one.
#pragma once

#include <cstddef>
#include <string_view>

// The picture every date is shown and typed in: at most 8 characters, upper
// case, "MM/DD/YY" until the configuration sets another.
constexpr std::size_t USER_DATE_FORMAT_MAX = 8;
extern char user_date_format[USER_DATE_FORMAT_MAX + 1];

// Sets user_date_format from a configured text: upper-cased, cut to 8
// characters; an empty text gives back the default.
void set_user_date_format(std::string_view picture);

constexpr std::size_t DATE_PICTURE_MAX = 130;

// The date text (CCYYMMDD, eight blanks for no date) shown through picture.
// The result lives in a buffer that the next call overwrites.
const char* date_format(std::string_view ccyymmdd, std::string_view picture);

// The same into out (room for DATE_PICTURE_MAX + 1 bytes); returns the
// length written (the NUL follows it).
std::size_t date_format_into(std::string_view ccyymmdd, std::string_view picture, char* out);

// Reads text along picture into "CCYYMMDD" (eight blanks when the text holds
// no digits where the picture wants them). A picture with a year and no
// century places the two-digit year in 1969-2068; parts the picture lacks
// are century 19, year 01, month 01, day 01. The date is not checked here:
// date_to_julian does that. The result lives in a buffer that the next call
// overwrites.
const char* date_parse(std::string_view text, std::string_view picture);

// The same into out (room for 9 bytes, NUL included).
void date_parse_into(std::string_view text, std::string_view picture, char* out);
