#pragma once
// Authenticity of what the program fetches from the maker: a detached Ed25519
// signature (file "<name>.sig", the 64 signature bytes raw or as 128 hex
// digits) over the whole file, checked against the maker's public key (64 hex
// digits in the settings). Nothing fetched is used before this says yes.

#include <filesystem>
#include <string>
#include <string_view>

namespace sf {

enum class SignatureCheck { Valid, NoKey, BadKey, BadSignatureFile, Invalid, Unreadable };

SignatureCheck VerifySignature(std::string_view content, std::string_view signatureFile,
                               std::string_view publicKeyHex);
SignatureCheck VerifyFileSignature(const std::filesystem::path& file, const std::filesystem::path& signature,
                                   std::string_view publicKeyHex);
// What the user is told when the check did not pass (Japanese).
std::string SignatureProblem(SignatureCheck check);

// Bytes from hex digits (blanks between them allowed); nullopt-like: empty on a bad digit.
std::string HexBytes(std::string_view hex);

}  // namespace sf
