// The file selector and the path routines.
#include "ui/filesel.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/files.h"
#include "platform/os.h"
#include "ui/dialogs.h"
#include "ui/lineedit.h"
#include "ui/picklist.h"
#include "ui/settings.h"
#include "ui/uistate.h"

namespace ui {

// Turns what a user types as a directory and name into one file path, listing directories when the
// name holds wildcards. file_select runs the dialog and hands a name with * or ? to file_list,
// which makes the path absolute and splits it into directory and name pattern. file_list then
// calls list_once for one directory at a time, moving up or down until a file is picked or a
// negative result ends it. Directory strings keep a trailing "/" throughout that walk, so names
// are simply appended to them.
const char PATH_CHARS[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#$%^&-_.~'\\:`/";
const char NAME_CHARS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#$%^&-_~'*?`";
const char NAME_DOT_CHARS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!@#$%^&-_~'*?`.";

std::string path_from_user(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Walks both strings once and remembers only the latest star. On a mismatch that star takes in one
// more character and matching resumes behind it. "*ab" against "aab": the first "a" matches, "b"
// fails on the second "a", the star takes one character, and "ab" then fits.
bool wildcard_match(const std::string& pattern, const std::string& name) {
  // tolower is undefined for negative values other than EOF, so a byte above 127 must pass through
  // unsigned char first.
  auto fold = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  size_t p = 0, n = 0, star = std::string::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left over match nothing at all, but any other pattern character left over means the name
  // was too short.
  return p == pattern.size();
}

std::string path_dir_part(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return platform::with_slash(platform::current_dir());
  return path.substr(0, slash + 1);
}

std::string path_file_part(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The last dot counts: "a.tar.gz" gives "a.tar". A name whose only dot is the leading one, such as
// ".profile", stays whole.
std::string path_name_part(const std::string& path) {
  const std::string file = path_file_part(path);
  const size_t dot = file.rfind('.');
  return (dot == std::string::npos || dot == 0) ? file : file.substr(0, dot);
}

bool file_exists(const std::string& path) {
  if (path.empty()) return false;
  std::string found;
  // The name on disk may differ in case from the one asked for, so the stat below must use found,
  // not path.
  if (!platform::files().find_existing(path, &found).ok()) return false;
  struct stat st {};
  return stat(found.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool file_exists_ext(const std::string& path, const std::string& ext) { return file_exists(path + "." + ext); }

namespace {

enum class EntryKind { file, directory, parent };

struct Entry {
  EntryKind kind;
  std::string name;
};

constexpr size_t LIST_LIMIT = 512;

// The path made absolute, with "." and ".." taken out; "" when it is too
// long to keep.
std::string full_path(const std::string& path) {
  std::string p = path;
  if (p.empty() || p[0] != '/') p = platform::with_slash(platform::current_dir()) + p;
  std::vector<std::string> parts;
  size_t i = 0;
  // Running to i == p.size() gives one empty last part after a trailing slash, which is dropped
  // like those from doubled slashes. Without the min, a failed find would return npos, and i = j +
  // 1 would wrap to 0 and never end.
  while (i <= p.size()) {
    const size_t j = std::min(p.find('/', i), p.size());
    const std::string part = p.substr(i, j - i);
    if (part == "..") {
      // At the root ".." has nothing to remove and is ignored, so "/../a" becomes "/a".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (size_t k = 0; k < parts.size(); ++k) out += "/" + parts[k];
  // The split loses a trailing slash, so it is put back here: "/a/../b/" gives "/b/". When no
  // parts are left the result is the root.
  if (out.empty() || (!p.empty() && p.back() == '/')) out += "/";
  return out;
}

// The extension of a name (after its last dot, not a leading one).
void split_name(const std::string& name, std::string& stem, std::string& ext) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    stem = name;
    ext.clear();
  } else {
    stem = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
}

// With any extension allowed, the pattern may fit the stem or the whole name: "notes" finds
// "notes.txt" by its stem, and "a*.c" finds "abc.c" by its whole name. With a given extension,
// stem and extension must each match.
bool name_matches(const std::string& name_pattern, const std::string& ext_pattern, const std::string& file) {
  std::string stem, ext;
  split_name(file, stem, ext);
  if (ext_pattern == "*") return wildcard_match(name_pattern, stem) || wildcard_match(name_pattern, file);
  return wildcard_match(name_pattern, stem) && wildcard_match(ext_pattern, ext);
}

std::string date_time(time_t t) {
  struct tm tm {};
  localtime_r(&t, &tm);
  char text[32];
  // The two-digit year keeps the column and reads right after 1999.
  std::snprintf(text, sizeof text, "%.2i/%.2i/%.2i  %.2i:%.2i", tm.tm_mon + 1, tm.tm_mday, tm.tm_year % 100,
                tm.tm_hour, tm.tm_min);
  return text;
}

std::string too_long_message() {
  return "A path is at most " + std::to_string(PATH_MAX_CHARS) + " characters long.  This one is longer";
}

// Lists dir; the result of the list shown (the index in entries of the
// chosen one), or -1 when it could not be.
int list_once(const char* title, const std::string& dir, const std::string& name_pattern, const std::string& ext,
              bool with_descriptions, const FileDescriber& describe, std::vector<Entry>& entries) {
  // entries and lines grow in step, one of each per row, so the index picked from lines is valid
  // in entries.
  entries.clear();
  std::vector<std::string> lines;
  DIR* d = opendir(dir.c_str());
  // A directory that does not exist is no error here: the list then holds just the parent row,
  // from which the user can move up.
  if (!d && errno != ENOENT && errno != ENOTDIR) {
    error_box(("Cannot read the directory " + dir + ": " + std::strerror(errno)).c_str());
    return -1;
  }
  const std::string ext_pattern = ext.empty() ? "*" : ext;
  std::vector<std::pair<std::string, struct stat>> files, dirs;
  bool too_many = false;
  if (d) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      // This skips "." and ".." along with hidden names; the parent row is added separately below.
      if (n.empty() || n[0] == '.') continue;
      struct stat st {};
      // stat follows links, so a link is listed as what it points to. A dangling link, or a file
      // deleted since readdir, is left out.
      if (stat((dir + n).c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        // Subdirectories are not held to the name pattern, so the user can still move into them
        // whatever was typed.
        dirs.emplace_back(n, st);
      } else if (S_ISREG(st.st_mode) && name_matches(name_pattern, ext_pattern, n)) {
        files.emplace_back(n, st);
      }
      if (files.size() + dirs.size() >= LIST_LIMIT) {
        too_many = true;
        // Leaving by break rather than return lets closedir run.
        break;
      }
    }
    closedir(d);
  }
  // The count goes into a notice of its own; a prompt that holds the work
  // window (a list opened from an expression input) is left as it is.
  bool scanning = false;
  const bool own_notice = !work_window_shown();
  for (const auto& [n, st] : files) {
    char line[80];
    std::snprintf(line, sizeof line, "%-12s  %10lu  ", n.c_str(), static_cast<unsigned long>(st.st_size));
    std::string text = line + date_time(st.st_mtime);
    if (with_descriptions) {
      // The notice opens at the first file, so a directory without matching files never shows it;
      // scanning records that it must be closed.
      if (!scanning && own_notice) {
        notice_open("Directory", "Loading descriptions");
        scanning = true;
      }
      // entries holds only the files already done at this point, so size + 1 is the number of the
      // one being described.
      if (scanning) show_scanning(static_cast<uint32_t>(entries.size() + 1));
      text += "  " + describe(dir + n);
    }
    entries.push_back({EntryKind::file, n});
    lines.push_back(text);
  }
  if (scanning) notice_close();
  for (const auto& [n, st] : dirs) {
    char line[80];
    std::snprintf(line, sizeof line, "\xAF/%-12s    subdir  ", n.c_str());
    entries.push_back({EntryKind::directory, n});
    lines.push_back(line + date_time(st.st_mtime));
  }
  if (dir != "/") {
    entries.push_back({EntryKind::parent, ".."});
    lines.push_back("\xAF/                parent directory");
  }
  // Below the root the parent row is always there, so this is reached only in "/" with no match
  // and no subdirectory.
  if (entries.empty()) {
    error_box("No files are available");
    return -1;
  }
  // The parent row counts too: 511 names pass the scan, but with the parent row they make 512 and
  // are refused.
  if (too_many || entries.size() >= LIST_LIMIT) {
    error_box("Too many files to show.  Be more specific");
    return -1;
  }
  const char* header = with_descriptions ? "  Filename        Size      Date    Time             Description"
                                         : "  Filename        Size      Date    Time";
  const std::string search = dir + name_pattern + (ext.empty() ? "" : "." + ext);
  return pick_list(true, nullptr, nullptr, lines, header, search.c_str(), title);
}

}  // namespace

// pattern is written only when a file is chosen; after a failure or Esc the caller still has its
// own text.
int file_list(const char* title, std::string& pattern, const char* ext, const FileDescriber& describe) {
  std::string p = path_from_user(pattern);
  if (!p.empty() && p.back() == '/') p += "*";
  const std::string full = full_path(p);
  if (full.size() > static_cast<size_t>(PATH_MAX_CHARS)) {
    error_box(too_long_message().c_str());
    return -1;
  }
  std::string dir = path_dir_part(full);
  const std::string name_pattern = path_file_part(full);
  const std::string extension = ext ? ext : "";

  bool with_descriptions = false;
  if (describe) {
    switch (settings.list_descriptions) {
      case 0: break;
      // The question comes before the loop, so one answer holds for every directory visited. Any
      // answer other than 1 means no descriptions.
      case 2: with_descriptions = ask_yes_no("Display file descriptions too") == 1; break;
      default: with_descriptions = true; break;
    }
  }

  // Each pass lists one directory afresh with the same name pattern.
  for (;;) {
    std::vector<Entry> entries;
    const int r = list_once(title, dir, name_pattern, extension, with_descriptions, describe, entries);
    if (r < 0) return r;
    const Entry& e = entries[static_cast<size_t>(r)];
    switch (e.kind) {
      case EntryKind::parent: {
        // The trailing slash goes first, or rfind would find it again: "/a/b/" becomes "/a/b",
        // then "/a/".
        std::string up = dir.substr(0, dir.size() - 1);
        dir = up.substr(0, up.rfind('/') + 1);
        if (dir.empty()) dir = "/";
        break;
      }
      case EntryKind::directory: {
        const std::string down = dir + e.name + "/";
        // When the new path would be too long, dir stays as it is and the next pass shows the same
        // list again.
        if (down.size() > static_cast<size_t>(PATH_MAX_CHARS))
          error_box(too_long_message().c_str());
        else
          dir = down;
        break;
      }
      case EntryKind::file:
        // A caller that gave an extension gets the name without it, the form file_exists_ext
        // expects.
        pattern = dir + (extension.empty() ? e.name : path_name_part(e.name));
        return 0;
    }
  }
}

int file_select(const char* title, std::string& dir, std::string& name, const char* ext,
                const FileDescriber& describe) {
  const bool fixed_ext = ext && *ext;
  // Checked before ui_push, so this return needs no ui_pop; every later return does. strncpy below
  // would otherwise cut the path silently.
  if (dir.size() > static_cast<size_t>(PATH_MAX_CHARS)) {
    error_box(too_long_message().c_str());
    return -1;
  }
  ui_push(1);
  // The extra zeroed byte ends the string even when strncpy copies all 144 characters and adds no
  // terminator.
  char dir_value[PATH_MAX_CHARS + 1] = {};
  std::strncpy(dir_value, dir.c_str(), PATH_MAX_CHARS);
  // The field widens to hold a longer starting name: with a fixed extension a 10-character name
  // gets 10 columns instead of 8.
  const int name_field = std::max<int>(fixed_ext ? 8 : 12, static_cast<int>(name.size()));
  std::vector<char> name_value(static_cast<size_t>(name_field) + 1, '\0');
  std::strncpy(name_value.data(), name.c_str(), static_cast<size_t>(name_field));

  DialogField fields[3];
  fields[0].row = 4;
  fields[0].col = 1;
  fields[0].max_len = PATH_MAX_CHARS;
  fields[0].label = "Directory";
  fields[0].value = dir_value;
  fields[0].allowed = PATH_CHARS;
  fields[1].row = 6;
  fields[1].col = 1;
  fields[1].max_len = static_cast<int16_t>(name_field);
  fields[1].label = " Filename";
  fields[1].value = name_value.data();
  // With a fixed extension no dot can be typed, since the extension is not part of the name.
  fields[1].allowed = fixed_ext ? NAME_CHARS : NAME_DOT_CHARS;

  const int opened = dialog_open(6, 65, fields, title);
  if (opened != 0) {
    ui_pop();
    return opened == -6 ? -6 : -1;
  }
  work_print_at(1, 1, "To select a file, enter its directory and file names.  To");
  work_print_at(2, 1, "choose from a list of files, enter wildcard (* ?) for filename.");
  dialog_set_field(1);
  if (dialog_run(fields) == 27) {
    ui_pop();
    return -10;
  }
  dialog_close(fields);

  std::string d = path_from_user(dir_value);
  if (!d.empty() && d.back() != '/') d += '/';
  // Checked again because of the added slash: 144 characters typed without one become 145 and are
  // refused.
  if (d.size() > static_cast<size_t>(PATH_MAX_CHARS)) {
    error_box(too_long_message().c_str());
    ui_pop();
    return -1;
  }
  // From here dir keeps what was typed, even if the list is then left without a choice.
  dir = d;
  std::string file = path_from_user(name_value.data());
  // An empty file name asks for the list of everything in the directory.
  if (file.empty()) file = "*";
  name = d + file;

  int result = 0;
  // A name without wildcards is returned as typed, without checking that the file exists.
  if (file.find_first_of("*?") != std::string::npos) {
    result = file_list(title, name, fixed_ext ? ext : "", describe);
    // The user may have moved through other directories in the list, so dir is taken again from
    // the chosen name.
    if (result == 0) dir = path_dir_part(name);
    if (result == -11) msg_no_files_found();
  }
  ui_pop();
  return result;
}

}  // namespace ui
