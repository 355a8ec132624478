// The version file, bounded fetching and the two downloads that must be signed,
// against a real HTTP server on localhost (servers.py).
#include <gtest/gtest.h>
#include <libgcab.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "foundation/folders.h"
#include "foundation/product.h"
#include "online/cab_archive.h"
#include "online/http_fetch.h"
#include "online/signature.h"
#include "online/version_check.h"
#include "testsupport/temp_home.h"
#include "online/tests/local_server.h"
#include "online/tests/test_signing.h"

using namespace sf;
using namespace sf::test;
namespace fs = std::filesystem;

// Section names match in any letter case but blanks count; keys must match exactly, so " Ver" and
// "ver" are passed over. From the value " 1,066 版" the digits make 1066, while "10-61" gives 0
// because of the minus.
TEST(PublishedNumber, ReadsTheProductSectionAsTheVersionFileIsWritten) {
  struct Case {
    const char* name;
    std::string text;
    const char* key;
    std::int64_t expected;
  } cases[] = {
      {"plain", "[Saifuna2]\r\nVer=1070\r\nHELP=20240405\r\n", "Ver", 1070},
      {"help date", "[Saifuna2]\r\nVer=1070\r\nHELP=20240405\r\n", "HELP", 20240405},
      {"header letters in any case", "[SAIFUNA2]\nVer=1071\n", "Ver", 1071},
      {"another product's key first", "[Other]\nVer=9999\n[Saifuna2]\nVer=1062\n", "Ver", 1062},
      {"key compared exactly", "[Saifuna2]\nver=2000\n Ver=3000\nVer =4000\nVer=1063\n", "Ver", 1063},
      {"first line of the key wins", "[Saifuna2]\nVer=1064\nVer=1065\n", "Ver", 1064},
      {"only digits count", "[Saifuna2]\nVer= 1,066 版\n", "Ver", 1066},
      {"missing key", "[Saifuna2]\nHELP=20240405\n", "Ver", 0},
      {"no digits", "[Saifuna2]\nVer=new\n", "Ver", 0},
      {"minus inside the digits", "[Saifuna2]\nVer=10-61\n", "Ver", 0},
      {"header with blanks is another header", "[Saifuna2 ]\nVer=1067\n", "Ver", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PublishedNumber(c.text, "Saifuna2", c.key), c.expected) << c.name;
  // PublishedNumber gives 0 for a missing section and for a missing key alike, so this second
  // function is needed to tell an unrelated page from a version file.
  EXPECT_TRUE(HasProductSection("[saifuna2]\n", "Saifuna2"));
  EXPECT_FALSE(HasProductSection("<html>Not found</html>", "Saifuna2"));
}

// The outcomes are kept apart: a well-formed key or signature that does not fit is Invalid, while
// one of the wrong length is BadKey or BadSignatureFile, and an empty key is NoKey.
TEST(Signature, AcceptsOnlyTheMakersSignatureOverTheWholeFile) {
  const std::string content = "#!/bin/sh\necho update\n";
  const std::string sig = Sign(content);
  std::string flipped = content;
  // Changes a single bit, turning the b of /bin into c; the length stays the same, so only the
  // signature can reveal it.
  flipped[3] ^= 1;
  struct Case {
    const char* name;
    std::string content, signature, key;
    SignatureCheck expected;
  } cases[] = {
      {"raw signature", content, sig, TestPublicKeyHex(), SignatureCheck::Valid},
      {"hex signature with a line end", content, Hex(sig) + "\n", TestPublicKeyHex(), SignatureCheck::Valid},
      {"changed content", flipped, sig, TestPublicKeyHex(), SignatureCheck::Invalid},
      {"another maker's key", content, sig, TestPublicKeyHex(9), SignatureCheck::Invalid},
      {"no key set", content, sig, "", SignatureCheck::NoKey},
      {"key too short", content, sig, "abcd", SignatureCheck::BadKey},
      {"empty signature file", content, "", TestPublicKeyHex(), SignatureCheck::BadSignatureFile},
      {"signature cut short", content, sig.substr(0, 40), TestPublicKeyHex(), SignatureCheck::BadSignatureFile},
  };
  for (const Case& c : cases) EXPECT_EQ(VerifySignature(c.content, c.signature, c.key), c.expected) << c.name;
}

namespace {

// The download area on a local server, a data root and a private TMPDIR.
class DownloadArea : public TempHome {
 protected:
  // The order matters: Home() is ready only after the base class has run, and the area must exist
  // before the server is started on it.
  void SetUp() override {
    TempHome::SetUp();
    fs::create_directories(Area());
    fs::create_directories(Home() / "tmp");
    // Temporary files of the code under test land in this folder, which starts out empty, so
    // whatever is found there later was left behind by a step.
    SetEnv("TMPDIR", (Home() / "tmp").string());
    server_.emplace("http", Area());
    settings_.downloadBase = server_->Address();
    settings_.signingKeyHex = TestPublicKeyHex();
  }
  void TearDown() override {
    // The server goes first, since it serves a folder inside the home that the base class then
    // clears up.
    server_.reset();
    TempHome::TearDown();
  }
  fs::path Area() const { return Home() / "area"; }
  void Publish(const std::string& name, const std::string& bytes) { WriteBytes(Area() / name, bytes); }
  // A signature is published under the file's full name plus .sig, as in sf2help.cab.sig.
  void PublishSigned(const std::string& name, const std::string& bytes) {
    Publish(name, bytes);
    Publish(name + ".sig", Sign(bytes));
  }
  // Holds as long as anything is in the private tmp folder, so a test must keep its own working
  // files elsewhere.
  bool ScratchLeft() const { return !fs::is_empty(Home() / "tmp"); }

  std::optional<LocalServer> server_;
  // Tests that need other values change a copy, which leaves these settings good for the accepted
  // case that follows.
  OnlineSettings settings_;
};

// The one-second stall limit keeps the stalling cases short, and 64 KB is small enough for the
// oversized answers to be cut off. The help tests pass 1 << 20 instead to leave room for an
// archive.
FetchLimits Quick(std::int64_t maxBytes = 64 * 1024) {
  FetchLimits l;
  l.connectSeconds = 5;
  l.stallSeconds = 1;
  l.totalSeconds = 30;
  l.maxBytes = maxBytes;
  return l;
}

}  // namespace

// Only set.ini is published. The path under moved/ must still arrive at its text, and the other
// paths must each end in an error that names the reason.
TEST_F(DownloadArea, FetchIsBoundedInTimeSizeRedirectsAndProtocols) {
  Publish("set.ini", "[Saifuna2]\r\nVer=1070\r\n");
  struct Case {
    const char* path;
    bool ok;
    const char* errorPart;
  } cases[] = {
      {"set.ini", true, ""},
      {"moved/set.ini", true, ""},
      {"stall/set.ini", false, "時間切れ"},
      {"huge/set.ini", false, "大きすぎ"},
      {"chunked/set.ini", false, "大きすぎ"},
      {"loop/set.ini", false, "転送が多すぎ"},
      {"ftp/set.ini", false, "アドレス"},
      {"nothing-here.ini", false, "404"},
  };
  for (const Case& c : cases) {
    const FetchResult r = FetchText(server_->Address(c.path), Quick());
    EXPECT_EQ(r.ok, c.ok) << c.path << ": " << r.error;
    if (c.ok) EXPECT_EQ(r.body, "[Saifuna2]\r\nVer=1070\r\n") << c.path;
    else EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << c.path << ": " << r.error;
  }
  // A file fetch that fails leaves no file behind.
  const fs::path file = Home() / "tmp" / "big";
  // Exceeds the 64 KB limit of Quick() while being written to disk, so the part already received
  // has to be removed again.
  EXPECT_FALSE(FetchFile(server_->Address("huge/x"), file, Quick()).ok);
  EXPECT_FALSE(fs::exists(file));
  // Asked to stop, the transfer ends at once.
  const FetchResult stopped = FetchText(server_->Address("stall/set.ini"), Quick(), [] { return false; });
  EXPECT_FALSE(stopped.ok);
  // The callback returned false, meaning stop. The text must differ from the time-out message, or
  // a stall that merely ran out would pass for a cancel.
  EXPECT_EQ(stopped.error, "取り消しました");
}

// Goes through the ways a version can stay unknown: a page without the section, a missing file and
// no address at all. In each case known must be false and problem must say why.
TEST_F(DownloadArea, VersionFileThatCannotBeReadIsNeverUpToDate) {
  Publish("set.ini", "[Saifuna2]\r\nVer=1070\r\nHELP=20240405\r\n");
  Published p = FetchPublished(settings_, Quick());
  // ASSERT, because the numbers below mean nothing unless the file was read.
  ASSERT_TRUE(p.known) << p.problem;
  EXPECT_EQ(p.version, 1070);
  EXPECT_EQ(p.helpDate, 20240405);

  // This fetch succeeds, yet the page has no product section. Read as version 0 it would look
  // older than any program, so it must be reported as unknown.
  Publish("set.ini", "<html>maintenance</html>");
  p = FetchPublished(settings_, Quick());
  EXPECT_FALSE(p.known);
  EXPECT_NE(p.problem.find("Saifuna2 の項目がありません"), std::string::npos) << p.problem;

  fs::remove(Area() / "set.ini");
  p = FetchPublished(settings_, Quick());
  EXPECT_FALSE(p.known);
  EXPECT_NE(p.problem.find("404"), std::string::npos) << p.problem;

  OnlineSettings none = settings_;
  none.downloadBase.clear();
  p = FetchPublished(none, Quick());
  EXPECT_FALSE(p.known);
  EXPECT_NE(p.problem.find("アドレスが設定されていない"), std::string::npos);
}

// All refusals come first, while no started.txt can exist yet; the accepted run at the end then
// creates it.
TEST_F(DownloadArea, VersionUpProgramRunsOnlyWhenItsSignatureHolds) {
  // The program writes its argument beside itself, so the test sees it ran.
  const std::string program = "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/started.txt\"\n";
  // The program is installed into the data root, and the script writes started.txt beside itself,
  // hence both paths lie in Home().
  const fs::path installed = Home() / "qvdverup_ext";
  const fs::path started = Home() / "started.txt";

  struct Case {
    const char* name;
    std::function<void()> publish;
    std::string key;
    const char* messagePart;
  } refused[] = {
      {"unsigned", [&] { Publish("qvdverup_ext", program); }, TestPublicKeyHex(), "署名を受信できませんでした"},
      {"signed by another key",
       [&] {
         Publish("qvdverup_ext", program);
         Publish("qvdverup_ext.sig", Sign(program, 9));
       },
       TestPublicKeyHex(), "署名が一致しません"},
      {"signature of other content",
       [&] {
         Publish("qvdverup_ext", program + "rm -rf ~\n");
         Publish("qvdverup_ext.sig", Sign(program));
       },
       TestPublicKeyHex(), "署名が一致しません"},
      {"no key in the settings", [&] { PublishSigned("qvdverup_ext", program); }, "", "公開鍵が設定されていません"},
      {"nothing published", [&] {}, TestPublicKeyHex(), "404"},
  };
  for (const Case& c : refused) {
    // Clears the previous case's files, so that an old signature cannot serve the next case and
    // "nothing published" really finds nothing. Removing a file that is not there is no error.
    fs::remove(Area() / "qvdverup_ext");
    fs::remove(Area() / "qvdverup_ext.sig");
    c.publish();
    OnlineSettings s = settings_;
    s.signingKeyHex = c.key;
    const StepResult r = FetchAndStartVersionUp(s, Home(), Quick());
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.message.find(c.messagePart), std::string::npos) << c.name << ": " << r.message;
    // Whatever the reason, the user must also be told that nothing was run.
    EXPECT_NE(r.message.find("何も実行していません"), std::string::npos) << c.name;
    EXPECT_FALSE(fs::exists(installed)) << c.name;
    EXPECT_FALSE(ScratchLeft()) << c.name;
  }
  // A program started by mistake would write its file a little later, so the test waits before it
  // concludes that none ran.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(started));

  PublishSigned("qvdverup_ext", program);
  const StepResult r = FetchAndStartVersionUp(settings_, Home(), Quick());
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_FALSE(ScratchLeft());
  struct stat st {};
  ASSERT_EQ(stat(installed.c_str(), &st), 0);
  // Only the owner may read, write or run the installed program.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The started program's shell makes the file before it writes into it: wait for its text.
  std::error_code ec;
  for (int i = 0; i < 200 && !(fs::exists(started, ec) && fs::file_size(started, ec) > 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  // The program gets one argument with five parts between commas: the product name twice, the
  // archive name, the download address and the folder, which must end in a slash.
  EXPECT_EQ(ReadBytes(started), "Saifuna2,Saifuna2,sf2arc.cab," + settings_.downloadBase + "," + Home().string() + "/");

  // The program file stays after it was started, and this later call is what removes it.
  RemoveVersionUpLeftovers(Home());
  EXPECT_FALSE(fs::exists(installed));
}

namespace {

std::string CabOf(const fs::path& scratch, const std::map<std::string, std::string>& files) {
  const fs::path folder = scratch / "cabsource";
  // The folder is reused, so files from an earlier case would otherwise get into this archive as
  // well.
  fs::remove_all(folder);
  for (const auto& [name, bytes] : files) WriteBytes(folder / name, bytes);
  fs::create_directories(folder);
  CreateCab(folder, scratch / "made.cab");
  return ReadBytes(scratch / "made.cab");
}

// An archive whose one file is named outside its folder, as no release makes.
std::string CabWithName(const fs::path& scratch, const std::string& name) {
  WriteBytes(scratch / "payload", "evil");
  GFile* source = g_file_new_for_path((scratch / "payload").c_str());
  // The stored name is given apart from the source file, which lets it hold "..\\"; CreateCab
  // takes a folder and so has no place for such a name.
  GCabFile* item = gcab_file_new_with_file(name.c_str(), source);
  GCabFolder* folder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
  gcab_folder_add_file(folder, item, FALSE, nullptr, nullptr);
  GCabCabinet* cab = gcab_cabinet_new();
  gcab_cabinet_add_folder(cab, folder, nullptr);
  GFile* target = g_file_new_for_path((scratch / "evil.cab").c_str());
  GFileOutputStream* out = g_file_replace(target, nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, nullptr);
  gcab_cabinet_write_simple(cab, G_OUTPUT_STREAM(out), nullptr, nullptr, nullptr, nullptr);
  // Closed before the file is read back, so that all bytes are on disk.
  g_output_stream_close(G_OUTPUT_STREAM(out), nullptr, nullptr);
  // Each of these objects was created here with a reference of its own, which has to be given
  // back.
  for (gpointer p : {gpointer(out), gpointer(target), gpointer(cab), gpointer(folder), gpointer(item), gpointer(source)})
    g_object_unref(p);
  return ReadBytes(scratch / "evil.cab");
}

}  // namespace

// Each refusal must leave the old text byte for byte as it was, so a bad archive never costs the
// user the help already installed.
TEST_F(DownloadArea, HelpIsReplacedOnlyByAWholeSignedHelpText) {
  const fs::path help = Home() / "sf2help.txt";
  const std::string oldHelp = "Saifuna2 ヘルプ\n■古い\n";
  // The archives are built in cabwork and not in tmp, because ScratchLeft() would take them for
  // leftovers of the update.
  struct Scratch {
    fs::path path() const { return dir; }
    fs::path dir;
  } scratch{Home() / "cabwork"};
  fs::create_directories(scratch.dir);
  struct Case {
    const char* name;
    std::function<void()> publish;
    const char* messagePart;
  } refused[] = {
      {"unsigned archive", [&] { Publish("sf2help.cab", CabOf(scratch.path(), {{"sf2help.txt", "new"}})); },
       "署名を受信できませんでした"},
      {"archive without the help text",
       [&] { PublishSigned("sf2help.cab", CabOf(scratch.path(), {{"readme.txt", "x"}})); }, "sf2help.txt がありません"},
      {"empty help text", [&] { PublishSigned("sf2help.cab", CabOf(scratch.path(), {{"sf2help.txt", ""}})); },
       "sf2help.txt がありません"},
      {"name reaching outside", [&] { PublishSigned("sf2help.cab", CabWithName(scratch.path(), "..\\sf2help.txt")); },
       "展開できない名前"},
      {"not an archive", [&] { PublishSigned("sf2help.cab", "MSCF but not really"); }, "壊れています"},
  };
  for (const Case& c : refused) {
    WriteBytes(help, oldHelp);
    // Needed for the unsigned case, which publishes the archive alone. The signed cases write a
    // new signature.
    fs::remove(Area() / "sf2help.cab.sig");
    c.publish();
    const StepResult r = FetchAndUpdateHelp(settings_, Home(), Quick(1 << 20));
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.message.find(c.messagePart), std::string::npos) << c.name << ": " << r.message;
    EXPECT_EQ(ReadBytes(help), oldHelp) << c.name;
    EXPECT_FALSE(ScratchLeft()) << c.name;
    // "..\\sf2help.txt" unpacked from the data root would land one level up, so that place is
    // checked too.
    EXPECT_FALSE(fs::exists(Home().parent_path() / "sf2help.txt")) << c.name;
  }

  // 200000 bytes fill more than six of the 32 KB blocks a cabinet is divided into, so unpacking
  // that stopped after the first would be noticed.
  const std::string newHelp = "Saifuna2 ヘルプ\n■新しい\n" + std::string(200000, 'x') + "\n";
  PublishSigned("sf2help.cab", CabOf(scratch.path(), {{"sf2help.txt", newHelp}}));
  const StepResult r = FetchAndUpdateHelp(settings_, Home(), Quick(1 << 20));
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(ReadBytes(help), newHelp);
  EXPECT_FALSE(ScratchLeft());
  EXPECT_FALSE(fs::exists(Home() / "sf2help.cab"));
  // The date is a number in the form yyyymmdd, here that of the file just written. Without a help
  // text it is 0, which is older than any published date.
  EXPECT_GT(InstalledHelpDate(Home()), 20240000);
  fs::remove(help);
  EXPECT_EQ(InstalledHelpDate(Home()), 0);
  // Month and day lose their leading zeros: 20240405 becomes 2024/4/5.
  EXPECT_EQ(HelpDoneMessage(20240405), "ヘルプの更新が完了しました(2024/4/5)");
}
