/*
 * Derives a repeatable key pair from a small seed and signs test content with it, so that tests
 * can publish files the program accepts under the matching public key. Another seed gives a pair
 * whose signatures must be refused.
 */
#pragma once
// The maker's side of the signatures, for tests: a fixed Ed25519 key pair,
// signing with nettle as a release would.

#include <nettle/eddsa.h>

#include <cstdint>
#include <string>

namespace sf::test {

// Byte i is seed * 31 + i * 17, cut to 8 bits: seed 7 starts 217, 234, 251, 12.
inline std::string TestPrivateKey(char seed = 7) {
  std::string key(ED25519_KEY_SIZE, '\0');
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<char>(seed * 31 + i * 17);
  return key;
}

inline std::string TestPublicKey(char seed = 7) {
  const std::string priv = TestPrivateKey(seed);
  std::string pub(ED25519_KEY_SIZE, '\0');
  ed25519_sha512_public_key(reinterpret_cast<uint8_t*>(pub.data()), reinterpret_cast<const uint8_t*>(priv.data()));
  return pub;
}

inline std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

inline std::string TestPublicKeyHex(char seed = 7) { return Hex(TestPublicKey(seed)); }

// Returns the raw signature bytes, not hex. Use the same seed here as for the public key in the
// settings.
inline std::string Sign(const std::string& content, char seed = 7) {
  const std::string priv = TestPrivateKey(seed), pub = TestPublicKey(seed);
  std::string sig(ED25519_SIGNATURE_SIZE, '\0');
  ed25519_sha512_sign(reinterpret_cast<const uint8_t*>(pub.data()), reinterpret_cast<const uint8_t*>(priv.data()),
                      content.size(), reinterpret_cast<const uint8_t*>(content.data()),
                      reinterpret_cast<uint8_t*>(sig.data()));
  return sig;
}

}  // namespace sf::test
