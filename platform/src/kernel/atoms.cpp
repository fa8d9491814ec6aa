// Global atoms: a counted table of names.
#include "pxwin/atom.h"

#include <map>
#include <mutex>
#include <string>

#include "kernel/ascii_case.h"
#include "kernel/utf.h"

namespace {

constexpr ATOM FIRST_ATOM = 0xC000;
constexpr std::size_t MAX_ATOM_NAME = 255;

struct AtomEntry {
  std::u16string name;
  unsigned references;
};

std::mutex g_mutex;
std::map<ATOM, AtomEntry> g_atoms;

std::u16string Folded(std::u16string text) {
  for (char16_t& c : text) c = AsciiUpper(c);
  return text;
}

// The atom of a name; 0 when the table lacks it. The caller holds g_mutex.
ATOM Find(const std::u16string& folded) {
  for (const auto& [atom, entry] : g_atoms) {
    if (Folded(entry.name) == folded) return atom;
  }
  return 0;
}

bool ValidName(LPCWSTR name) {
  const std::size_t length = name == nullptr ? 0 : WideLength(name);
  if (length == 0 || length > MAX_ATOM_NAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

}  // namespace

PXWINAPI ATOM GlobalAddAtomW(LPCWSTR name) {
  if (!ValidName(name)) return 0;
  const std::u16string text(name);
  std::lock_guard lock(g_mutex);
  if (ATOM known = Find(Folded(text)); known != 0) {
    ++g_atoms[known].references;
    return known;
  }
  for (DWORD atom = FIRST_ATOM; atom <= 0xFFFF; ++atom) {
    if (g_atoms.count(static_cast<ATOM>(atom)) == 0) {
      g_atoms[static_cast<ATOM>(atom)] = {text, 1};
      return static_cast<ATOM>(atom);
    }
  }
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return 0;
}

PXWINAPI ATOM GlobalFindAtomW(LPCWSTR name) {
  if (!ValidName(name)) return 0;
  std::lock_guard lock(g_mutex);
  const ATOM atom = Find(Folded(name));
  if (atom == 0) SetLastError(ERROR_FILE_NOT_FOUND);
  return atom;
}

PXWINAPI ATOM GlobalDeleteAtom(ATOM atom) {
  std::lock_guard lock(g_mutex);
  auto found = g_atoms.find(atom);
  if (found == g_atoms.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return atom;
  }
  if (--found->second.references == 0) g_atoms.erase(found);
  return 0;
}
