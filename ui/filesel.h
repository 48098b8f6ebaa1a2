// The file selector: a prompt for a directory and a file name that turns
// a wildcard into a list of files and directories to choose from, and the
// small path routines every command uses.
#pragma once

#include <functional>
#include <string>

namespace ui {

constexpr int PATH_MAX_CHARS = 144;

// Characters a path may be typed with, and a file name (without and with
// the dot).
extern const char PATH_CHARS[];
extern const char NAME_CHARS[];
extern const char NAME_DOT_CHARS[];

// A path as the user typed it: "\" read as "/".
std::string path_from_user(std::string path);

// Returns the description of a file, given its full name.
using FileDescriber = std::function<std::string(const std::string& path)>;

// Asks for a directory and a file name. dir is the starting directory and
// receives the chosen one (ending in "/"); name is the starting file name
// and receives directory + file name, without the extension when ext (no
// dot) is given. 0 when a name was given or chosen, -10 on Esc, -6 out of
// memory, another negative value when the list was not shown.
int file_select(const char* title, std::string& dir, std::string& name, const char* ext,
                const FileDescriber& describe);
// The list of the files matching pattern (a path with wildcards in its
// last name) with the extension ext (or any extension when ext is empty),
// the subdirectories and the parent directory. 0 with the chosen name in
// pattern, -1 on failures (message shown), -10 on Esc.
int file_list(const char* title, std::string& pattern, const char* ext, const FileDescriber& describe);

// The directory of a path with a trailing "/" (the current directory when
// the path has none); the name with extension; the name alone.
std::string path_dir_part(const std::string& path);
std::string path_file_part(const std::string& path);
std::string path_name_part(const std::string& path);
// True when the file exists (found without regard to case).
bool file_exists(const std::string& path);
bool file_exists_ext(const std::string& path, const std::string& ext);

// True when name matches a pattern of "*" and "?" (letters compared
// without regard to case).
bool wildcard_match(const std::string& pattern, const std::string& name);

}  // namespace ui
