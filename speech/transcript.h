#pragma once
// The transcript of a scripted run: UTF-8, one event a line, KIND<TAB>PAYLOAD.
// The payload is written exactly as handed over (trailing blanks kept); a line
// break inside it (CR LF or LF) is written as the two characters \n, so that one
// event always stays one line. Each line is flushed at once, so a run that dies
// still leaves everything said up to that moment.

#include <filesystem>
#include <string_view>

namespace sf::transcript {

// Starts a new transcript (an existing file is truncated). Raises sf::FileError
// when the file cannot be created. Open while open closes the first file.
void Open(const std::filesystem::path& file);
void Close();
bool IsOpen();
// One line KIND<TAB>PAYLOAD; nothing happens while no transcript is open.
void Write(std::string_view kind, std::string_view payload);

}  // namespace sf::transcript
