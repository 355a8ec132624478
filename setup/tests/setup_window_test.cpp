// The launcher menu, the licence agreement and the installer under the offscreen
// platform, on a hand-made medium: what the second reader says, and what is
// installed where.
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "foundation/codepage.h"
#include "setup/Unit1.h"
#include "setup/Unit2.h"
#include "setup/mainmenuPF.h"
#include "setup/setup_medium.h"
#include "speech/speech_service.h"
#include "testsupport/temp_folder.h"
#include "testsupport/window_harness.h"
#include "ui/file_chooser.h"
#include "ui/message_box.h"
#include "ui/sf_edit.h"

namespace fs = std::filesystem;
using namespace sf::test;
using V = std::vector<std::string>;

namespace {

const char* kIni =
    "[デスクトップ]\r\nChkBox=1\r\nShortCut=Saifuna2,saifuna2\r\n\r\n"
    "[スタートメニュー]\r\nChkBox=0\r\nShortCut=Saifuna2,saifuna2\r\n\r\n"
    "[プログラム]\r\nChkBox=1\r\n1=Saifuna2\r\nShortCut=Saifuna2 出納帳,saifuna2\r\n\r\n"
    "[AppPh]\r\n1=Saifuna2\r\n\r\n[lisence]\r\n使用許諾\r\n[END]\r\n";

struct Medium {
  TempFolder root;
  fs::path setup = root / "medium";
  fs::path home = root / "home";
  EnvChanges env;
  Medium() {
    env.Set("HOME", home.string());
    env.Set("XDG_DATA_HOME", (home / ".local" / "share").string());
    env.Set("XDG_CONFIG_HOME", (home / ".config").string());
    env.Set("XDG_DESKTOP_DIR", (home / "Desktop").string());
    WriteBytes(setup / "Saifuna2" / "Shortcut.ini", sf::ToCp932(kIni));
    WriteBytes(setup / "Saifuna2" / "Program" / "saifuna2", "#!/bin/sh\n");
    WriteBytes(setup / "Saifuna2" / "Program" / "Hinmoku.data", "items");
    WriteBytes(setup / "Other" / "Shortcut.ini", "[lisence]\r\nother\r\n");
    WriteBytes(setup / "Other" / "setup.exe", "#!/bin/sh\n");
    fs::permissions(setup / "Other" / "setup.exe", fs::perms::owner_all);
    WriteBytes(setup / "Stray" / "note.txt", "no product");
  }
  fs::path Installed() const { return home / ".local" / "opt" / "Saifuna2"; }
};

// The buttons of the menu once it is up, by caption.
QPushButton* ButtonOf(sf::setup::Tmainf& menu, const QString& caption) {
  for (QPushButton* b : menu.Buttons())
    if (b->text() == caption) return b;
  return nullptr;
}

}  // namespace

class SetupWindowTests : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    sf::ClearMessageAnswers();
    TakeTranscript();
  }

  // Products in listing order, 終了 last; entering a button is said through the
  // second reader after a stop.
  void MenuListsProductsAndSpeaksButtons_data() {
    QTest::addColumn<bool>("controlVoicing");
    QTest::newRow("default") << true;
    // The setup program's words are its own, not a standard control's voicing
    // that the cash-book program leaves to Orca with 標準部品読み上げ=しない.
    QTest::newRow("without control voicing") << false;
  }
  void MenuListsProductsAndSpeaksButtons() {
    QFETCH(bool, controlVoicing);
    sf::OverrideControlVoicing(controlVoicing);
    struct Restore {
      ~Restore() { sf::OverrideControlVoicing(std::nullopt); }
    } restore;
    Medium m;
    sf::setup::Tmainf menu(m.setup);
    ShowAndFocus(&menu);
    QStringList captions;
    for (QPushButton* b : menu.Buttons()) captions << b->text();
    QCOMPARE(captions, (QStringList{"Other", "Saifuna2", "終了"}));
    QCOMPARE(QApplication::focusWidget(), menu.Buttons().front());
    SettleSpeech();
    V lines = TakeTranscript();
    QVERIFY2(Contains(lines, "reader\tOtherの 確認"), Joined(lines).c_str());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    SettleSpeech();
    lines = TakeTranscript();
    QCOMPARE(Payloads(lines, "reader"), V{"Saifuna2の 確認"});
    QCOMPARE(Payloads(lines, "speak"), V{});  // the first reader is never used
    menu.Buttons().back()->click();
    QVERIFY(!menu.isVisible());
  }

  // Agreeing leads to the installer: a hidden check box, the check words of the
  // setup program, the question, the files and the shortcuts of the ticked places.
  void AgreeAndInstallStandard() {
    Medium m;
    sf::setup::Tmainf menu(m.setup);
    ShowAndFocus(&menu);
    // What the windows show and say is gathered while they are open and checked
    // once they have closed, so that a failed check never leaves one open.
    bool sawLicence = false, sawInstaller = false, customShown = true, startMenuShown = true;
    V licenceLines, checkSaid;
    WhenModalOpens([&](QWidget* w) {
      auto* licence = dynamic_cast<sf::setup::TForm2*>(w);
      if (!licence) return;
      sawLicence = true;
      SettleSpeech();
      licenceLines = TakeTranscript();
      WhenModalOpens([&](QWidget* w2) {
        auto* installer = dynamic_cast<sf::setup::TForm1*>(w2);
        if (!installer) return;
        sawInstaller = true;
        customShown = installer->Button2->isVisible();
        startMenuShown = installer->CheckBoxes[1]->isVisible();
        TakeTranscript();
        installer->CheckBoxes[0]->setFocus();
        QTest::keyClick(installer->CheckBoxes[0], Qt::Key_Space);
        checkSaid = Payloads(TakeTranscript(), "reader");
        sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
        sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
        installer->Button1->click();
      });
      licence->Agree->click();
    });
    SettleSpeech();
    TakeTranscript();
    ButtonOf(menu, "Saifuna2")->click();
    QVERIFY(sawLicence && sawInstaller);
    // The memo has the focus as the dialog opens; the opening says its text once.
    V spoken;
    for (const std::string& line : licenceLines)
      if (line.rfind("reader\t", 0) == 0) spoken.push_back(line);
    QCOMPARE(spoken, (V{"reader\tライセンス  使用許諾\\n[END]"}));
    QVERIFY(!customShown);     // no [カスタム]
    QVERIFY(!startMenuShown);  // start menu: ChkBox=0
    QCOMPARE(checkSaid, (V{"デスクトップにショートカットを作成の　切り替え ﾁｪｯｸ", "ﾁｪｯｸ　ﾅｼ"}));
    V msgs = Payloads(TakeTranscript(), "msg");
    QCOMPARE(msgs, (V{"確認\t標準インストール先" + m.Installed().string() + "にインストールしますか\tyes",
                      "確認\tインストールが完了しました\tok"}));
    QVERIFY(fs::exists(m.Installed() / "Hinmoku.data"));
    QVERIFY(!fs::exists(m.home / "Desktop" / "Saifuna2.desktop"));  // unticked
    // Hidden boxes stay ticked: the start menu's shortcut is made too.
    QVERIFY(fs::exists(m.home / ".local/share/applications/Saifuna2.desktop"));
    QVERIFY(fs::exists(m.home / ".local/share/applications/Saifuna2/Saifuna2 出納帳.desktop"));
    QVERIFY(!menu.isVisible());
  }

  void DeclineInstallsNothingAndOwnSetupIsStarted() {
    Medium m;
    {
      sf::setup::Tmainf menu(m.setup);
      ShowAndFocus(&menu);
      WhenModalOpens([](QWidget* w) { dynamic_cast<sf::setup::TForm2*>(w)->Disagree->click(); });
      ButtonOf(menu, "Saifuna2")->click();
      QVERIFY(!fs::exists(m.Installed()));
      QVERIFY(!menu.isVisible());
    }
    std::vector<fs::path> started;
    sf::setup::TForm2::SetStarter([&](const fs::path& program, const fs::path&) {
      started.push_back(program);
      return true;
    });
    sf::setup::Tmainf menu(m.setup);
    ShowAndFocus(&menu);
    WhenModalOpens([](QWidget* w) { dynamic_cast<sf::setup::TForm2*>(w)->Agree->click(); });
    ButtonOf(menu, "Other")->click();  // no Program folder: no installer
    QCOMPARE(started, std::vector<fs::path>{m.setup / "Other" / "setup.exe"});
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
  }

  // Custom: the chosen folder gets the product's sub-folder after a question,
  // and the installation goes there after a second one; a cancelled chooser or
  // a No does nothing.
  void CustomInstallAsksTwiceIntoChosenFolder() {
    Medium m;
    WriteBytes(m.setup / "Saifuna2" / "Shortcut.ini",
               sf::ToCp932("[AppPh]\r\n1=Kakei\r\n2=Saifuna2\r\n[カスタム]\r\nSET=1\r\n[lisence]\r\nx\r\n"));
    fs::path usb = m.root / "usb";
    fs::create_directories(usb);
    sf::setup::ShortcutIni ini = sf::setup::ReadShortcutIni(m.setup / "Saifuna2");
    sf::setup::TForm1 installer(m.setup, "Saifuna2", ini);
    ShowAndFocus(&installer);
    QVERIFY(installer.Button2->isVisible());
    TakeTranscript();
    installer.Button2->setFocus();
    QCOMPARE(Payloads(TakeTranscript(), "reader"), V{"カスタムインストールの 確認"});

    sf::ClearChooserAnswers();
    sf::QueueChooserAnswer(std::nullopt);
    installer.Button2->click();
    sf::QueueChooserAnswer(usb);
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    installer.Button2->click();
    QVERIFY(!fs::exists(usb / "Kakei"));
    TakeTranscript();

    sf::QueueChooserAnswer(usb);
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    installer.Button2->click();
    fs::path folder = usb / "Kakei" / "Saifuna2";
    QCOMPARE(Payloads(TakeTranscript(), "msg"),
             (V{"確認\t" + usb.string() + "にKakei/Saifuna2を作成し、その中にインストールしますか\tyes",
                "確認\tインストール先を" + folder.string() + "に決定しますか\tyes",
                "確認\tインストールが完了しました\tok"}));
    QVERIFY(fs::exists(folder / "Hinmoku.data"));
    QVERIFY(installer.Installed());
  }

  // A copy that fails is reported and the installer stays open for another try.
  void CopyFailureIsReported() {
    Medium m;
    WriteBytes(m.Installed() / "Hinmoku.data" / "blocker", "x");
    fs::last_write_time(m.Installed() / "Hinmoku.data",
                        fs::file_time_type::clock::now() - std::chrono::hours(24 * 5));
    sf::setup::ShortcutIni ini = sf::setup::ReadShortcutIni(m.setup / "Saifuna2");
    sf::setup::TForm1 installer(m.setup, "Saifuna2", ini);
    ShowAndFocus(&installer);
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    sf::QueueMessageAnswer(sf::MsgAnswer::Ok);
    installer.Button1->click();
    V msgs = Payloads(TakeTranscript(), "msg");
    QCOMPARE(msgs.size(), size_t(2));
    QVERIFY2(msgs[1].find("Hinmoku.data") != std::string::npos, msgs[1].c_str());
    QVERIFY(installer.isVisible());
    QVERIFY(!installer.Installed());
    installer.close();
  }
};

int main(int argc, char** argv) {
  return RunKitTests(argc, argv, [] { return new SetupWindowTests; });
}

#include "setup_window_test.moc"
