#pragma once
// The password-locked file format of data mailed to the developer: a 44-byte
// header (23, 0, "LOCKED", four stamp nibbles, the masked password) followed by
// the content, each 1024-byte block XORed with the password from its first byte.
// This scrambles, it does not encrypt; the mail attaches the result.

#include <filesystem>
#include <string_view>

namespace sf {

// The one-byte mask applied to the stored password. 0xFF never occurs in CP932
// text, so a masked password byte is never 0 and the zero padding after the
// password stays unambiguous.
inline constexpr unsigned char kLockMask = 0xFF;

// False when the password is empty or the file cannot be read. Writes path.$$$,
// then renames the source to .org (keepSource) or deletes it, and renames the new
// file to the source path; the result tells whether the renaming succeeded.
bool LockFile(const std::filesystem::path& path, std::string_view password, bool keepSource);
// Reverses LockFile's content (for tests and support tools): false when the file
// is not in the locked format or the password differs.
bool UnlockFile(const std::filesystem::path& locked, std::string_view password,
                const std::filesystem::path& out);

}  // namespace sf
