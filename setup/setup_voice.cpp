/*
 * Joins captions with fixed words into the strings to be spoken; CheckEntryText takes its state
 * word from CheckWord, so both always name the same state by the same word.
 */
#include "setup/setup_voice.h"

namespace sf::setup {

std::string CheckWord(bool checked) { return std::string(checked ? kCheckOn : kCheckOff); }

std::string ButtonEntryText(std::string_view caption) { return std::string(caption) + "の 確認"; }

std::string CheckEntryText(std::string_view caption, bool checked) {
  return std::string(caption) + "の　切り替え " + CheckWord(checked);
}

std::string LicenceText(std::string_view caption, std::string_view licence) {
  return std::string(caption) + " " + std::string(licence);
}

std::string InstallerCaption(std::string_view product) { return std::string(product) + "のインストール "; }

}  // namespace sf::setup
