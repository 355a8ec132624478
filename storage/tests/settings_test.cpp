// Settings files: defaults and bad values, GridSize.dat, label definitions.

#include "foundation/codepage.h"
#include "foundation/folders.h"
#include "foundation/ini.h"
#include "storage/SaifunaKansuuP.h"
#include "testsupport/temp_home.h"

namespace sf {
namespace {

// Exercises reading and writing of the settings files kept below a home folder: ini values, column
// widths per zoom level, and label definitions. Most tests write a file with chosen content, bad
// lines included, then read it back through the storage functions and compare the result with the
// default or the stored value. Values saved while the ini file cannot be written are held outside
// the file, as shared state, so the test that uses them clears them at its start and its end.
class SettingsTest : public test::TempHome {};

TEST_F(SettingsTest, FilesLiveInTheirFolders) {
  EXPECT_EQ(HasetIniPath(), Home() / "Haset.ini");
  EXPECT_EQ(GridSizePath(), Home() / "GridSize.dat");
  EXPECT_EQ(TeigiPath(), Home() / "Saifunateigi.dat");
  EXPECT_EQ(FormIniPath(), Home() / "form.ini");
  // Each cash book has its own folder under dat, named after the book, so the name goes into the
  // path as it is.
  EXPECT_EQ(DataSetIniPath("家計簿"), Home() / "dat" / "家計簿" / "DataSet.ini");
  EXPECT_EQ(VerIniPath("家計簿"), Home() / "dat" / "家計簿" / "ver.ini");
}

// Haset.ini with a folder in its place: nothing can be saved, yet the values
// hold for the run; the user is told once.
TEST_F(SettingsTest, UnwritableFileKeepsValuesForTheRunAndTellsOnce) {
  ForgetUnsavedSettings();
  // A folder at the file's path makes opening it for writing fail even for root, which permission
  // bits would not do.
  std::filesystem::create_directory(HasetIniPath());
  EXPECT_FALSE(SaveSetting(HasetIniPath(), kKeyZoom, std::int64_t{3}));
  EXPECT_FALSE(SaveSettingYes(HasetIniPath(), kKeySimpleReading, false));
  EXPECT_FALSE(SaveSetting(HasetIniPath(), kKeyCashBook, "家計"));
  Seti_r s;
  ReadHasetSettings(s);
  EXPECT_EQ(s.zoom, 3);
  EXPECT_FALSE(s.simpleReading);
  EXPECT_EQ(s.cashBookName, "家計");
  const std::string notice = TakeUnsavedSettingsNotice();
  EXPECT_NE(notice.find("Haset.ini"), std::string::npos) << notice;
  EXPECT_NE(notice.find("同じ名前のフォルダがあります"), std::string::npos) << notice;
  EXPECT_NE(notice.find("終了するまで有効です"), std::string::npos) << notice;
  EXPECT_EQ(TakeUnsavedSettingsNotice(), "");
  // A later failed save still replaces the kept value, 3 by 4, though it raises no second notice.
  EXPECT_FALSE(SaveSetting(HasetIniPath(), kKeyZoom, std::int64_t{4}));
  EXPECT_EQ(TakeUnsavedSettingsNotice(), "");  // once a run
  EXPECT_EQ(ReadIniRange(HasetIniPath(), kKeyZoom, 1, 8), 4);

  // Writable again: a saved key is the file's once more, the others stay kept.
  std::filesystem::remove(HasetIniPath());
  EXPECT_TRUE(SaveSetting(HasetIniPath(), kKeyZoom, std::int64_t{5}));
  // This write goes around SaveSetting. Reading 6 instead of 4 or 5 shows that no kept copy hides
  // the file after a successful save.
  WriteIniString(HasetIniPath(), "表示設定", "拡大設定", "6");
  EXPECT_EQ(ReadIniRange(HasetIniPath(), kKeyZoom, 1, 8), 6);
  // The new file has no line for this key and its default is true, so false can come only from the
  // value kept earlier.
  EXPECT_FALSE(ReadIniYes(HasetIniPath(), kKeySimpleReading));
  ForgetUnsavedSettings();
}

TEST_F(SettingsTest, MissingFileGivesEveryDefault) {
  Seti_r s;
  // Start from values that are not the defaults, so the reader has to overwrite them and cannot
  // pass by leaving the struct alone.
  s.viewKind = 4;
  s.autoBackup = false;
  ReadHasetSettings(s);
  EXPECT_EQ(s.viewKind, 1);
  EXPECT_EQ(s.weekStart, 1);
  EXPECT_EQ(s.colourScheme, 2);
  EXPECT_EQ(s.fontColour, 0xFFFFFFu);
  EXPECT_EQ(s.backColour, 0x000000u);
  EXPECT_EQ(s.zoom, 1);
  EXPECT_EQ(s.fontSize, 10);
  EXPECT_EQ(s.rowHeight, 19);
  EXPECT_TRUE(s.simpleReading);
  EXPECT_TRUE(s.myCalendarTitle);
  EXPECT_EQ(s.entryKind, 1);
  EXPECT_EQ(s.cashBookName, "");
  EXPECT_TRUE(s.autoBackup);
  EXPECT_EQ(s.exportFolder, DocumentsFolder().string());
  ReadCashBookSettings(s, DataSetIniPath("x"));
  EXPECT_EQ(s.firstMonth, 1);
}

TEST_F(SettingsTest, ValuesEmptyMalformedAndOutOfRange) {
  // The accepted range is 1 to 4. A bad value falls back to the default and is not clamped: 5
  // gives 1, not 4. The whole text must be a number apart from outer spaces, so 2x gives 1 and not
  // 2.
  struct Case {
    const char* value;
    int expected;
  } cases[] = {
      {"3", 3}, {"", 1}, {"0", 1}, {"5", 1}, {"abc", 1}, {"2x", 1}, {"-2", 1}, {" 4 ", 4},
      {"99999999999999", 1},
  };
  for (const Case& c : cases) {
    WriteCp932File(HasetIniPath(), std::string("[表示設定]\r\nタイプ設定=") + c.value + "\r\n");
    Seti_r s;
    ReadHasetSettings(s);
    EXPECT_EQ(s.viewKind, c.expected) << "'" << c.value << "'";
  }
  // An empty value counts as unset and gives the default, true, while an unknown word such as yes
  // reads as false.
  struct Flag {
    const char* value;
    bool expected;
  } flags[] = {{"する", true}, {"しない", false}, {"", true}, {"yes", false}};
  for (const Flag& f : flags) {
    WriteCp932File(HasetIniPath(), std::string("[自動バックアップ]\r\nAutoBackUp=") + f.value + "\r\n");
    Seti_r s;
    ReadHasetSettings(s);
    EXPECT_EQ(s.autoBackup, f.expected) << "'" << f.value << "'";
  }
}

TEST_F(SettingsTest, MalformedLinesAroundGoodOnesAreIgnored) {
  WriteCp932File(HasetIniPath(),
                 "garbage without equals\r\n[壊れた\r\n=no key\r\n[表示設定]\r\n拡大設定=4\r\n"
                 "色設定=7\r\n曜日設定=８\r\n[データ設定]\r\nフォルダ設定=家計簿\r\n"
                 "[環境設定]\r\n入出金設定=2\r\n");
  Seti_r s;
  ReadHasetSettings(s);
  EXPECT_EQ(s.zoom, 4);
  // Font size and row height are not in the file; they follow from zoom level 4. The two colours
  // likewise follow from scheme 7.
  EXPECT_EQ(s.fontSize, 24);
  EXPECT_EQ(s.rowHeight, 41);
  EXPECT_EQ(s.colourScheme, 7);
  EXPECT_EQ(s.fontColour, 0x0000FFu);
  EXPECT_EQ(s.backColour, 0xFFFF00u);
  EXPECT_EQ(s.weekStart, 1);  // a full-width digit is no digit
  EXPECT_EQ(s.cashBookName, "家計簿");
  EXPECT_EQ(s.entryKind, 2);
}

TEST_F(SettingsTest, RowHeightsOfTheZoomLevels) {
  const int expected[] = {19, 28, 31, 41, 55, 72, 124, 172};
  for (int z = 1; z <= 8; ++z) EXPECT_EQ(ZoomRowHeight(z), expected[z - 1]) << z;
  // A level past the last one, 8, gets the font size of level 1.
  EXPECT_EQ(ZoomFontSize(9), 10);
}

TEST_F(SettingsTest, DataSetDigitsOnly) {
  std::filesystem::path ds = DataSetIniPath("a");
  std::filesystem::create_directories(ds.parent_path());
  WriteCp932File(ds, "[環境設定]\r\n開始=2011/04/01\r\n集計月設定=13\r\n");
  // The separators are dropped and the digits joined into one number, so 2011/04/01 becomes
  // 20110401.
  EXPECT_EQ(ReadIniDigits(ds, kKeyRestrictionStart), 20110401);
  Seti_r s;
  ReadCashBookSettings(s, ds);
  // Month 13 is out of range and gives the default, 1.
  EXPECT_EQ(s.firstMonth, 1);
  WriteIniValue(ds, kKeyFirstMonth, std::int64_t{4});
  ReadCashBookSettings(s, ds);
  EXPECT_EQ(s.firstMonth, 4);
}

// --- GridSize.dat -----------------------------------------------------------

void WriteGrid(const std::string& text) { WriteCp932File(GridSizePath(), text); }

TEST_F(SettingsTest, LoadColumnWidthsCases) {
  WriteGrid(
      "other\r\nno=1,1,1,1,1,1,1,1\r\n[END]\r\n\r\nmototyo\r\nno=64,64,80,96,120,160,240,320\r\n"
      " hinmoku =150,200\r\nkari=70\r\nzan=,,\r\n[END]\r\n");
  // The zoom level picks the field, counted from 1: level 3 of the no line is 80. There are two
  // fallbacks: a key with no line gives 64, but a line whose field is absent or empty gives 100,
  // as kari=70 does at level 3. A missing block gives an empty string, not a list of defaults.
  struct Case {
    const char* name;
    const char* grid;
    const char* keys;
    int zoom;
    const char* expected;
  } cases[] = {
      {"zoom 3 of full lines", "mototyo", "no", 3, "80"},
      {"key without its line gives 64", "mototyo", "no,kasi", 1, "64,64"},
      {"single width read at zoom 3 gives 100", "mototyo", "kari", 3, "100"},
      {"single width read at zoom 1", "mototyo", "kari", 1, "70"},
      {"key with spaces around", "mototyo", "hinmoku", 2, "200"},
      {"empty field gives 100", "mototyo", "zan", 2, "100"},
      {"requested order", "mototyo", "zan,kari,no", 8, "100,100,320"},
      {"first block only", "other", "no", 1, "1"},
      {"no block", "teigiset", "no", 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LoadColumnWidths(c.grid, c.keys, c.zoom), c.expected) << c.name;
}

TEST_F(SettingsTest, LoadColumnWidthsWithoutFile) {
  EXPECT_EQ(LoadColumnWidths("mototyo", "no,kari", 1), "");
}

TEST_F(SettingsTest, SaveNewBlockWritesEachWidthEightTimes) {
  SaveColumnWidths("mototyo", "no,kari", "50,70", 2);
  // The new block starts with a blank line that sets it off from whatever stands before it. With
  // no earlier widths to keep, the width given for level 2 fills all eight fields, which is why
  // level 5 reads the same below.
  EXPECT_EQ(ReadCp932Lines(GridSizePath()),
            (std::vector<std::string>{"", "mototyo", "no=50,50,50,50,50,50,50,50",
                                      "kari=70,70,70,70,70,70,70,70", "[END]"}));
  EXPECT_EQ(LoadColumnWidths("mototyo", "no,kari", 5), "50,70");
}

TEST_F(SettingsTest, SaveUpdatesOneZoomLevelAndKeepsOtherBlocks) {
  WriteGrid(
      "mototyo\r\nno=64,64,80,96,120,160,240,320\r\nkari=70\r\nidno=1,2,3,4,5,6,7,8\r\ntekiyo=\r\n[END]\r\n"
      "\r\nother\r\nno=9,9,9,9,9,9,9,9\r\n[END]\r\n");
  // Only the third field changes. Short lines are filled up with 64, so kari=70 becomes 70,64,44
  // and then 64 five times. The unknown key zan is added before [END], also with 64 elsewhere.
  // Keys must match whole: idno ends in no but stays as it was.
  SaveColumnWidths("mototyo", "no,kari,tekiyo,zan", "33,44,55,66", 3);
  EXPECT_EQ(ReadCp932Lines(GridSizePath()),
            (std::vector<std::string>{
                "mototyo", "no=64,64,33,96,120,160,240,320", "kari=70,64,44,64,64,64,64,64",
                "idno=1,2,3,4,5,6,7,8", "tekiyo=64,64,55,64,64,64,64,64",
                "zan=64,64,66,64,64,64,64,64", "[END]", "", "other", "no=9,9,9,9,9,9,9,9", "[END]"}));
  SaveColumnWidths("other", "no", "12", 8);
  EXPECT_EQ(LoadColumnWidths("other", "no", 8), "12");
  // Level 7 keeps its 9, and the block before this one keeps its 33, so a save touches one field
  // of one block.
  EXPECT_EQ(LoadColumnWidths("other", "no", 7), "9");
  EXPECT_EQ(LoadColumnWidths("mototyo", "no", 3), "33");
}

// --- Labels -------------------------------------------------------------------

TEST_F(SettingsTest, LabelsWithoutFileAreTheDefaults) {
  LabelDefinitions labels;
  labels.Load(TeigiPath());
  // Stop here on a wrong size, since the loop below indexes up to 14.
  ASSERT_EQ(labels.Entries().size(), 15u);
  const char* keys[] = {"idno", "hizuke", "hinmoku", "tekiyo", "kari", "kasi", "sagaku", "zan",
                        "bunrui", "group", "kouza", "no", "hyoji", "key", "kingaku"};
  const char* words[] = {"ID", "日付", "品目", "摘要", "入金", "出金", "差額", "残高",
                         "分類", "グループ", "口座", "No", "表示", "key", "金額"};
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(labels.Entries()[i].key, keys[i]);
    EXPECT_EQ(labels.Label(keys[i]), words[i]);
  }
  EXPECT_EQ(labels.Label("nosuchkey"), "");
}

TEST_F(SettingsTest, LabelsFromTheDefinitionsFile) {
  // Each line is number=key,default label,user label, and a user label that is not empty wins.
  // Keys without a line before the end mark, such as kingaku, keep their built-in label.
  WriteCp932File(TeigiPath(),
                 "[定義設定]\r\n1=idno,ID,\r\n2=hizuke,日付,\r\n3=hinmoku,品目,\r\n4=tekiyo,摘要,メモ\r\n"
                 "5=kari,入金,入った\r\n6=kasi,出金,\r\n[定義終わり]\r\n7=sagaku,差額,後ろ\r\n");
  LabelDefinitions labels;
  labels.Load(TeigiPath());
  EXPECT_EQ(labels.Label("kari"), "入った");
  EXPECT_EQ(labels.Label("kasi"), "出金");  // an empty user label gives the default
  EXPECT_EQ(labels.Label("tekiyo"), "メモ");
  EXPECT_EQ(labels.Label("sagaku"), "差額");  // after the end line nothing is read
  EXPECT_EQ(labels.Label("kingaku"), "金額");

  // Through the shared list.
  LoadLabels();
  // The built-in word is 入金, so this answer shows that the shared list was filled from the file.
  EXPECT_EQ(Label("kari"), "入った");
}

TEST_F(SettingsTest, MalformedDefinitionsFilesKeepDefaults) {
  // A line without an equals sign is skipped and reading goes on. When both labels are empty the
  // built-in one stays. In the last case the first fifteen lines replace every built-in entry and
  // the sixteenth is dropped, so kari is unknown and gives an empty string instead of 入金.
  struct Case {
    const char* name;
    const char* text;
    const char* key;
    const char* expected;
  } cases[] = {
      {"header only", "[定義設定]\r\n", "kari", "入金"},
      {"empty", "", "zan", "残高"},
      {"line without equals", "[定義設定]\r\nidno,ID,x\r\n2=hizuke,日付,ひづけ\r\n", "idno", "ID"},
      {"line without equals keeps later lines", "[定義設定]\r\nidno\r\n2=hizuke,日付,ひづけ\r\n",
       "hizuke", "ひづけ"},
      {"missing default label", "[定義設定]\r\n1=idno,,\r\n", "idno", "ID"},
      {"more than fifteen lines",
       "[定義設定]\r\n1=a,a,\r\n2=b,b,\r\n3=c,c,\r\n4=d,d,\r\n5=e,e,\r\n6=f,f,\r\n7=g,g,\r\n8=h,h,\r\n"
       "9=i,i,\r\n10=j,j,\r\n11=k,k,\r\n12=l,l,\r\n13=m,m,\r\n14=n,n,\r\n15=o,o,\r\n16=kari,x,y\r\n",
       "kari", ""},
  };
  for (const Case& c : cases) {
    WriteCp932File(TeigiPath(), c.text);
    LabelDefinitions labels;
    labels.Load(TeigiPath());
    EXPECT_EQ(labels.Label(c.key), c.expected) << c.name;
    // The list holds fifteen entries however few or many lines the file has.
    EXPECT_EQ(labels.Entries().size(), 15u) << c.name;
  }
}

}  // namespace
}  // namespace sf
