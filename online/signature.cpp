/*
 * Checks a detached Ed25519 signature over a whole content with nettle. VerifyFileSignature loads
 * both files and hands their bytes to VerifySignature, which turns the key, and if needed the
 * signature, from hex into bytes before the check. Each way to fail has its own SignatureCheck
 * value, which SignatureProblem turns into the text for the user.
 */
#include "online/signature.h"

#include <nettle/eddsa.h>

#include <cctype>

#include "foundation/codepage.h"

namespace sf {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Pairs up digits, the high one first: "4f" gives 4 * 16 + 15 = 79. high holds the waiting first
// digit, or -1 when none waits, so blanks may even stand inside a pair.
std::string HexBytes(std::string_view hex) {
  std::string out;
  int high = -1;
  for (char c : hex) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    const int d = HexDigit(c);
    if (d < 0) return {};
    if (high < 0) {
      high = d;
    } else {
      out.push_back(static_cast<char>(high * 16 + d));
      high = -1;
    }
  }
  // An odd number of digits leaves one waiting, and the whole result is then empty: "abc" gives
  // nothing, not one byte.
  return high < 0 ? out : std::string();
}

SignatureCheck VerifySignature(std::string_view content, std::string_view signatureFile,
                               std::string_view publicKeyHex) {
  if (publicKeyHex.empty()) return SignatureCheck::NoKey;
  const std::string key = HexBytes(publicKeyHex);
  if (key.size() != ED25519_KEY_SIZE) return SignatureCheck::BadKey;
  std::string signature(signatureFile);
  // Exactly 64 bytes are taken as the raw signature. Any other size is read as hex, so 128 digits
  // with a line break at the end still come to 64 bytes.
  if (signature.size() != ED25519_SIGNATURE_SIZE) signature = HexBytes(signatureFile);
  if (signature.size() != ED25519_SIGNATURE_SIZE) return SignatureCheck::BadSignatureFile;
  const int ok = ed25519_sha512_verify(reinterpret_cast<const uint8_t*>(key.data()), content.size(),
                                       reinterpret_cast<const uint8_t*>(content.data()),
                                       reinterpret_cast<const uint8_t*>(signature.data()));
  return ok ? SignatureCheck::Valid : SignatureCheck::Invalid;
}

SignatureCheck VerifyFileSignature(const std::filesystem::path& file, const std::filesystem::path& signature,
                                   std::string_view publicKeyHex) {
  std::string content, sig;
  try {
    content = ReadFileBytes(file);
    sig = ReadFileBytes(signature);
  } catch (...) {
    // Any exception while reading either file ends here, so the caller gets a result and no
    // exception.
    return SignatureCheck::Unreadable;
  }
  return VerifySignature(content, sig, publicKeyHex);
}

std::string SignatureProblem(SignatureCheck check) {
  switch (check) {
    case SignatureCheck::Valid:
      return {};
    case SignatureCheck::NoKey:
      return "署名を確かめる公開鍵が設定されていません";
    case SignatureCheck::BadKey:
      return "設定された公開鍵が正しくありません";
    case SignatureCheck::BadSignatureFile:
      return "署名ファイルが正しくありません";
    case SignatureCheck::Invalid:
      return "署名が一致しません。開発元のファイルであることを確かめられません";
    case SignatureCheck::Unreadable:
      return "受信したファイルを読めません";
  }
  return {};
}

}  // namespace sf
