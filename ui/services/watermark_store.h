// The watermark store: named watermarks in the user's file and the shared
// file, the current choice and the custom pages of each printer, and the
// private copies of watermark pictures.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pxwin/types.h"

// One range per number, for reading the files and for the editor's spins
// alike. A stored size outside its range is clamped to it; other stored
// values outside theirs read as their defaults.
constexpr LONG WATERMARK_SIZE_MIN = 1;
constexpr LONG WATERMARK_SIZE_MAX = 400;
constexpr LONG WATERMARK_SIZE_DEFAULT = 24;
constexpr LONG WATERMARK_SCALE_MIN = 25;
constexpr LONG WATERMARK_SCALE_MAX = 999;
constexpr LONG WATERMARK_SCALE_DEFAULT = 100;
constexpr LONG WATERMARK_OFFSET_MAX = 100;  // x and y: -100 to 100
constexpr LONG WATERMARK_DARKNESS_MAX = 100;
constexpr DWORD WATERMARK_STYLE_ITALIC = 0x1;
constexpr DWORD WATERMARK_STYLE_BOLD = 0x2;
// The text's room in the settings, in bytes of the ANSI code page.
constexpr std::size_t WATERMARK_TEXT_BYTES = 31;
// Custom pages 1 to 99, and the key of all other pages.
constexpr LONG WATERMARK_PAGE_MAX = 99;
constexpr LONG WATERMARK_OTHER_PAGES = -1;
constexpr LONG WATERMARK_NONE = -1;

struct Watermark {
  std::u16string text;  // empty for a picture
  std::u16string face = u"Arial";
  LONG size = WATERMARK_SIZE_DEFAULT;  // points
  DWORD style = 0;                     // WATERMARK_STYLE_*
  LONG darkness = 0;                   // percent
  LONG angle = 0;                      // tenths of a degree, 0 to 3590
  bool autoCenter = false;
  LONG x = 0;
  LONG y = 0;
  LONG scale = WATERMARK_SCALE_DEFAULT;  // percent, for a picture
  std::u16string file;                   // the picture's file; empty for text
  std::u16string privateCopy;            // the store's copy of the picture, when it made one
  bool IsPicture() const { return !file.empty(); }
};

// Why a watermark could not be stored.
enum class WatermarkWriteFailure {
  TITLE,       // not a title the files can hold
  PICTURE,     // its picture could not be copied into the store
  USER_FILE,   // the user's file could not be written
  TOO_LONG,    // kept for the user, but too long for the shared file
};

struct CustomPage {
  LONG page;   // 1 to 99, or WATERMARK_OTHER_PAGES
  LONG index;  // in the list, or WATERMARK_NONE
};

// `text` in the ANSI code page, cut at a character boundary to at most
// `bytes` bytes; `cut` tells whether characters were left out.
std::string AnsiWatermarkText(std::u16string_view text, std::size_t bytes, bool* cut);
// Whether `name` can be a watermark's title: not empty, no line breaks or
// brackets, and none of the store's own section names.
bool IsWatermarkTitle(std::u16string_view name);

class WatermarkStore {
 public:
  // `folder` holds the private picture copies; empty: none are made.
  WatermarkStore(std::u16string userFile, std::u16string sharedFile, std::u16string folder);
  // The current user's store.
  static WatermarkStore ForThisUser();

  const std::u16string& UserFile() const { return user_; }
  const std::u16string& SharedFile() const { return shared_; }

  std::vector<std::u16string> Names() const;
  // Brings the shared watermarks into the user's file; false when one was
  // too long to copy.
  bool MergeShared() const;
  // The watermark `name` with every value checked; none when the user's
  // file has no such section.
  std::optional<Watermark> Read(const std::u16string& name) const;
  // Stores `watermark` as `name` in the user's file (and, with `shared`, in
  // the shared file), adding the name to the lists that lack it; a picture
  // gets a private copy in the store's folder, named in
  // `watermark.privateCopy`. Its index in the user's list, or
  // WATERMARK_NONE when it could not be stored (bad title, the picture
  // could not be copied, the user's file not written); `*failure` (when
  // given) says why. A section too long to share is kept for the user alone:
  // its index, with `*failure` TOO_LONG.
  LONG Write(const std::u16string& name, Watermark& watermark, bool shared,
             WatermarkWriteFailure* failure = nullptr) const;
  // Removes `name`, its private copy and (with `shared`) its shared entry;
  // the lists are renumbered without gaps. False when it is not listed.
  bool Remove(const std::u16string& name, bool shared) const;
  // Removes the user's file and the private copies it names.
  void RemoveAll() const;

  // The printer's current watermark: "Current" of its section, 0 when
  // missing or not a listed index.
  LONG Current(const std::u16string& printer) const;
  void SetCurrent(const std::u16string& printer, LONG index) const;
  // The printer's custom pages, ascending, other pages last.
  std::vector<CustomPage> CustomPages(const std::u16string& printer) const;
  bool SetCustomPage(const std::u16string& printer, LONG page, LONG index) const;
  void RemoveCustomPage(const std::u16string& printer, LONG page) const;

  // Whether `path` is a private copy this store made: a "cv*.tmp" file
  // directly inside its folder. Nothing else is ever deleted or read as a
  // copy, whatever the files say.
  bool OwnsCopy(std::u16string_view path) const;

 private:
  std::u16string MakeCopy(const std::u16string& source, const std::u16string& previous) const;
  std::u16string user_;
  std::u16string shared_;
  std::u16string folder_;
};
