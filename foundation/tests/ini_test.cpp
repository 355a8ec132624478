#include "foundation/ini.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/codepage.h"
#include "foundation/errors.h"
#include "testsupport/temp_folder.h"

namespace sf {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

class IniFile : public ::testing::Test {
 protected:
  TempFolder dir;
  std::filesystem::path file = dir / "Haset.ini";
};

// "ソ" and "表" end in the byte 0x5C; "]" (0x5D) also occurs as a trail byte.
const char* const kOriginal =
    "; 設定ファイル ソ表\r\n"
    "[表示設定]\r\n"
    "タイプ設定 = 1\r\n"
    "これは壊れた行\r\n"
    "曜日設定=2\r\n"
    "\r\n"
    "[データ設定]\r\n"
    "フォルダ設定=家計簿ソ\r\n";

TEST_F(IniFile, WritingKeepsEveryOtherLineByteForByte) {
  WriteBytes(file, ToCp932(kOriginal));

  WriteIniString(file, "表示設定", "タイプ設定", "3");
  EXPECT_EQ(ReadBytes(file), ToCp932(
                                 "; 設定ファイル ソ表\r\n"
                                 "[表示設定]\r\n"
                                 "タイプ設定=3\r\n"
                                 "これは壊れた行\r\n"
                                 "曜日設定=2\r\n"
                                 "\r\n"
                                 "[データ設定]\r\n"
                                 "フォルダ設定=家計簿ソ\r\n"));

  // A new key goes to the end of its section, before the blank line.
  WriteIniString(file, "表示設定", "色設定", "5");
  // A new section goes to the end of the file.
  WriteIniString(file, "自動バックアップ", "AutoBackUp", "しない");
  EXPECT_EQ(ReadBytes(file), ToCp932(
                                 "; 設定ファイル ソ表\r\n"
                                 "[表示設定]\r\n"
                                 "タイプ設定=3\r\n"
                                 "これは壊れた行\r\n"
                                 "曜日設定=2\r\n"
                                 "色設定=5\r\n"
                                 "\r\n"
                                 "[データ設定]\r\n"
                                 "フォルダ設定=家計簿ソ\r\n"
                                 "[自動バックアップ]\r\n"
                                 "AutoBackUp=しない\r\n"));

  EXPECT_EQ(ReadIniString(file, "表示設定", "タイプ設定", "1"), "3");
  EXPECT_EQ(ReadIniString(file, "表示設定", "色設定", "2"), "5");
  EXPECT_EQ(ReadIniString(file, "データ設定", "フォルダ設定", ""), "家計簿ソ");
  EXPECT_EQ(ReadIniString(file, "自動バックアップ", "AutoBackUp", "する"), "しない");
}

TEST_F(IniFile, NewFileUsesCrLfAndKeepsLfFiles) {
  WriteIniString(file, "a", "k", "1");
  EXPECT_EQ(ReadBytes(file), "[a]\r\nk=1\r\n");

  WriteBytes(file, "[a]\nk=1");  // LF only, no line end at the close
  WriteIniString(file, "a", "k2", "x");
  EXPECT_EQ(ReadBytes(file), "[a]\nk=1\nk2=x\n");
  WriteIniString(file, "b", "k", "y");
  EXPECT_EQ(ReadBytes(file), "[a]\nk=1\nk2=x\n[b]\nk=y\n");
}

TEST_F(IniFile, ReadingFollowsPrivateProfileRules) {
  WriteBytes(file, ToCp932(
                       "[Display]\r\n"
                       "stray text\r\n"
                       "  AutoBackUp =  する  \r\n"
                       "Empty=\r\n"
                       "Quoted=\"  padded  \"\r\n"
                       "=no key\r\n"
                       "[display]\r\n"
                       "Later=1\r\n"
                       "[Other]\r\n"
                       "Key=other\r\n"));
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"display", "autobackup", "する"},  // names compare without case, value trimmed
      {"DISPLAY", "AUTOBACKUP", "する"},
      {"Display", "Empty", "既定"},        // an empty value gives the default
      {"Display", "Quoted", "  padded  "},
      {"Display", "Later", "既定"},        // only the first section of a name counts
      {"Display", "Key", "既定"},
      {"Other", "Key", "other"},
      {"Missing", "Key", "既定"},
      {"Display", "stray text", "既定"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadIniString(file, c.section, c.key, "既定"), c.expected) << c.section << "/" << c.key;

  EXPECT_EQ(ReadIniString(dir / "missing.ini", "a", "b", "既定"), "既定");
  EXPECT_EQ(ReadIniString(dir.path(), "a", "b", "既定"), "既定");  // a folder, not a file
}

TEST_F(IniFile, KeyCaseAndUnreadableLines) {
  // A line with bytes that are no CP932 is kept and never matches.
  WriteBytes(file, "[A]\r\nbad=\xff\xfe\r\nKEY=1\r\n");
  WriteIniString(file, "a", "key", "2");
  EXPECT_EQ(ReadBytes(file), "[A]\r\nbad=\xff\xfe\r\nkey=2\r\n");
  EXPECT_EQ(ReadIniString(file, "A", "Key", ""), "2");
  EXPECT_EQ(ReadIniString(file, "A", "bad", "d"), "d");
}

TEST_F(IniFile, ValuesRoundTrip) {
  for (const char* value : {"  blanks around  ", "\"quoted\"", "a=b", "C:\\ソフト", "；全角"}) {
    WriteIniString(file, "s", "k", value);
    EXPECT_EQ(ReadIniString(file, "s", "k", ""), value);
  }
  EXPECT_EQ(ReadIniInteger(file, "s", "missing", 7), 7);
  WriteIniString(file, "s", "n", "12");
  EXPECT_EQ(ReadIniInteger(file, "s", "n", 7), 12);
  WriteIniString(file, "s", "n", "abc");
  EXPECT_EQ(ReadIniInteger(file, "s", "n", 7), 7);
}

TEST_F(IniFile, WriteErrorsLeaveTheFileAlone) {
  WriteBytes(file, "[a]\r\nk=1\r\n");
  EXPECT_THROW(WriteIniString(file, "a", "k", "😀"), EncodingError);
  EXPECT_THROW(WriteIniString(file, "a", "k", "two\nlines"), EncodingError);
  EXPECT_EQ(ReadBytes(file), "[a]\r\nk=1\r\n");
  try {
    WriteIniString(dir / "no_folder" / "DataSet.ini", "a", "k", "1");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("DataSet.ini"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "no_folder"));
}

// Files are kept after the first read; what another program does to the file
// is still seen at the next read, however soon and whatever it does.
TEST_F(IniFile, ChangesByAnotherProgramAreSeen) {
  struct Change {
    const char* name;
    void (*apply)(const std::filesystem::path&);
    const char* expected;
  } changes[] = {
      {"rewritten in place, same size",
       [](const std::filesystem::path& f) { WriteBytes(f, "[a]\r\nk=2\r\n"); }, "2"},
      {"grown", [](const std::filesystem::path& f) { WriteBytes(f, "[a]\r\nk=22\r\n"); }, "22"},
      {"replaced by another file",
       [](const std::filesystem::path& f) {
         WriteBytes(f.string() + ".new", "[a]\r\nk=3\r\n");
         std::filesystem::rename(f.string() + ".new", f);
       },
       "3"},
      {"removed", [](const std::filesystem::path& f) { std::filesystem::remove(f); }, "既定"},
      {"replaced by a folder",
       [](const std::filesystem::path& f) {
         std::filesystem::remove(f);
         std::filesystem::create_directory(f);
       },
       "既定"},
  };
  for (const Change& c : changes) {
    // Once after our own write, once after a plain read.
    for (bool written : {true, false}) {
      std::filesystem::remove_all(file);
      if (written) WriteIniString(file, "a", "k", "1");
      else WriteBytes(file, "[a]\r\nk=1\r\n");
      ASSERT_EQ(ReadIniString(file, "a", "k", "既定"), "1") << c.name;
      c.apply(file);
      EXPECT_EQ(ReadIniString(file, "a", "k", "既定"), c.expected) << c.name << (written ? " after a write" : "");
    }
  }
}

// A write goes to the disk at once, and starts from the file as it is on disk:
// a key another program added meanwhile is kept.
TEST_F(IniFile, WritesGoThroughAndKeepOtherProgramsChanges) {
  WriteIniString(file, "a", "k", "1");
  EXPECT_EQ(ReadIniString(file, "a", "k", ""), "1");
  WriteBytes(file, ReadBytes(file) + "[b]\r\nx=other\r\n");
  WriteIniString(file, "a", "k", "2");
  WriteIniString(file, "a", "k2", "3");
  EXPECT_EQ(ReadBytes(file), "[a]\r\nk=2\r\nk2=3\r\n[b]\r\nx=other\r\n");
  EXPECT_EQ(ReadIniString(file, "b", "x", ""), "other");
  EXPECT_EQ(ReadIniString(file, "a", "k2", ""), "3");

  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  EXPECT_THROW(WriteIniString(file, "a", "k", "4"), FileError);
  EXPECT_TRUE(std::filesystem::is_directory(file));
}

TEST(SectionValue, SearchesFromTheSection) {
  const char* text = "k=0\n[a]\nk=1\n[b]\nk=2\r\nx=3\nk2 = 4\n";
  EXPECT_EQ(SectionValue(text, "b", "k"), "2");
  EXPECT_EQ(SectionValue(text, "a", "k"), "1");
  EXPECT_EQ(SectionValue(text, "a", "x"), "3");  // later sections count too
  EXPECT_EQ(SectionValue(text, "c", "k"), "");
  EXPECT_EQ(SectionValue(text, "b", "k2"), "");  // the part before "=" must equal the key
  EXPECT_EQ(SectionValue(text, "b", "k2 "), " 4");
}

}  // namespace
}  // namespace sf
