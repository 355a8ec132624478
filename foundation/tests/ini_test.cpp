#include "foundation/ini.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/codepage.h"

namespace sf {
namespace {

TEST(Ini, WriteThenRead) {
  auto dir = std::filesystem::temp_directory_path() / ("sf_ini_smoke_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto file = dir / "Haset.ini";
  WriteIniString(file, "表示設定", "タイプ設定", "3");
  WriteIniString(file, "表示設定", "曜日設定", "2");
  EXPECT_EQ(ReadIniString(file, "表示設定", "タイプ設定", "1"), "3");
  EXPECT_EQ(ReadIniString(file, "表示設定", "曜日設定", "1"), "2");
  EXPECT_EQ(ReadFileBytes(file), ToCp932("[表示設定]\r\nタイプ設定=3\r\n曜日設定=2\r\n"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sf
