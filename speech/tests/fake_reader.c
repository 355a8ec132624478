/* A stand-in for the two screen readers' libraries. Every call is appended to
 * the file named by $FAKE_READER_LOG as one line: NAME<TAB>ARGS<TAB>TEXT, TEXT
 * being the bytes received. $FAKE_READER_STATUS is what SoundStatus returns
 * (default 1), $FAKE_READER_PAUSE what SoundPause returns (default 0).
 * Built once whole and once without SoundMessage (FAKE_NO_SOUND_MESSAGE). */

#include <stdio.h>
#include <stdlib.h>

static void Record(const char* name, const char* args, const char* text) {
  const char* file = getenv("FAKE_READER_LOG");
  if (!file) return;
  FILE* f = fopen(file, "ab");
  if (!f) return;
  fprintf(f, "%s\t%s\t%s\n", name, args, text ? text : "");
  fclose(f);
}

static int EnvInt(const char* name, int def) {
  const char* v = getenv(name);
  return (v && *v) ? atoi(v) : def;
}

void PCTKPRead(const char* text, int a, int b) {
  char args[32];
  snprintf(args, sizeof args, "%d,%d", a, b);
  Record("PCTKPRead", args, text);
}

void PCTKVReset(void) { Record("PCTKVReset", "", ""); }

#ifndef FAKE_NO_SOUND_MESSAGE
int SoundMessage(const char* text, int mode) {
  char args[16];
  snprintf(args, sizeof args, "%d", mode);
  Record("SoundMessage", args, text);
  return 0;
}
#endif

int SoundPause(int a) {
  char args[16];
  snprintf(args, sizeof args, "%d", a);
  Record("SoundPause", args, "");
  return EnvInt("FAKE_READER_PAUSE", 0);
}

int SoundStatus(void) {
  Record("SoundStatus", "", "");
  return EnvInt("FAKE_READER_STATUS", 1);
}
