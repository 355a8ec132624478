/*
 * Checks LockFile and UnlockFile on small files, both byte by byte against the locked layout and
 * by unlocking again. A locked file is a 44-byte header followed by the content XORed with the
 * password, at unchanged length. LockFile puts the result under the source's own name and, when
 * its last argument is true, keeps the source as .org; UnlockFile writes to a separate path and
 * leaves nothing there when it refuses.
 */
#include "foundation/lockfile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "testsupport/temp_folder.h"

namespace fs = std::filesystem;

namespace sf {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::ScopedEnv;
using test::WriteBytes;

int ListEntries(const fs::path& folder) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    (void)entry;
    ++n;
  }
  return n;
}

// Since 7 is odd, the formula runs through all 256 byte values before repeating. 3000 bytes make
// two full blocks of 1024 and a partial one.
std::string SampleContent() {
  std::string content;
  for (int i = 0; i < 3000; ++i) content += static_cast<char>((i * 7 + 3) & 0xFF);
  return content;
}

TEST(LockFile, FormatAndRoundTrip) {
  TempFolder dir;
  const fs::path file = dir / "teat.cab";
  const std::string content = SampleContent();
  const std::string password = "wolpemira";
  WriteBytes(file, content);

  ASSERT_TRUE(LockFile(file, password, true));
  EXPECT_EQ(ReadBytes(dir / "teat.org"), content);
  EXPECT_FALSE(fs::exists(dir / "teat.$$$"));

  const std::string locked = ReadBytes(file);
  // The header is 2 + 6 + 4 + 32 bytes: two leading bytes, the mark, the stamp and the password
  // field.
  ASSERT_EQ(locked.size(), 44 + content.size());
  EXPECT_EQ(locked[0], 23);
  EXPECT_EQ(locked[1], 0);
  EXPECT_EQ(locked.substr(2, 6), "LOCKED");
  for (int i = 8; i < 12; ++i) EXPECT_EQ(locked[i] & 0xF0, 0) << i;
  for (size_t i = 0; i < 32; ++i) {
    // The password field is masked with kLockMask and filled up with zero bytes to 32.
    unsigned char expected = i < password.size() ? static_cast<unsigned char>(password[i]) ^ kLockMask : 0;
    EXPECT_EQ(static_cast<unsigned char>(locked[12 + i]), expected) << i;
  }
  // Every 1024-byte block starts again at the first byte of the password.
  for (size_t at : {size_t{0}, size_t{1}, size_t{1023}, size_t{1024}, size_t{2048}, size_t{2999}}) {
    // The password has 9 characters and 1024 % 9 is 7, so a key running on across blocks would
    // show up at offset 1024.
    char key = password[(at % 1024) % password.size()];
    EXPECT_EQ(locked[44 + at], static_cast<char>(content[at] ^ key)) << at;
  }

  EXPECT_TRUE(UnlockFile(file, password, dir / "plain.cab"));
  EXPECT_EQ(ReadBytes(dir / "plain.cab"), content);
  // One character less and one more: a matching beginning is not enough.
  EXPECT_FALSE(UnlockFile(file, "wolpemir", dir / "wrong.cab"));
  EXPECT_FALSE(UnlockFile(file, "wolpemiraa", dir / "wrong.cab"));
  EXPECT_FALSE(UnlockFile(dir / "teat.org", password, dir / "wrong.cab"));
  EXPECT_FALSE(fs::exists(dir / "wrong.cab"));
}

TEST(LockFile, SourceDeletedWithoutKeep) {
  TempFolder dir;
  const fs::path file = dir / "data.cab";
  WriteBytes(file, "");
  ASSERT_TRUE(LockFile(file, "pw", false));
  // A single entry means that neither a .org nor a .$$$ file stayed behind.
  EXPECT_EQ(ListEntries(dir.path()), 1);
  EXPECT_EQ(ReadBytes(file).size(), 44u);
  EXPECT_TRUE(UnlockFile(file, "pw", dir / "out"));
  EXPECT_EQ(ReadBytes(dir / "out"), "");
}

TEST(LockFile, RefusesEmptyPasswordAndMissingFile) {
  TempFolder dir;
  const fs::path file = dir / "data.cab";
  WriteBytes(file, "content");
  EXPECT_FALSE(LockFile(file, "", true));
  EXPECT_EQ(ReadBytes(file), "content");
  EXPECT_FALSE(LockFile(dir / "missing.cab", "pw", true));
  EXPECT_FALSE(fs::exists(dir / "missing.$$$"));
}

TEST(LockFile, StampIsTheDosDateTimeOfTheSource) {
  TempFolder dir;
  const fs::path file = dir / "data.cab";
  WriteBytes(file, "x");
  // Pins the zone so that a conversion to local time gives the same clock time on every machine.
  test::ScopedTimeZone tz("UTC");
  // 2011-04-05 13:45:30 UTC: DOS time 0x6DAF, DOS date 0x3E85.
  const std::time_t t = 1302011130;
  struct timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  ASSERT_TRUE(LockFile(file, "pw", false));
  // Low byte first, time before date, each byte cut to its low four bits: AF 6D 85 3E becomes 0F
  // 0D 05 0E.
  EXPECT_EQ(ReadBytes(file).substr(8, 4), std::string("\x0F\x0D\x05\x0E", 4));
}

}  // namespace
}  // namespace sf
