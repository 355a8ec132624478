/*
 * Writes the transcript through one file handle shared by the functions, where null means that
 * none is open. Open replaces the handle, and Write formats a line with TranscriptLine, then
 * writes and flushes it. Close resets the handle, so later writes do nothing.
 */
#include "speech/transcript.h"

#include <cstdio>
#include <string>

#include "foundation/errors.h"
#include "speech/speech_backends.h"

namespace sf {

// A payload's line breaks become the two characters \n so one event stays one line.
std::string TranscriptLine(std::string_view kind, std::string_view payload) {
  std::string line(kind);
  line += '\t';
  for (std::size_t i = 0; i < payload.size(); ++i) {
    char c = payload[i];
    // Only a CR directly before an LF is folded into the break; a lone CR is copied unchanged.
    if (c == '\r' && i + 1 < payload.size() && payload[i + 1] == '\n') {
      line += "\\n";
      ++i;
    } else if (c == '\n') {
      line += "\\n";
    } else {
      line += c;
    }
  }
  line += '\n';
  return line;
}

namespace transcript {
namespace {
std::FILE* g_file = nullptr;
}  // namespace

void Open(const std::filesystem::path& file) {
  Close();
#ifdef _WIN32
  // Binary mode keeps the line end a single LF; text mode on Windows would write CR LF.
  g_file = _wfopen(file.c_str(), L"wb");
#else
  g_file = std::fopen(file.c_str(), "wb");
#endif
  if (!g_file) throw FileError("記録ファイルを作れません: " + file.string());
}

void Close() {
  if (g_file) {
    std::fclose(g_file);
    g_file = nullptr;
  }
}

bool IsOpen() { return g_file != nullptr; }

void Write(std::string_view kind, std::string_view payload) {
  if (!g_file) return;
  std::string line = TranscriptLine(kind, payload);
  std::fwrite(line.data(), 1, line.size(), g_file);
  std::fflush(g_file);
}

}  // namespace transcript
}  // namespace sf
