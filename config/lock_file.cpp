// The layout of quorl.foo.
#include "config/lock_file.h"

#include <algorithm>
#include <cstring>

namespace config {

namespace {

bool hash_text_ok(const std::string& hash) {
  // At most 127 characters pass, which leaves room for the NUL in the 128-byte field.
  if (hash.size() >= LOCK_HASH_FIELD || hash.compare(0, std::strlen(LOCK_HASH_PREFIX), LOCK_HASH_PREFIX) != 0)
    return false;
  return std::all_of(hash.begin(), hash.end(), [](char c) { return c > ' ' && c < 127; });
}

}  // namespace

std::optional<std::string> lock_file_hash(std::span<const uint8_t> bytes) {
  if (bytes.size() != LOCK_FILE_SIZE) return std::nullopt;
  if (std::memcmp(bytes.data(), LOCK_SIGNATURE, sizeof LOCK_SIGNATURE) != 0) return std::nullopt;
  // Low byte first on any machine: 263 is stored as 7, 1 and read back as 7 + 256.
  if ((bytes[4] | bytes[5] << 8) != LOCK_VERSION) return std::nullopt;
  // The size test above guarantees these bytes: 6 + 128 = 134.
  const std::span<const uint8_t> field = bytes.subspan(6, LOCK_HASH_FIELD);
  const auto end = std::find(field.begin(), field.end(), uint8_t{0});
  if (end == field.end() || !std::all_of(end, field.end(), [](uint8_t b) { return b == 0; })) return std::nullopt;
  std::string hash(field.begin(), end);
  if (!hash_text_ok(hash)) return std::nullopt;
  return hash;
}

std::vector<uint8_t> lock_file_image(const std::string& hash) {
  // The empty result is what lock_with takes as failure, before any file is written.
  if (!hash_text_ok(hash)) return {};
  // The zero fill supplies the NUL and the trailing zeros that lock_file_hash insists on.
  std::vector<uint8_t> image(LOCK_FILE_SIZE, 0);
  std::memcpy(image.data(), LOCK_SIGNATURE, sizeof LOCK_SIGNATURE);
  image[4] = LOCK_VERSION & 0xFF;
  image[5] = LOCK_VERSION >> 8;
  std::memcpy(image.data() + 6, hash.data(), hash.size());
  return image;
}

}  // namespace config
