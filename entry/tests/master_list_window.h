#pragma once
// The window tests of the opening balances and the label definitions: an open
// list window (MasterListForm) with keys into its grid, the current row's cells,
// the register command ("tourokug"), F3's input dialog answered, and the leave
// question after a change.

#include <QAction>
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "entry/InputPF.h"
#include "testsupport/window_harness.h"
#include "ui/dialog_records.h"
#include "ui/message_box.h"
#include "ui/sf_grid.h"

namespace sf::test {

// How an answer reaches the input dialog's field.
enum class Answered {
  Typed,      // key by key (ASCII only)
  Committed,  // whole, as an input method commits it
};

template <class Window>
struct OpenedList {
  template <class... Args>
  explicit OpenedList(Answered answered, Args&&... args)
      : window(std::make_unique<Window>(std::forward<Args>(args)...)), answered_(answered) {
    ShowAndFocus(window.get());
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(window->Grid1(), key, mods);
  }
  void Down(int times) {
    for (int k = 0; k < times; ++k) Key(Qt::Key_Down);
  }
  std::string Cell(int col) const { return window->Grid1()->CellText(col, window->Grid1()->Row()); }
  bool RegisterAvailable() const { return window->Command(QStringLiteral("tourokug"))->isEnabled(); }
  // F3 with the input dialog answering text (nullopt: Esc); what the dialog was
  // offered comes back.
  std::string Edit(const std::optional<QString>& text) {
    std::string offered;
    WhenModalOpens([&](QWidget* modal) {
      auto* input = qobject_cast<sf::TInputF*>(modal);
      QVERIFY(input);
      offered = input->Edit1()->text().toStdString();
      if (!text) {
        QTest::keyClick(input->Edit1(), Qt::Key_Escape);
        return;
      }
      if (answered_ == Answered::Typed) {
        input->Edit1()->clear();
        TypeKeys(input->Edit1(), *text);
      } else {
        input->Edit1()->setText(*text);
      }
      QTest::keyClick(input->Edit1(), Qt::Key_Return);
    });
    Key(Qt::Key_F3);
    return offered;
  }

  // A change through F3 (answered text), then the leave question: No to Esc
  // keeps the window open, Yes to the exit command closes it answering nothing.
  void LeaveAfterAChange(const QString& text) {
    Edit(text);
    sf::QueueMessageAnswer(sf::MsgAnswer::No);
    Key(Qt::Key_Escape);
    QVERIFY(window->isVisible());
    sf::QueueMessageAnswer(sf::MsgAnswer::Yes);
    window->Command(QStringLiteral("syuryog"))->trigger();
    QVERIFY(!window->isVisible());
    const std::vector<std::string> lines = TakeTranscript();
    QVERIFY2(Contains(lines, "msg\t破棄確認\t編集中のデータを登録せずに終了しますか\tno"), Joined(lines).c_str());
    QVERIFY2(Contains(lines, "msg\t破棄確認\t編集中のデータを登録せずに終了しますか\tyes"), Joined(lines).c_str());
    QCOMPARE(sf::Dialog().result, std::string());
  }

  std::unique_ptr<Window> window;

 private:
  Answered answered_;
};

}  // namespace sf::test
