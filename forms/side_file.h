// Writing a side file of our own (.fdb, .dbr) whole, then keeping it open
// shared while its database or form is in use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace forms {

// Writes image into base + "." + ext, cuts the file there and reopens it
// shared into *handle (closed first). deny_write creates it denying others
// write access while it is written. The messages name the file's kind
// (".fdb"). 0, -1 disk full, -8 other failure.
int side_file_write(const std::string& base, const char* ext, bool deny_write, const std::vector<uint8_t>& image,
                    int* handle);

}  // namespace forms
