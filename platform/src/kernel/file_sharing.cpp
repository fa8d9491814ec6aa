/*
 * Keeps a process-wide list of admitted opens and checks each new one against those of the same
 * file. An open that is admitted must later be removed with the same identity and mode, or its
 * record goes on refusing others. One mutex guards the list, so check and insertion are a single
 * step.
 */
#include "kernel/file_sharing.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "pxwin/kernel.h"

namespace {

struct OpenRecord {
  FileIdentity file;
  FileOpenMode mode;
};

std::mutex g_mutex;
std::vector<OpenRecord> g_opens;

// Whether `wanted` may join an open that has `held`.
bool Compatible(const FileOpenMode& held, const FileOpenMode& wanted) {
  auto admits = [](const FileOpenMode& sharer, const FileOpenMode& user) {
    return (!user.read || (sharer.share & FILE_SHARE_READ) != 0) &&
           (!user.write || (sharer.share & FILE_SHARE_WRITE) != 0) &&
           (!user.remove || (sharer.share & FILE_SHARE_DELETE) != 0);
  };
  // Checked both ways: a reader sharing only reads refuses a later writer, and a later open
  // sharing only reads is refused while a writer is held.
  return admits(held, wanted) && admits(wanted, held);
}

// Whether two opens asked for the same access and sharing.
bool SameMode(const FileOpenMode& a, const FileOpenMode& b) {
  return a.read == b.read && a.write == b.write && a.remove == b.remove && a.share == b.share;
}

}  // namespace

bool AddFileOpen(const FileIdentity& file, const FileOpenMode& mode) {
  std::lock_guard lock(g_mutex);
  for (const OpenRecord& open : g_opens) {
    if (open.file == file && !Compatible(open.mode, mode)) return false;
  }
  g_opens.push_back({file, mode});
  return true;
}

void RemoveFileOpen(const FileIdentity& file, const FileOpenMode& mode) {
  std::lock_guard lock(g_mutex);
  auto found = std::find_if(g_opens.begin(), g_opens.end(), [&](const OpenRecord& open) {
    return open.file == file && SameMode(open.mode, mode);
  });
  // Erases one record only, as identical opens each have their own.
  if (found != g_opens.end()) g_opens.erase(found);
}

bool FileOpensShareDelete(const FileIdentity& file) {
  std::lock_guard lock(g_mutex);
  // A file with no recorded opens passes.
  return std::none_of(g_opens.begin(), g_opens.end(), [&](const OpenRecord& open) {
    return open.file == file && (open.mode.share & FILE_SHARE_DELETE) == 0;
  });
}
