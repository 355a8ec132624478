/*
 * Converts settings text to and from its Blowfish form and picks the mail server's name and
 * password out of it. Each conversion builds a Cipher, which derives key and starting feedback
 * from the text key, then works through whole blocks in order and leaves a shorter rest to Tail.
 * Output is as long as input, and the two directions undo each other under the same key.
 */
#include "online/ids_file.h"

#include <nettle/blowfish.h>
#include <nettle/md5.h>

#include <array>
#include <cstring>

#include "foundation/codepage.h"
#include "foundation/ini.h"

namespace sf {

namespace {

using Block = std::array<uint8_t, BLOWFISH_BLOCK_SIZE>;

struct Cipher {
  blowfish_ctx ctx{};
  Block feedback{};

  explicit Cipher(std::string_view textKey) {
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_ctx md5;
    md5_init(&md5);
    md5_update(&md5, textKey.size(), reinterpret_cast<const uint8_t*>(textKey.data()));
    md5_digest(&md5, sizeof digest, digest);
    blowfish_set_key(&ctx, sizeof digest, digest);
    // Both directions compute this same start from the key, so the file need not carry a vector.
    feedback.fill(0xFF);
    blowfish_encrypt(&ctx, feedback.size(), feedback.data(), feedback.data());
    std::memset(digest, 0, sizeof digest);
  }
  ~Cipher() { std::memset(&ctx, 0, sizeof ctx); }

  // XORs the rest with the encrypted feedback. XOR undoes itself, so deciphering uses this too,
  // encryption included. n must not exceed the block size: 20 bytes are two blocks of 8 and a tail
  // of 4.
  void Tail(uint8_t* data, size_t n) {
    Block pad = feedback;
    blowfish_encrypt(&ctx, pad.size(), pad.data(), pad.data());
    for (size_t i = 0; i < n; ++i) data[i] ^= pad[i];
  }
};

}  // namespace

std::string DecipherIds(std::string_view bytes, std::string_view textKey) {
  Cipher c(textKey);
  std::string out(bytes);
  auto* d = reinterpret_cast<uint8_t*>(out.data());
  size_t left = out.size();
  while (left >= BLOWFISH_BLOCK_SIZE) {
    Block cipherBlock;
    // Decryption works in place, and the feedback update still needs the cipher bytes it
    // overwrites.
    std::memcpy(cipherBlock.data(), d, cipherBlock.size());
    blowfish_decrypt(&c.ctx, BLOWFISH_BLOCK_SIZE, d, d);
    for (size_t i = 0; i < BLOWFISH_BLOCK_SIZE; ++i) {
      d[i] ^= c.feedback[i];
      c.feedback[i] ^= cipherBlock[i];
    }
    d += BLOWFISH_BLOCK_SIZE;
    left -= BLOWFISH_BLOCK_SIZE;
  }
  if (left) c.Tail(d, left);
  return out;
}

std::string EncipherIds(std::string_view bytes, std::string_view textKey) {
  Cipher c(textKey);
  std::string out(bytes);
  auto* d = reinterpret_cast<uint8_t*>(out.data());
  size_t left = out.size();
  while (left >= BLOWFISH_BLOCK_SIZE) {
    for (size_t i = 0; i < BLOWFISH_BLOCK_SIZE; ++i) d[i] ^= c.feedback[i];
    blowfish_encrypt(&c.ctx, BLOWFISH_BLOCK_SIZE, d, d);
    // Here d already holds the cipher block, so no saved copy is needed.
    for (size_t i = 0; i < BLOWFISH_BLOCK_SIZE; ++i) c.feedback[i] ^= d[i];
    d += BLOWFISH_BLOCK_SIZE;
    left -= BLOWFISH_BLOCK_SIZE;
  }
  if (left) c.Tail(d, left);
  return out;
}

ServerInfo ReadServerInfo(const std::filesystem::path& file, std::string_view textKey) {
  ServerInfo info;
  std::string text;
  try {
    if (!std::filesystem::is_regular_file(file)) return info;
    text = FromCp932(DecipherIds(ReadFileBytes(file), textKey));
  } catch (const std::exception&) {
    return info;  // unreadable or not deciphered to text: as if missing
  }
  info.server = SectionValue(text, "サーバー情報", "サーバー");
  info.password = SectionValue(text, "サーバー情報", "パスワード");
  while (!info.server.empty() && (info.server.back() == ' ' || info.server.back() == '\t')) info.server.pop_back();
  std::fill(text.begin(), text.end(), '\0');
  return info;
}

}  // namespace sf
