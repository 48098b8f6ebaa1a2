// quorl.foo, the file of the configuration lock: a signature, the version
// word and the password's hash as libsodium's Argon2id string (which holds
// the salt, the cost settings and the digest), in a field of fixed size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace config {

constexpr const char* LOCK_FILE_NAME = "quorl.foo";
constexpr const char LOCK_SIGNATURE[4] = {'Q', 'R', 'L', 'K'};
constexpr uint16_t LOCK_VERSION = 263;
constexpr size_t LOCK_HASH_FIELD = 128;  // the Argon2id string and its NUL, zeros after
constexpr size_t LOCK_FILE_SIZE = 4 + 2 + LOCK_HASH_FIELD;
constexpr const char* LOCK_HASH_PREFIX = "$argon2id$";

// The hash string a file holds, or nothing when the bytes are not a lock
// file of this layout: the exact size, the signature, the version, a
// string of printable characters that starts as an Argon2id string, ends
// with a NUL inside its field and is followed by zeros only.
std::optional<std::string> lock_file_hash(std::span<const uint8_t> bytes);

// The bytes of the file that holds hash; empty when the hash is not one
// the file can hold.
std::vector<uint8_t> lock_file_image(const std::string& hash);

}  // namespace config
