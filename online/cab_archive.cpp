/*
 * Packs the files of one folder into a cabinet, lists a cabinet's names and unpacks it, using
 * libgcab. GLib objects are held in GPtr, so they are released on every way out, and library
 * errors go through Fail, which turns them into a FileError. ExpandCab reads the names through
 * CabFileNames first and extracts only if PlainName accepts them all.
 */
#include "online/cab_archive.h"

#include <libgcab.h>

#include <algorithm>
#include <memory>

#include "foundation/errors.h"

namespace sf {

namespace fs = std::filesystem;

namespace {

// Drops one reference, so a GPtr must be given a reference of its own, as the g_..._new calls
// return, and not a borrowed pointer.
template <class T>
struct GUnref {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using GPtr = std::unique_ptr<T, GUnref<T>>;

// Takes over the error: its message is copied into the text in full-width brackets before it is
// freed. With a null error the text stands alone.
[[noreturn]] void Fail(const std::string& what, GError* error) {
  std::string text = what;
  if (error) {
    text += "（" + std::string(error->message) + "）";
    g_error_free(error);
  }
  throw FileError(text);
}

// Accepts a bare file name only: "book.dat" passes, while "", "..", "a/b" and "a\b" do not.
bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

GPtr<GCabCabinet> Load(const fs::path& cab) {
  GPtr<GFile> file(g_file_new_for_path(cab.c_str()));
  GError* error = nullptr;
  GPtr<GFileInputStream> in(g_file_read(file.get(), nullptr, &error));
  if (!in) Fail("圧縮ファイル " + cab.string() + " を開けません", error);
  GPtr<GCabCabinet> cabinet(gcab_cabinet_new());
  if (!gcab_cabinet_load(cabinet.get(), G_INPUT_STREAM(in.get()), nullptr, &error))
    Fail("圧縮ファイル " + cab.string() + " が壊れています", error);
  return cabinet;
}

}  // namespace

// Takes only regular files directly in the folder; subfolders are left out. An existing file at
// the target path is replaced.
void CreateCab(const fs::path& folder, const fs::path& cab) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  // If the folder cannot be opened the iterator starts at its end, so the loop is skipped and the
  // failure shows here.
  if (ec) throw FileError("フォルダ " + folder.string() + " を読めません");
  // Directory order is unspecified; sorting gives the same files the same order in each cabinet.
  std::sort(files.begin(), files.end());

  GPtr<GCabFolder> cabFolder(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
  GError* error = nullptr;
  for (const fs::path& path : files) {
    GPtr<GFile> source(g_file_new_for_path(path.c_str()));
    // Stored under the file name alone, without the folder's path.
    GPtr<GCabFile> item(gcab_file_new_with_file(path.filename().c_str(), source.get()));
    if (!gcab_folder_add_file(cabFolder.get(), item.get(), FALSE, nullptr, &error))
      Fail("ファイル " + path.string() + " を圧縮できません", error);
  }
  GPtr<GCabCabinet> cabinet(gcab_cabinet_new());
  if (!gcab_cabinet_add_folder(cabinet.get(), cabFolder.get(), &error))
    Fail("圧縮ファイルを作れません", error);
  GPtr<GFile> target(g_file_new_for_path(cab.c_str()));
  GPtr<GFileOutputStream> out(
      g_file_replace(target.get(), nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, &error));
  if (!out) Fail("圧縮ファイル " + cab.string() + " を作れません", error);
  if (!gcab_cabinet_write_simple(cabinet.get(), G_OUTPUT_STREAM(out.get()), nullptr, nullptr, nullptr,
                                 &error))
    Fail("圧縮ファイル " + cab.string() + " を書けません", error);
  // Closed explicitly because a write error may appear only at this point, and releasing the
  // stream would lose it.
  if (!g_output_stream_close(G_OUTPUT_STREAM(out.get()), nullptr, &error))
    Fail("圧縮ファイル " + cab.string() + " を書けません", error);
}

std::vector<std::string> CabFileNames(const fs::path& cab) {
  GPtr<GCabCabinet> cabinet = Load(cab);
  std::vector<std::string> names;
  GPtrArray* folders = gcab_cabinet_get_folders(cabinet.get());
  for (guint i = 0; i < folders->len; ++i) {
    auto* folder = static_cast<GCabFolder*>(g_ptr_array_index(folders, i));
    GSList* files = gcab_folder_get_files(folder);
    for (GSList* f = files; f; f = f->next) names.emplace_back(gcab_file_get_name(static_cast<GCabFile*>(f->data)));
    // Frees the list cells only; the file objects still belong to the folder. The names were
    // already copied into strings.
    g_slist_free(files);
  }
  return names;
}

void ExpandCab(const fs::path& cab, const fs::path& folder) {
  // All names are checked before extraction starts, so one bad name rejects the cabinet with
  // nothing written.
  for (const std::string& name : CabFileNames(cab))
    if (!PlainName(name)) throw FileError("圧縮ファイル " + cab.string() + " に展開できない名前「" + name + "」があります");
  GPtr<GCabCabinet> cabinet = Load(cab);
  GPtr<GFile> target(g_file_new_for_path(folder.c_str()));
  GError* error = nullptr;
  if (!gcab_cabinet_extract_simple(cabinet.get(), target.get(), nullptr, nullptr, nullptr, &error))
    Fail("圧縮ファイル " + cab.string() + " を展開できません", error);
}

}  // namespace sf
