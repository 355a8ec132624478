#include "setup/reader_announcement.h"

#include "speech/speech_service.h"

namespace sf::setup {

ReaderAnnouncement::ReaderAnnouncement(QObject* parent) : QObject(parent) {
  timer_.setInterval(50);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { Flush(); });
}

void ReaderAnnouncement::Announce(std::string text) {
  text_ = std::move(text);
  if (!timer_.isActive()) timer_.start();  // a running timer keeps its tick: only the last text is heard
}

void ReaderAnnouncement::Flush() {
  timer_.stop();
  if (text_.empty()) return;
  std::string text = std::move(text_);
  text_.clear();
  SpeakReaderAfterStop(text);
}

}  // namespace sf::setup
