// The label definitions' rules: the user texts a label may take, how the grid is
// read, and the definitions file: its exact CP932 bytes, its reading back, and
// that a write replaces the file whole or not at all.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>

#include "entry/label_definitions.h"
#include "foundation/errors.h"
#include "storage/settings.h"
#include "testsupport/temp_folder.h"

namespace fs = std::filesystem;
using namespace sf;

namespace {

std::vector<teigiType> WithUserText(const std::string& key, const std::string& text) {
  std::vector<teigiType> labels = DefaultLabels();
  for (teigiType& t : labels)
    if (t.key == key) t.userLabel = text;
  return labels;
}

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Files this process writes may grow to at most `bytes` while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  sighandler_t old_handler_;
};

}  // namespace

TEST(LabelTextTest, AcceptsWhatFitsTheFieldAndRefusesTheRest) {
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  } cases[] = {
      {"two kanji", "収入", true},
      {"8 ASCII bytes", "ABCDEFGH", true},
      {"4 double-byte characters", "あいうえ", true},
      {"8 half-width katakana are 8 bytes", "ｱｲｳｴｵｶｷｸ", true},
      {"9 ASCII bytes", "ABCDEFGHI", false},
      {"5 double-byte characters", "あいうえお", false},
      {"empty", "", false},
      {"ideographic blank", "　", false},
      {"half-width comma would split the file's fields", "a,b", false},
      {"a character Shift-JIS cannot hold", "😀", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LabelTextProblem(c.text).empty(), c.ok) << LabelTextProblem(c.text);
  }
  EXPECT_EQ(LabelTextProblem("あいうえお"), std::string(kLabelTooLongMessage));
}

TEST(LabelGridTest, ReadsRowsWithTheirTitlesAndEmptyUserTexts) {
  const std::vector<teigiType> labels = WithUserText("kari", "収入");
  const GridDescription g = TeigiGridDescription(static_cast<int>(labels.size()) + 1, [&](int col, int row) {
    return TeigiCell(labels[static_cast<size_t>(row - 1)], row, col);
  });
  EXPECT_EQ(ReadRow(g, 1, 0), "1ﾌｨｰﾙﾄﾞ　idno 規定名　ID 項目名　 ");
  EXPECT_EQ(ReadRow(g, 5, 2), "規定名　入金 項目名　収入 ");
  EXPECT_EQ(TeigiCaptionedRow(g, 1, 0), "定義設定 1ﾌｨｰﾙﾄﾞ　idno 規定名　ID 項目名　 ");
  EXPECT_EQ(GridLeftRight(g, 5, 0, false).text, "ﾋﾀﾞﾘﾊｼ  5");
  EXPECT_EQ(GridLeftRight(g, 5, 1, false).text, " 5");
  EXPECT_EQ(GridLeftRight(g, 5, 2, true).text, "項目名 収入");
  EXPECT_EQ(GridLeftRight(g, 5, 3, true).text, "ﾐｷﾞﾊｼ 項目名 収入");
  EXPECT_EQ(GridUpDown(g, 15, 1, true).text, "ｼﾀﾊｼ ﾌｨｰﾙﾄﾞ　kingaku 規定名　金額 項目名　 ");
  EXPECT_EQ(GridHome(g, 15).text, "ﾋﾀﾞﾘﾊｼ No 15");
  EXPECT_EQ(GridEnd(g, 5).text, "ﾐｷﾞﾊｼ 項目名 収入");
}

TEST(LabelFileTest, WritesEveryLabelInCp932WithCrLf) {
  test::TempFolder folder;
  const fs::path file = folder / "Saifunateigi.dat";
  WriteTeigiFile(file, WithUserText("kari", "収入"));
  const std::string bytes = test::ReadBytes(file);
  // "[定義設定]" CR LF, in Shift-JIS.
  EXPECT_EQ(bytes.substr(0, 12), std::string("\x5b\x92\xe8\x8b\x60\x90\xdd\x92\xe8\x5d\x0d\x0a", 12));
  // "5=kari,入金,収入" CR LF.
  EXPECT_NE(bytes.find(std::string("5=kari,\x93\xfc\x8b\xe0,\x8e\xfb\x93\xfc\r\n")), std::string::npos);
  // "[定義終わり]" CR LF closes the file.
  const std::string end("\x5b\x92\xe8\x8b\x60\x8f\x49\x82\xed\x82\xe8\x5d\x0d\x0a", 14);
  ASSERT_GE(bytes.size(), end.size());
  EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);
  EXPECT_EQ(TeigiFileLines(DefaultLabels()),
            (std::vector<std::string>{"[定義設定]", "1=idno,ID,", "2=hizuke,日付,", "3=hinmoku,品目,",
                                      "4=tekiyo,摘要,", "5=kari,入金,", "6=kasi,出金,", "7=sagaku,差額,",
                                      "8=zan,残高,", "9=bunrui,分類,", "10=group,グループ,", "11=kouza,口座,",
                                      "12=no,No,", "13=hyoji,表示,", "14=key,key,", "15=kingaku,金額,",
                                      "[定義終わり]"}));
}

TEST(LabelFileTest, ReadsBackAsTheLabelsItWasWrittenFrom) {
  test::TempFolder folder;
  const fs::path file = folder / "Saifunateigi.dat";
  WriteTeigiFile(file, WithUserText("kari", "収入"));
  LabelDefinitions labels;
  labels.Load(file);
  EXPECT_EQ(labels.Label("kari"), "収入");
  EXPECT_EQ(labels.Label("kasi"), "出金");  // an empty user text gives the default
  EXPECT_EQ(labels.Entries().size(), static_cast<size_t>(kLabelCount));
}

TEST(LabelFileTest, ReplacesTheOldFileWholeThroughATemporaryFile) {
  test::TempFolder folder;
  const fs::path file = folder / "Saifunateigi.dat";
  test::WriteBytes(file, "old");
  // A second name of the old file keeps its bytes: the new file is another one
  // renamed into place, never the old one written over.
  fs::create_hard_link(file, folder / "old_link");
  WriteTeigiFile(file, DefaultLabels());
  EXPECT_EQ(test::ReadBytes(folder / "old_link"), "old");
  EXPECT_NE(test::ReadBytes(file).find("15=kingaku,"), std::string::npos);
  EXPECT_EQ(FilesIn(folder.path()), (std::vector<std::string>{"Saifunateigi.dat", "old_link"}));
}

TEST(LabelFileTest, AWriteThatFailsHalfwayKeepsTheOldFileAndLeavesNoTemporaryFile) {
  test::TempFolder folder;
  const fs::path file = folder / "Saifunateigi.dat";
  WriteTeigiFile(file, WithUserText("kari", "収入"));
  const std::string old = test::ReadBytes(file);
  try {
    FileSizeLimit limit(40);  // the new file stops growing after 40 bytes
    WriteTeigiFile(file, WithUserText("kasi", "支出"));
    ADD_FAILURE() << "the write did not fail";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("Saifunateigi.dat"), std::string::npos) << e.what();
  }
  EXPECT_EQ(test::ReadBytes(file), old);
  EXPECT_EQ(FilesIn(folder.path()), (std::vector<std::string>{"Saifunateigi.dat"}));
}
