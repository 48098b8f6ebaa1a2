// Copying the document to the file the reader names, or to a printer port:
// LPT1 and LPT2 go where quorl sends those ports (QUORL_LPT1, QUORL_LPT2).
#pragma once

#include <cstdint>
#include <string>

namespace bulletin {

enum class CopyKind {
  none,     // nowhere to send it (an unset port without a spooler, a blank name)
  file,     // the named file, created or truncated
  device,   // a port's device or file path, written after what it holds
  command,  // a port's command, given the text on its standard input
  spooler,  // LPT1 without a setting: the default queue through "lp -o raw"
};

struct CopyTarget {
  CopyKind kind = CopyKind::none;
  std::string path;  // file, device, or the command line for /bin/sh
};

// What a name typed in the copy field means. The field's CP437 text is
// taken without its surrounding blanks, as UTF-8, with "\" read as "/".
CopyTarget resolve_copy_target(const std::string& cp437_name);

// Sends the text to the target in one job; true when all of it was taken
// (for a command or the spooler: and it ended with status 0).
bool copy_to_target(const CopyTarget& target, const std::uint8_t* text,
                    std::size_t length);

// resolve_copy_target, then copy_to_target.
bool copy_document(const std::string& cp437_name, const std::uint8_t* text,
                   std::size_t length);

}  // namespace bulletin
