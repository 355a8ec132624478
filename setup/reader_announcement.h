#pragma once
// The setup program's pending announcement: the newest text waits 50 ms, then
// the second reader is stopped and says it. Only the second reader is used.

#include <string>

#include <QObject>
#include <QTimer>

namespace sf::setup {

class ReaderAnnouncement : public QObject {
 public:
  explicit ReaderAnnouncement(QObject* parent);
  void Announce(std::string text);
  void Flush();  // says a pending text now
  bool IsPending() const { return timer_.isActive(); }

 private:
  QTimer timer_;
  std::string text_;
};

}  // namespace sf::setup
