/*
 * Reads a print job's bytes into pages, a listing and diagnostics, and draws each page on a sheet
 * when the caller gives a callback for it. DecodeStream starts a JobReader, whose Read takes one
 * token at a time and passes it to the handler for its language: PJL, PCL, text, HP-GL/2 or
 * host-based data. The handlers share one printer state (cursor, units, seed row, fonts, macros),
 * so tokens have to be handled in stream order. Page() opens a page when something first needs it,
 * and EndPage reports it, hands it over and clears the per-page state. The functions after the
 * reader search a finished job or turn its rows back into images and lines.
 */
#include "stream/decoder.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>

#include "stream/hpgl.h"
#include "stream/placement.h"
#include "stream/print_model.h"
#include "stream/resident_text.h"
#include "stream/row_codes.h"

namespace {

// In text this byte ends the page, even an empty one.
constexpr std::uint8_t FORM_FEED = 0x0C;
// Height of a strip in printer lines: the limit for one 1030 block, and the interval at which the
// seed row counts as cleared.
constexpr std::size_t STRIP_ROWS = 128;
constexpr std::size_t TEXT_PREVIEW = 60;
// A family page never holds more rows than this (20000 dots at 1200 dpi is 16 inches).
constexpr std::size_t MAX_LINE_ROWS = 1 << 16;
// Fonts the listing names; the store itself caps what it holds.
constexpr std::size_t MAX_LISTED_FONTS = 4096;
// Diagnostics of one kind listed per page before the rest are counted.
constexpr std::size_t KEPT_OF_A_KIND = 3;

// Division that rounds down instead of toward zero, so dots left of or above the origin are as
// wide as the others: -1 over 2 gives -1, where plain division gives 0. Relative moves can make
// the cursor negative.
std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// The value of a command as written: sign, digits and fraction.
std::string ValueText(const PclCommand& command) {
  // A command written without a value shows nothing, which tells it apart from one written with 0.
  // The plus sign marks a relative value; a negative one brings its own sign.
  if (!command.hasValue) return "";
  std::string text = command.signedValue && command.value >= 0 ? "+" : "";
  const double whole = std::trunc(command.number);
  // Whole values print as integers; others keep four significant digits, so 12.3456 shows as
  // 12.35.
  if (command.number == whole) return text + std::to_string(command.value);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.4g", command.number);
  return text + buffer;
}

// Printable text as the listing shows it, control bytes escaped.
std::string Preview(std::span<const std::uint8_t> bytes) {
  // The limit counts bytes read, not characters written, so 60 control bytes give 240 characters.
  // The backslash is escaped too, which keeps a literal \x in the data apart from an escape made
  // here.
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && i < TEXT_PREVIEW; ++i) {
    const std::uint8_t byte = bytes[i];
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      text += static_cast<char>(byte);
    } else {
      static const char* digits = "0123456789ABCDEF";
      text += "\\x";
      text += digits[byte >> 4];
      text += digits[byte & 15];
    }
  }
  if (bytes.size() > TEXT_PREVIEW) text += "...";
  return text;
}

// A diagnostic's kind: its message with every number written as '#'.
std::string DiagnosticKind(const std::string& message) {
  // A run of digits becomes one mark whatever its length: "row 12 of 345" and "row 7 of 9" both
  // give "row # of #" and count as the same kind.
  std::string kind;
  for (char c : message) {
    if (!std::isdigit(static_cast<unsigned char>(c))) {
      kind += c;
    } else if (kind.empty() || kind.back() != '#') {
      kind += '#';
    }
  }
  return kind;
}

std::string Upper(std::string text) {
  // The cast matters: toupper is undefined for the negative values a plain char can have.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Reads one job stream into `out`, token by token.
class JobReader {
 public:
  // Starts with the macros handed over in the options, and counts their bytes so that the storage
  // limit covers them as well. The options, the output and the stream are held by reference or as
  // a view, so they have to outlive the reader.
  JobReader(std::span<const std::uint8_t> stream, const StreamOptions& options, StreamJob& out)
      : options_(options), out_(out), stream_(stream), tokenizer_(stream, options.start), macros_(options.macros),
        hostBased_(options.start == StreamMode::HOST_BASED) {
    for (const auto& [id, macro] : macros_) storedMacroBytes_ += macro.bytes.size();
    ToFirstLine();
  }

  // Reads everything, then settles what the stream left open. The order counts: the unfinished
  // definition is reported while its page is still open, and the page is closed before the results
  // are handed over.
  void Run() {
    Read(tokenizer_, std::nullopt);
    if (definition_) {
      Diagnose(definition_->offset, "macro " + std::to_string(definition_->id) +
                                        " is still being defined at the end of the stream; expected Esc&f1X");
    }
    // A page still open here is kept but marked as not ended.
    if (page_) EndPage(false, "end of stream");
    // EndPage has already done this for its own page; the call here settles diagnostics raised
    // with no page open.
    CloseDiagnostics();
    out_.cursorX = cursorX_;
    out_.cursorY = cursorY_;
    out_.fonts = std::move(fonts_);
    // A job's end is a reset: only permanent macros stay in the printer.
    DeleteTemporaryMacros();
    out_.macros = std::move(macros_);
    out_.pagesRead = pagesDone_;
  }

 private:
  // --- reading -------------------------------------------------------------

  // Reads the tokens of the stream, or of a macro called at `callOffset`
  // (every offset of what the macro does is then the call's).
  void Read(StreamTokenizer& tokenizer, std::optional<std::size_t> callOffset) {
    // Serves both the stream and macros, which reach it again through RunMacro. Offsets inside a
    // macro's bytes mean nothing in the stream, so the tokenizer's diagnostics for a macro are
    // collected apart and passed on with the offset of the call.
    StreamToken token;
    StreamDiagnostics inMacro;
    StreamDiagnostics& skipped = callOffset ? inMacro : out_.diagnostics;
    while (tokenizer.Next(token, skipped)) {
      if (callOffset) {
        token.offset = token.command.offset = *callOffset;
        for (StreamDiagnostic& diagnostic : inMacro) Diagnose(*callOffset, "in macro: " + diagnostic.message);
        inMacro.clear();
      }
      // Handlers and Diagnose calls without a token at hand rely on this position, so it is set
      // before any of them runs.
      at_ = token.offset;
      tokenEnd_ = token.offset + token.size;
      // Done for each token, so that a long run of one fault does not pile up in memory before the
      // page ends.
      SummariseDiagnostics();
      if (definition_ && !callOffset) {
        Define(token);
        continue;
      }
      switch (token.kind) {
        case TokenKind::UEL:
          OnUel(token);
          break;
        case TokenKind::PJL_LINE:
          OnPjl(token);
          break;
        case TokenKind::PCL:
          OnPcl(token.command, token.data);
          break;
        case TokenKind::TEXT:
          OnText(token);
          break;
        case TokenKind::HPGL:
          OnHpgl(token);
          break;
        case TokenKind::HOST_BASED:
          OnHost(token);
          break;
        case TokenKind::PCL_XL:
          rasterRunOpen_ = false;
          List("PCLXL", token.offset, "PCL XL", "not read", token.data.size());
          break;
      }
      // The rest of a combined escape sequence still takes effect, and the definition begins after
      // its last command.
      if (definitionPending_ && token.kind == TokenKind::PCL && token.command.last) StartDefinition();
    }
    // The last call of Next can report something and still return no token. `inMacro` is filled
    // only when there is a call offset, so reading that offset here is valid.
    for (StreamDiagnostic& diagnostic : inMacro) Diagnose(*callOffset, "in macro: " + diagnostic.message);
  }

  // --- macros --------------------------------------------------------------

  // Inside a definition the bytes are kept, not read, up to Esc&f1X; the
  // universal exit ends the job and the definition with it.
  void Define(const StreamToken& token) {
    // Tested first, as the universal exit has to act even in the middle of a definition.
    if (token.kind == TokenKind::UEL) {
      Diagnose(token.offset, "macro " + std::to_string(definition_->id) +
                                 " is cut by the universal exit; expected Esc&f1X first, the macro is not kept");
      definition_.reset();
      OnUel(token);
      return;
    }
    // Anything but Esc&f1X is passed over without being listed or acted on, form feeds and other
    // macro commands included; the bytes are copied in one piece at the end.
    if (token.kind != TokenKind::PCL || token.command.Key() != "&fX" || token.command.value != 1) return;
    const std::size_t start = definition_->start;
    // The max keeps the unsigned difference below from wrapping round if the closing command
    // should begin before `start`.
    const std::size_t end = std::max(start, token.command.offset);
    const std::uint32_t id = definition_->id;
    definition_.reset();
    rasterRunOpen_ = false;
    List("MACRO", start, "macro " + std::to_string(id), "defined, " + std::to_string(end - start) + " bytes");
    // The old macro of this number goes first, which frees its bytes before the limit is tested.
    // If the new one does not fit, the printer is left with neither.
    DeleteMacro(id);
    if (storedMacroBytes_ + (end - start) > options_.maxStoredMacroBytes) {
      Diagnose(token.offset, "macro " + std::to_string(id) + " of " + std::to_string(end - start) +
                                 " bytes would hold more than " + std::to_string(options_.maxStoredMacroBytes) +
                                 " bytes of macros; it is not kept");
      return;
    }
    storedMacroBytes_ += end - start;
    // The entry is a fresh one, since the old was erased, so a permanent mark does not carry over
    // to the new definition.
    macros_[id].bytes.assign(stream_.begin() + static_cast<std::ptrdiff_t>(start),
                             stream_.begin() + static_cast<std::ptrdiff_t>(end));
  }

  // Contents begin at the byte after the escape sequence just read; the position of its last
  // command is kept for messages.
  void StartDefinition() {
    definitionPending_ = false;
    definition_ = Definition{macroId_, tokenEnd_, at_};
  }

  void MacroControl(const PclCommand& command) {
    switch (command.value) {
      case 0:
        if (macroDepth_ > 0) {
          // A definition is cut out of the stream by offset, and the tokens of a running macro
          // carry the offset of the call, so there would be nothing right to cut.
          Diagnose(command.offset, "a macro defined inside a macro is not kept");
        } else {
          definitionPending_ = true;
        }
        break;
      case 2:
      case 3:
        RunMacro(command.offset);
        break;
      // Empties the store, permanent macros included, while 7 spares those.
      case 6:
        macros_.clear();
        storedMacroBytes_ = 0;
        break;
      case 7:
        DeleteTemporaryMacros();
        break;
      case 8:
        DeleteMacro(macroId_);
        break;
      case 9:
      case 10: {
        // 9 makes the current macro temporary and 10 permanent; a number that is not held is
        // ignored.
        auto found = macros_.find(macroId_);
        if (found != macros_.end()) found->second.permanent = command.value == 10;
        break;
      }
      default:
        break;  // 1 outside a definition, the overlay controls and the family's own values
    }
  }

  // Reads the macro's bytes where the stream calls it, as if they stood there.
  void RunMacro(std::size_t offset) {
    // Three tests come before the run: the macro exists, the nesting is within its depth, and the
    // stream's total stays within its limit. A macro that fails one of them is reported and
    // skipped, and reading goes on after the call.
    const std::string name = "macro " + std::to_string(macroId_);
    auto found = macros_.find(macroId_);
    if (found == macros_.end()) {
      Diagnose(offset, name + " is called but the printer holds no such macro");
      return;
    }
    // With a depth of 2, a call from the stream and one from inside that macro run, and a third
    // level is refused. This is also what stops a macro that calls itself.
    if (macroDepth_ >= MACRO_NESTING) {
      Diagnose(offset, name + " is called " + std::to_string(MACRO_NESTING + 1) +
                           " macros deep; the printer runs macros at most " + std::to_string(MACRO_NESTING) + " deep");
      return;
    }
    const std::size_t size = found->second.bytes.size();
    // The total covers the whole stream and is not lowered when a macro ends, which bounds the
    // work a short stream can ask for by calling macros over and over.
    if (macroBytesRun_ + size > options_.maxMacroBytes) {
      Diagnose(offset, name + " is not run: the stream has run " + std::to_string(options_.maxMacroBytes) +
                           " bytes of macros, the reader's limit");
      return;
    }
    macroBytesRun_ += size;
    // A copy: the macro may delete or redefine itself while it runs.
    const std::vector<std::uint8_t> bytes = found->second.bytes;
    StreamTokenizer tokenizer(bytes, StreamMode::PCL);
    // Closed before and after the run, so rows from the macro do not join a listing line begun
    // outside it, nor the other way round.
    rasterRunOpen_ = false;
    ++macroDepth_;
    Read(tokenizer, offset);
    --macroDepth_;
    rasterRunOpen_ = false;
  }

  // Keeps the byte count in step with the store, so the size is taken off before the entry is
  // gone. An unknown number is ignored.
  void DeleteMacro(std::uint32_t id) {
    auto found = macros_.find(id);
    if (found == macros_.end()) return;
    storedMacroBytes_ -= found->second.bytes.size();
    macros_.erase(found);
  }

  void DeleteTemporaryMacros() {
    // erase returns the next entry, so the iterator is advanced by hand only for those that stay.
    for (auto it = macros_.begin(); it != macros_.end();) {
      if (it->second.permanent) {
        ++it;
      } else {
        storedMacroBytes_ -= it->second.bytes.size();
        it = macros_.erase(it);
      }
    }
  }

 private:
  // --- the listing ---------------------------------------------------------

  ListingEntry* List(const std::string& kind, std::size_t offset, const std::string& name, const std::string& value,
                     std::size_t dataSize = 0) {
    // Returns null when the listing is full, and then notes that it was cut. The pointer otherwise
    // returned is good only until the next entry, since the vector may move.
    if (out_.listing.size() >= options_.maxListing) {
      out_.listingCut = true;
      return nullptr;
    }
    out_.listing.push_back({kind, offset, PageNumber(), name, value, dataSize, 0, {}});
    return &out_.listing.back();
  }

  // Rows of raster data join the run the previous entry holds, so that a
  // page of rows is one line of the listing.
  void ListRaster(std::size_t offset, const std::string& name, int method, std::size_t rows, std::size_t dataSize) {
    // The open run is the last entry, provided it is a raster one and belongs to the current page;
    // otherwise a new entry starts.
    ListingEntry* entry = nullptr;
    if (!out_.listing.empty() && rasterRunOpen_ && out_.listing.back().kind == "RASTER" &&
        out_.listing.back().page == PageNumber()) {
      entry = &out_.listing.back();
    } else {
      entry = List("RASTER", offset, name, "");
    }
    // Set even when the listing is full, because OnPcl also uses it to see that a method change
    // stands between rows.
    rasterRunOpen_ = true;
    if (entry == nullptr) return;
    entry->rows += rows;
    entry->dataSize += dataSize;
    // Each method is noted once, in order of first use.
    if (std::find(entry->methods.begin(), entry->methods.end(), method) == entry->methods.end()) {
      entry->methods.push_back(method);
    }
  }

  void Diagnose(std::size_t offset, const std::string& message) { out_.diagnostics.push_back({offset, message}); }

  // The diagnostics added since the last call (by this reader, the tokenizer,
  // the font store or the plotter) past the first few of their kind on the
  // page are counted, not kept: one bad row repeated must not bury the rest.
  void SummariseDiagnostics() {
    // Compacts the new entries in place: `i` reads, `kept` writes, and the tail is cut off. Of
    // five new messages of one kind, the first three stay, `more` becomes 2 and `firstMore` is the
    // offset of the fourth.
    auto& all = out_.diagnostics;
    std::size_t kept = diagnosticsSeen_;
    for (std::size_t i = diagnosticsSeen_; i < all.size(); ++i) {
      // The map holds a position in `pageKinds_` and not a pointer, as that vector grows while the
      // loop runs.
      const auto [found, added] = kindIndex_.try_emplace(DiagnosticKind(all[i].message), pageKinds_.size());
      if (added) pageKinds_.push_back({all[i].offset, all[i].message});
      PageKind& kind = pageKinds_[found->second];
      if (kind.kept < KEPT_OF_A_KIND) {
        ++kind.kept;
        // Skipped while nothing has been dropped yet, which avoids moving an entry onto itself.
        if (kept != i) all[kept] = std::move(all[i]);
        ++kept;
      } else if (kind.more++ == 0) {
        kind.firstMore = all[i].offset;
      }
    }
    all.resize(kept);
    diagnosticsSeen_ = kept;
  }

  // One line for each kind the page had more of than it kept.
  void CloseDiagnostics() {
    // Has to run before `pagesDone_` is raised, since the lines it adds name the current page.
    SummariseDiagnostics();
    for (const PageKind& kind : pageKinds_) {
      if (kind.more == 0) continue;
      Diagnose(kind.firstMore, "... and " + std::to_string(kind.more) + " more of the same kind on page " +
                                   std::to_string(PageNumber()) + " (the first at offset " + std::to_string(kind.offset) +
                                   ": " + kind.message + ")");
    }
    // Moves the mark past the closing lines, so that they are not themselves counted as a kind on
    // the next page.
    diagnosticsSeen_ = out_.diagnostics.size();
    // Each page starts with a fresh allowance for every kind.
    pageKinds_.clear();
    kindIndex_.clear();
  }

  // --- pages ---------------------------------------------------------------

  std::size_t PageNumber() const { return options_.firstPage + pagesDone_; }

  // The first setting that applies wins: the host-based resolution, the 1200 mode, the raster
  // resolution of Esc*t#R, and last the unit of the cursor.
  int Dpi() const {
    if (hostBased_) return hostDpi_;
    if (ras1200_) return 1200;
    return static_cast<int>(rasterDpi_ > 0 ? rasterDpi_ : unitDpi_);
  }

  // How many cursor units make one dot: 600 units an inch with 300 dpi raster gives 2. The result
  // is kept at 1 or more because positions are divided by it.
  std::int64_t UnitsPerRow() const {
    if (options_.unitsPerRow) return std::max<std::int64_t>(1, *options_.unitsPerRow);
    return std::max<std::int64_t>(1, unitDpi_ / std::max(1, Dpi()));
  }

  // Landscape rows run along the physical sheet's width unless Esc*r0F turns them with the page.
  bool AdvancesLeft() const { return options_.rowsAdvanceLeft.value_or((orientation_ & 1) != 0 && presentation_ == 3); }

  // PCL's first line: 3/4 of the line spacing below the top margin (y = 0).
  std::int64_t FirstLineY() const {
    // At 6 lines an inch and 600 units this is 0.75 * 600 / 6 = 75.
    return static_cast<std::int64_t>(std::llround(0.75 * lineSpacing_ * static_cast<double>(unitDpi_)));
  }
  void ToFirstLine() { cursorY_ = FirstLineY(); }

  // The page being built, started on its first mark.
  StreamPage& Page() {
    // Merely counting something on a page opens it, so callers that should leave no trace have to
    // return before they get here. The summary takes the settings in force at that moment;
    // PlaceUnmarkedPage may still renew orientation and paper while the page is blank.
    if (!page_) {
      page_ = std::make_unique<StreamPage>();
      PageSummary& summary = page_->summary;
      summary.number = PageNumber();
      summary.offset = at_;
      summary.personality = hostBased_ ? "HBP" : "PCL";
      summary.resolution = Dpi();
      summary.orientation = orientation_;
      summary.paperCode = paperCode_;
      pageRasterBytes_ = 0;
      rasterCapReported_ = false;
      // Decided once per page. Pages past the sheet limit are still read and counted in full, only
      // not drawn.
      drawing_ = options_.onSheet && pagesDone_ < options_.maxSheets;
      if (drawing_) StartSheet();
    }
    return *page_;
  }

  // Where the logical page lies on the sheet for the page's settings so far.
  PagePlacement CurrentPlacement() const {
    // Registration is in decipoints, 720 to the inch, and the margin in inches; both become dots
    // here. At 600 dpi, 720 decipoints are 600 dots and the half-inch margin is 300.
    const int dpi = Dpi();
    return PlacementFor(dpi, paperCode_, hostBased_, orientation_, registrationX_ * dpi / 720.0,
                        registrationY_ * dpi / 720.0, topMargin_ * dpi);
  }

  // The registration moves the logical page, and the picture frame anchored
  // in it, on the sheet being drawn.
  void Register(double& registration, double decipoints) {
    // Without a sheet it is enough to store the value, as StartSheet works out the placement when
    // one begins.
    registration = decipoints;
    if (!drawing_) return;
    placement_ = CurrentPlacement();
    if (plotter_) plotter_->SetFrame(Frame());
  }

  void StartSheet() {
    // Placement comes first: it gives the sheet its size and the picture frame its anchor.
    placement_ = CurrentPlacement();
    auto sheet = MakeSheet(placement_.width, placement_.height);
    if (!sheet) {
      Diagnose(at_, "sheet of " + std::to_string(placement_.width) + " x " + std::to_string(placement_.height) +
                        " dots is above the drawing limit; the page is not drawn");
      // A sheet of one dot takes the place of one that is too large, so the drawing code needs no
      // case of its own and the page is still read to its end.
      sheet = MakeSheet(1, 1);
    }
    sheet_ = std::move(*sheet);
    // The plotter is made once and kept from page to page. The new sheet is moved into the same
    // member it was built on, so only its frame has to be set again.
    if (!plotter_) plotter_ = std::make_unique<HpglPlotter>(sheet_, Frame());
    plotter_->SetFrame(Frame());
  }

  void EndPage(bool ended, const std::string& how) {
    // Ending a page that was never opened opens it first, so a form feed on its own yields an
    // empty page. The listing and the diagnostics come before the page count goes up because both
    // use the page's number.
    StreamPage& page = Page();
    page.summary.ended = ended;
    List("PAGE", at_, "end", how);
    CloseDiagnostics();
    rasterRunOpen_ = false;
    // The callback sees the page before it is moved into the output.
    if (drawing_) options_.onSheet(page, sheet_);
    if (options_.keepPages) out_.pages.push_back(std::move(page));
    page_.reset();
    ++pagesDone_;
    seed_.clear();
    lineRow_ = 0;
    rasterOn_ = false;
  }

  void UsedMethod(int method) {
    auto& methods = Page().summary.methods;
    if (std::find(methods.begin(), methods.end(), method) == methods.end()) methods.push_back(method);
  }

  // Keeps a decoded row, within the page's cap.
  void KeepRow(RasterRow row) {
    // The row is counted even when it is dropped, so the summary tells how many the stream held.
    // Drawing comes before keeping because the row is moved away last.
    StreamPage& page = Page();
    ++page.summary.rows;
    if (pageRasterBytes_ + row.bytes.size() > options_.maxPageRasterBytes) {
      // Reported once a page. RepeatSeed also reads the flag, to stop producing rows that would be
      // dropped.
      if (!rasterCapReported_) {
        Diagnose(at_, "page raster above " + std::to_string(options_.maxPageRasterBytes) + " bytes; further rows are dropped");
        rasterCapReported_ = true;
      }
      return;
    }
    pageRasterBytes_ += row.bytes.size();
    if (drawing_) model_.DrawRaster(sheet_, placement_, row);
    if (options_.keepRows) page.rows.push_back(std::move(row));
  }

  // --- PJL and the universal exit -----------------------------------------

  void OnUel(const StreamToken& token) {
    // Listed before the page ends, so the entry carries the number of the page it closes.
    List("UEL", token.offset, "UEL", "");
    rasterRunOpen_ = false;
    if (page_) EndPage(true, "universal exit");
    hostBased_ = false;
    DeleteTemporaryMacros();
  }

  void OnPjl(const StreamToken& token) {
    rasterRunOpen_ = false;
    List("PJL", token.offset, token.text, "");
    if (out_.pjl.size() < options_.maxListing) out_.pjl.push_back(token.text);
    std::string language;
    // The flag changes only on a line that enters a language; other PJL lines leave it alone.
    if (PjlEnterLanguage(token.text, language)) hostBased_ = language == "HBP";
    const std::string line = Upper(token.text);
    // Spaces are taken out so that "@PJL SET RESOLUTION = 600" and the form without spaces around
    // the equals sign match the same prefix.
    std::string squeezed;
    for (char c : line) {
      if (c != ' ') squeezed += c;
    }
    if (squeezed.rfind("@PJLSETRESOLUTION=", 0) == 0) {
      int value = 0;
      // The prefix is 18 characters long. Reading stops at the first character that is not a
      // digit, and a value outside 1 to 2400 leaves the resolution as it was.
      const auto [end, error] = std::from_chars(squeezed.data() + 18, squeezed.data() + squeezed.size(), value);
      if (error == std::errc() && value > 0 && value <= 2400) hostDpi_ = value;
    }
    if (squeezed.rfind("@PJLSETRAS1200MODE=TRUE", 0) == 0) ras1200_ = true;
  }

  // --- PCL -----------------------------------------------------------------

  void OnPcl(const PclCommand& command, std::span<const std::uint8_t> data) {
    // Raster data is taken first and has no PCL line of its own, since its rows are gathered in
    // one RASTER entry. Most other commands are listed and then matched by key, and a value out of
    // range generally leaves the old setting.
    if (out_.commands.size() < options_.maxListing) out_.commands.push_back(command);
    const std::string key = command.Key();
    if (key == "*bW") {
      TransferRaster(command, data);
      return;
    }
    // A change of method between rows does not end the run; outside a run it is listed like any
    // other command.
    if (key == "*bM" && rasterRunOpen_) {
      SetMethod(command);
      return;
    }
    rasterRunOpen_ = false;
    List("PCL", command.offset, key, ValueText(command), command.dataSize);
    if (key == "E") {
      if (page_) EndPage(true, "reset");
      DeleteTemporaryMacros();
      orientation_ = 0;
      registrationX_ = registrationY_ = 0;
      topMargin_ = 0.5;
      lineSpacing_ = 1 / 6.0;
      cursorX_ = 0;
      method_ = 0;
      rasterOn_ = false;
      seed_.clear();
      model_.Reset();
      resident_ = {};
      hpglSyntax_ = {};
      presentation_ = 3;
      rasterWidth_ = rasterHeight_ = 0;
      // Comes after the line spacing is restored, as the first line's place is computed from it.
      ToFirstLine();
    } else if (key == "&uD") {
      if (command.value > 0 && command.value <= 7200) {
        // A cursor still on the first line is placed there again in the new unit, not rounded twice.
        const bool onFirstLine = cursorY_ == FirstLineY();
        // Going from 300 to 600 units moves the first line from 38 to 75, where doubling the
        // rounded 38 would give 76. Anywhere else the cursor keeps its number, now counted in the
        // new unit.
        unitDpi_ = command.value;
        if (onFirstLine) ToFirstLine();
      }
    } else if (key == "*tR") {
      if (command.value > 0 && command.value <= 2400) rasterDpi_ = command.value;
    } else if (key == "&lO") {
      if (command.value >= 0 && command.value <= 3) orientation_ = static_cast<int>(command.value);
      PlaceUnmarkedPage();
    } else if (key == "&lA") {
      // Clamped while still 64 bits wide, so that a huge value does not wrap when narrowed to int.
      paperCode_ = static_cast<int>(std::clamp<std::int64_t>(command.value, -1, 1 << 16));
      PlaceUnmarkedPage();
    } else if (key == "&lU") {
      Register(registrationX_, command.number);
    } else if (key == "&lZ") {
      Register(registrationY_, command.number);
    } else if (key == "*pX") {
      Move(cursorX_, command, 1);
    } else if (key == "*pY") {
      Move(cursorY_, command, 1);
    } else if (key == "&aH") {
      // Decipoints become cursor units: 720 of them at 300 units an inch make 300.
      Move(cursorX_, command, unitDpi_ / 720.0);
    } else if (key == "&aV") {
      Move(cursorY_, command, unitDpi_ / 720.0);
    } else if (key == "&lD") {
      if (command.value > 0 && command.value <= 48) lineSpacing_ = 1.0 / static_cast<double>(command.value);
    } else if (key == "&lC") {
      // The value is in 48ths of an inch, so 8 gives the usual 6 lines an inch.
      if (command.number > 0 && command.number <= 336) lineSpacing_ = command.number / 48.0;
    } else if (key == "&lE") {
      // The top margin, in lines; the logical page's y = 0 is there.
      if (command.value >= 0 && command.value * lineSpacing_ <= 24) topMargin_ = static_cast<double>(command.value) * lineSpacing_;
    } else if (key == "*rA") {
      // Ignored while a graphic is open, so its margin and row count stay as they were set at its
      // start.
      if (!rasterOn_) StartRaster(command.value == 1);
    } else if (key == "*rF") {
      // Like the raster width and height, fixed while a raster graphic is open.
      if (!rasterOn_ && (command.value == 0 || command.value == 3)) presentation_ = static_cast<int>(command.value);
    } else if (key == "*rS") {
      if (!rasterOn_) rasterWidth_ = static_cast<std::size_t>(std::clamp<std::int64_t>(command.value, 0, 1 << 24));
    } else if (key == "*rT") {
      if (!rasterOn_) rasterHeight_ = static_cast<std::size_t>(std::clamp<std::int64_t>(command.value, 0, 1 << 24));
    } else if (key == "*rB" || key == "*rC") {
      rasterOn_ = false;
      seed_.clear();
      // Both commands close the graphic and whiten the seed; only Esc*rC also returns to method 0.
      if (key == "*rC") method_ = 0;
    } else if (key == "*bM") {
      SetMethod(command);
    } else if (key == "*bY") {
      // After a skip the row above is blank, so the seed has to be white for the next delta row.
      Advance(command.value);
      seed_.clear();
    } else if (key == "*cD") {
      fontId_ = static_cast<std::uint32_t>(std::clamp<std::int64_t>(command.value, 0, 0xFFFF));
    } else if (key == "*cE") {
      characterCode_ = static_cast<std::uint32_t>(std::clamp<std::int64_t>(command.value, 0, 0xFFFF));
    } else if (key == "*cF") {
      FontControl(command.value);
    } else if (key == "*cP") {
      FillRectangle(command);
    } else if (model_.Read(command, data, unitDpi_, out_.diagnostics)) {
      // rectangle size, patterns, transparency or the logical operation
    } else if (key == ")sW") {
      // The model's Read stands as a condition in this chain, so the keys from here on are reached
      // only when it has not taken the command.
      DefineFont(command, data);
    } else if (key == "(sW") {
      DefineCharacter(command, data);
    } else if (key == "(X") {
      selectedFont_ = static_cast<std::uint32_t>(std::clamp<std::int64_t>(command.value, 0, 0xFFFF));
    } else if (key == "(sV") {
      // The size serves both kinds of font: `pointSize_` for soft fonts and `resident_.points` for
      // the resident one. This key is tested ahead of the general "(" case, which would also drop
      // the selected soft font.
      pointSize_ = command.number;
      if (command.number > 0 && command.number <= 999.75) resident_.points = command.number;
    } else if (command.parameter == '(' && (command.group == 's' || command.group == 0) && key != "(X") {
      SelectResident(command);
    } else if (key == "*cX") {
      // Width and height are only stored here; the plotter sees them when its frame is next set.
      frameWidth_ = command.number;
    } else if (key == "*cY") {
      frameHeight_ = command.number;
    } else if (key == "*cT") {
      // The anchor is fixed at the cursor's place of this moment and does not follow later moves.
      frameAnchorX_ = static_cast<double>(cursorX_);
      frameAnchorY_ = static_cast<double>(cursorY_);
      if (plotter_) plotter_->SetFrame(Frame());
    } else if (key == "&fY") {
      macroId_ = static_cast<std::uint32_t>(std::clamp<std::int64_t>(command.value, 0, 0x7FFF));
    } else if (key == "&fX") {
      MacroControl(command);
    } else if (key == "%A") {
      if (command.value == 1 && plotter_ && drawing_) PenToCursor();
    }
  }

  // A page that an HP-GL/2 set-up or the like opened before any mark takes
  // the orientation and paper that come after, as the printer's does.
  void PlaceUnmarkedPage() {
    if (!page_) return;
    PageSummary& summary = page_->summary;
    // A page counts as marked once it has rows, text or rectangles, or once the sheet holds black
    // dots or something was clipped at its edge. StartSheet replaces the sheet, so running it on a
    // marked page would lose what was drawn.
    if (summary.rows > 0 || summary.textBytes > 0 || summary.rectangles > 0 ||
        (drawing_ && (sheet_.clipped > 0 || sheet_.CountBlack() > 0))) {
      return;
    }
    summary.orientation = orientation_;
    summary.paperCode = paperCode_;
    if (drawing_) StartSheet();
  }

  // Esc*c#P: the rectangle at the cursor, which stays where it is.
  void FillRectangle(const PclCommand& command) {
    const std::int64_t unit = UnitsPerRow();
    const LogicalRect rect = model_.Rectangle(FloorDivide(cursorX_, unit), FloorDivide(cursorY_, unit), Dpi());
    // An empty rectangle returns here, before Page() is called, and so does not open a page.
    if (rect.width <= 0 || rect.height <= 0) return;
    // Page() has to come before the fill, because opening the page is what sets `drawing_`, the
    // sheet and the placement.
    ++Page().summary.rectangles;
    // An empty sheet stands in when nothing is drawn, so the model still gets the command and can
    // report on it.
    Sheet scratch;
    model_.FillRectangle(drawing_ ? sheet_ : scratch, placement_, rect, command.value, command.offset, out_.diagnostics);
  }

  // A written sign makes the move relative: Esc*p+30X adds 30, Esc*p-30X takes 30 off, and
  // Esc*p30X goes to 30.
  void Move(std::int64_t& position, const PclCommand& command, double scale) {
    const auto value = static_cast<std::int64_t>(std::llround(command.number * scale));
    position = command.signedValue ? position + value : value;
  }

  void StartRaster(bool atCursor) {
    rasterOn_ = true;
    graphicRows_ = 0;
    // The margin lies across the direction of advance: it is an x position for rows that go down
    // the page and a y position for rows that go left. It is held for the whole graphic.
    margin_ = atCursor ? (AdvancesLeft() ? cursorY_ : cursorX_) : 0;
    seed_.clear();
  }

  void SetMethod(const PclCommand& command) {
    const int before = method_;
    // Unknown methods are stored as they come and are reported when their data arrives.
    method_ = static_cast<int>(std::clamp<std::int64_t>(command.value, -1, 1 << 20));
    // A new row-record method starts the page's rows again.
    if (method_ != before && (method_ == 1028 || method_ == 1030)) lineRow_ = 0;
  }

  void Advance(std::int64_t rows) {
    // Clamped before multiplying, which bounds the product. A negative count moves back.
    const std::int64_t units = std::clamp<std::int64_t>(rows, -(1 << 24), 1 << 24) * UnitsPerRow();
    if (AdvancesLeft()) {
      cursorX_ -= units;
    } else {
      cursorY_ += units;
    }
  }

  void TransferRaster(const PclCommand& command, std::span<const std::uint8_t> data) {
    // Counted before the method is looked at, so data of an unknown method still opens a page.
    Page().summary.rasterBytes += data.size();
    switch (method_) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 9:
        StandardRow(command, data);
        break;
      case 5:
        AdaptiveRows(command, data);
        break;
      case 1028:
        RecordRow(command, data);
        break;
      case 1030:
        RecordBlock(command, data);
        break;
      case 1027:
        WordBlockRows(command, data);
        break;
      default:
        Diagnose(command.offset, "raster data of method " + std::to_string(method_) +
                                     "; expected one of 0, 1, 2, 3, 5, 9, 1027, 1028, 1030 (" + std::to_string(data.size()) +
                                     " bytes skipped)");
        ListRaster(command.offset, "*bW", method_, 0, data.size());
        break;
    }
  }

  // Methods 0 to 3 and 9: one row at the cursor; the cursor moves one row on.
  void StandardRow(const PclCommand& command, std::span<const std::uint8_t> data) {
    // Data without a start command opens a graphic by itself, with its margin at 0.
    if (!rasterOn_) StartRaster(false);
    ListRaster(command.offset, "*bW", method_, 1, data.size());
    UsedMethod(method_);
    // The row starts as a copy of the seed because methods 3 and 9 describe changes to the row
    // before. The seed is replaced only after the decoding succeeds.
    std::vector<std::uint8_t> row = seed_;
    std::string error;
    if (!DecodeRow(method_, data, row, error)) {
      BrokenRow(command.offset, "method " + std::to_string(method_) + " row: " + error);
      return;
    }
    // Taken before PlaceRow cuts the row to the raster width, so the next delta works on the full
    // row.
    seed_ = row;
    PlaceRow(std::move(row));
  }

  // A row of method 0, 1, 2, 3 or 9 decoded from `data`; `row` holds the seed on entry.
  bool DecodeRow(int method, std::span<const std::uint8_t> data, std::vector<std::uint8_t>& row, std::string& error) {
    // Method 0 replaces the row and 1 and 2 build it from nothing, while 3 and 9 change the seed
    // in place. Both callers throw the row away when this returns false.
    switch (method) {
      case 0:
        if (data.size() > options_.maxRowBytes) {
          error = "row of " + std::to_string(data.size()) + " bytes, above the row limit of " + std::to_string(options_.maxRowBytes);
          return false;
        }
        row.assign(data.begin(), data.end());
        return true;
      case 1:
        row.clear();
        return DecodeRunLengthRow(data, options_.maxRowBytes, row, error);
      case 2:
        row.clear();
        return DecodePackBitsRow(data, options_.maxRowBytes, row, error);
      case 3:
        return DecodeSeedDeltaRow(data, options_.maxRowBytes, row, error);
      // StandardRow gets here with method 9 alone; AdaptiveRows passes only 0 to 3.
      default:
        return DecodeDeltaRow(data, options_.maxRowBytes, row, error);
    }
  }

  // The printer's seed is unknown after a broken row: start from white.
  void BrokenRow(std::size_t offset, const std::string& message) {
    Diagnose(offset, message);
    seed_.clear();
    // The cursor moves on all the same, so the rows that follow keep their places.
    Advance(1);
  }

  // Of `count` rows more of this raster graphic, those within its height (Esc*r#T).
  std::int64_t RowsWithinHeight(std::size_t count) {
    std::size_t within = count;
    // The inner min keeps the unsigned subtraction from going below zero. With a height of 100 and
    // 98 rows placed, a request for 5 gives 2, and the next gives 0. A height of 0 means no limit.
    if (rasterHeight_ > 0) within = std::min(count, rasterHeight_ - std::min(rasterHeight_, graphicRows_));
    graphicRows_ += within;
    return static_cast<std::int64_t>(within);
  }

  // A decoded row at the cursor, cut to the raster width (Esc*r#S); rows past
  // the raster height are counted but not printed and leave the cursor.
  void PlaceRow(std::vector<std::uint8_t> row) {
    if (RowsWithinHeight(1) == 0) {
      ++Page().summary.rows;
      return;
    }
    // For a width of 20 dots the row is cut to 3 bytes, and the last is masked with 0xF0 to keep
    // its 4 dots. Shorter rows are not filled up.
    if (rasterWidth_ > 0 && row.size() * 8 > rasterWidth_) {
      row.resize((rasterWidth_ + 7) / 8);
      if (rasterWidth_ % 8 != 0) row.back() &= static_cast<std::uint8_t>(0xFF << (8 - rasterWidth_ % 8));
    }
    const std::int64_t unit = UnitsPerRow();
    RasterRow placed;
    placed.method = method_;
    placed.advancesLeft = AdvancesLeft();
    if (placed.advancesLeft) {
      // A row that advances left fills the column just left of the cursor: with one unit per dot
      // and the cursor at 10, that is column 9.
      placed.x = FloorDivide(cursorX_, unit) - 1;
      placed.y = FloorDivide(margin_, unit);
    } else {
      placed.x = FloorDivide(margin_, unit);
      placed.y = FloorDivide(cursorY_, unit);
    }
    // Moved in last, after the size has been tested and the row cut.
    placed.bytes = std::move(row);
    KeepRow(std::move(placed));
    Advance(1);
  }

  // Method 5: rows each led by a method (0 to 3) and its byte count, or by a
  // count of empty (4) or duplicate (5) rows. White runs move the cursor only.
  void AdaptiveRows(const PclCommand& command, std::span<const std::uint8_t> data) {
    if (!rasterOn_) StartRaster(false);
    UsedMethod(5);
    // Remembered so that the listing line at the end can give the number of rows the block added.
    const std::size_t before = Page().summary.rows;
    for (std::size_t at = 0; at < data.size();) {
      if (data.size() - at < 3) {
        Diagnose(command.offset, "method 5 row header cut after " + std::to_string(data.size() - at) + " bytes; expected 3");
        break;
      }
      const int code = data[at];
      // The size is big-endian: 01 2C is 300.
      const std::size_t size = static_cast<std::size_t>(data[at + 1]) << 8 | data[at + 2];
      at += 3;
      // For these two codes the size is a number of rows and no data follows, so reading goes on
      // right after the header. Clearing the seed first is what makes code 4 give white rows.
      if (code == 4 || code == 5) {
        if (code == 4) seed_.clear();
        RepeatSeed(size);
        continue;
      }
      // Reading stops here, because without a valid code and size the place of the next header is
      // unknown.
      if (code > 5 || size > data.size() - at) {
        Diagnose(command.offset, "method 5 row code " + std::to_string(code) + " with " + std::to_string(size) + " bytes, " +
                                     std::to_string(data.size() - at) + " left; expected a code of 0 to 5 and its bytes");
        break;
      }
      std::vector<std::uint8_t> row = seed_;
      std::string error;
      if (DecodeRow(code, data.subspan(at, size), row, error)) {
        seed_ = row;
        PlaceRow(std::move(row));
      } else {
        // A row that fails to decode does not end the block: its size is known, so the next header
        // can still be found.
        BrokenRow(command.offset, "method 5 row of method " + std::to_string(code) + ": " + error);
      }
      at += size;
    }
    ListRaster(command.offset, "*bW", 5, Page().summary.rows - before, data.size());
  }

  // `count` rows repeating the seed.
  void RepeatSeed(std::size_t count) {
    // An empty seed counts as white, as all_of is true for an empty range.
    const bool white = std::all_of(seed_.begin(), seed_.end(), [](std::uint8_t b) { return b == 0; });
    for (std::size_t i = 0; i < count; ++i) {
      // White rows, rows past the raster height and rows past the page's cap
      // print nothing: the cursor moves, in one step.
      if (white || rasterCapReported_ || (rasterHeight_ > 0 && graphicRows_ >= rasterHeight_)) {
        // The test can turn true halfway, for instance when the raster height is reached; the
        // remaining rows are then settled together. All of them are counted, but the cursor moves
        // only by those within the height.
        Page().summary.rows += count - i;
        Advance(RowsWithinHeight(count - i));
        return;
      }
      // Passes a copy, so cutting the row to the raster width leaves the seed whole.
      PlaceRow(seed_);
    }
  }

  // The next printer line from a row record; `stripStart` asks that it
  // decode the same from an empty seed, as the printer has forgotten it.
  bool LineRecord(std::span<const std::uint8_t> data, std::size_t& at, bool stripStart, int method, std::size_t offset) {
    // Decodes the record at `at` and moves `at` past it, which lets callers read one record after
    // another. False means that the rest of the data cannot be used.
    std::string error;
    if (stripStart) {
      std::size_t again = at;
      // The record is decoded twice at a strip start, once over zeros and once over the real seed.
      // If the results differ, the record relies on a row the printer no longer has; that is
      // reported, and the version made from zeros is the one kept.
      std::vector<std::uint8_t> empty(seed_.size(), 0);
      if (ApplyRowRecord(data, again, options_.maxRowBytes, empty, error)) {
        std::vector<std::uint8_t> withSeed = seed_;
        std::size_t probe = at;
        ApplyRowRecord(data, probe, options_.maxRowBytes, withSeed, error);
        // Made equally long first, so that a difference in trailing zeros does not count.
        empty.resize(withSeed.size(), 0);
        if (empty != withSeed) {
          Diagnose(offset, "row " + std::to_string(lineRow_) + " at a strip start uses the seed row the printer has cleared");
        }
        seed_ = std::move(empty);
        at = again;
      } else {
        Diagnose(offset, "method " + std::to_string(method) + " row record: " + error);
        return false;
      }
    } else if (!ApplyRowRecord(data, at, options_.maxRowBytes, seed_, error)) {
      Diagnose(offset, (method == 'G' ? std::string("@G") : "method " + std::to_string(method)) + " row record: " + error);
      seed_.clear();
      return false;
    }
    // Bounds the lines of a page, since one short record can stand for a whole row.
    if (lineRow_ >= MAX_LINE_ROWS) {
      Diagnose(offset, "more than " + std::to_string(MAX_LINE_ROWS) + " printer lines on one page");
      return false;
    }
    RasterRow row;
    // These rows are placed by printer line and not by the cursor, which stays where it is.
    row.y = static_cast<std::int64_t>(lineRow_++);
    row.method = method;
    row.grid = RowGrid::PRINTER_LINE;
    // Copied, as the next record still needs the seed.
    row.bytes = seed_;
    KeepRow(std::move(row));
    return true;
  }

  // Method 1028: one row record per part; the parts of one escape sequence are one block.
  void RecordRow(const PclCommand& command, std::span<const std::uint8_t> data) {
    UsedMethod(1028);
    ListRaster(command.offset, "*bW", 1028, 1, data.size());
    const std::size_t first = lineRow_;
    std::size_t at = 0;
    if (LineRecord(data, at, false, 1028, command.offset)) {
      if (at != data.size()) {
        Diagnose(command.offset, "1028 data of " + std::to_string(data.size()) + " bytes, its row record takes " + std::to_string(at));
      }
      // The first part of a sequence opens the block and each part adds one row, so three parts in
      // one escape sequence make one block of 3 rows.
      if (!in1028Sequence_) out_.blocks.push_back({1028, first, 0, 0, 0, PageNumber()});
      if (!out_.blocks.empty()) ++out_.blocks.back().rows;
    }
    in1028Sequence_ = !command.last;
  }

  // Method 1030: 0x00, a row count and the records; never across a 128-row strip.
  void RecordBlock(const PclCommand& command, std::span<const std::uint8_t> data) {
    UsedMethod(1030);
    if (data.size() < 2 || data[0] != 0 || data[1] == 0 || data[1] > STRIP_ROWS) {
      Diagnose(command.offset, "1030 block header; expected 0x00 and a row count of 1 to 128");
      ListRaster(command.offset, "*bW", 1030, 0, data.size());
      return;
    }
    const std::size_t count = data[1];
    ListRaster(command.offset, "*bW", 1030, count, data.size());
    const std::size_t first = lineRow_;
    // Compares the strip of the first row with that of the last: 10 rows from row 120 end at 129,
    // so they lie in strips 0 and 1. It is only reported, and the rows are read all the same.
    if (first / STRIP_ROWS != (first + count - 1) / STRIP_ROWS) {
      Diagnose(command.offset, "1030 block of rows " + std::to_string(first) + " to " + std::to_string(first + count - 1) +
                                   " crosses a 128-row strip");
    }
    std::size_t at = 2;
    for (std::size_t r = 0; r < count; ++r) {
      // Rows at a multiple of 128 are asked to decode from an empty seed. A record that fails ends
      // the block without an entry in `blocks`, though the rows before it are kept.
      if (!LineRecord(data, at, lineRow_ % STRIP_ROWS == 0, 1030, command.offset)) return;
    }
    if (at != data.size()) Diagnose(command.offset, "1030 block has " + std::to_string(data.size() - at) + " bytes after its rows");
    out_.blocks.push_back({1030, first, count, 0, 0, PageNumber()});
  }

  // Method 1027: a block with its own window and page row.
  void WordBlockRows(const PclCommand& command, std::span<const std::uint8_t> data) {
    UsedMethod(1027);
    WordBlock block;
    std::string error;
    if (!DecodeWordBlock(data, block, error)) {
      Diagnose(command.offset, error);
      ListRaster(command.offset, "*bW", 1027, 0, data.size());
      return;
    }
    ListRaster(command.offset, "*bW", 1027, block.rows.size(), data.size());
    // Recorded before the loop below moves the rows out of the block.
    out_.blocks.push_back({1027, block.y, block.rows.size(), block.x, block.words, PageNumber()});
    for (std::size_t r = 0; r < block.rows.size(); ++r) {
      RasterRow row;
      // The block brings its own column and line, so neither the cursor nor `lineRow_` is used or
      // moved.
      row.x = static_cast<std::int64_t>(block.x);
      row.y = static_cast<std::int64_t>(block.y + r);
      row.method = 1027;
      row.grid = RowGrid::PRINTER_LINE;
      row.bytes = std::move(block.rows[r]);
      KeepRow(std::move(row));
    }
  }

  // --- soft fonts and text ---------------------------------------------------

  void FontControl(std::int64_t value) {
    if (value == 0 || value == 1) {
      fonts_.DeleteAll();
    } else if (value == 2) {
      fonts_.DeleteFont(fontId_);
    }
  }

  void DefineFont(const PclCommand& command, std::span<const std::uint8_t> data) {
    // A font the store refuses neither opens a page nor gets a line in the listing.
    if (!fonts_.DefineFont(fontId_, data, command.offset, out_.diagnostics)) return;
    Page().summary.fonts.push_back(fontId_);
    // The job's list names each font once, in order of first definition, while the page's list
    // above takes every definition.
    if (out_.fontIds.size() < MAX_LISTED_FONTS &&
        std::find(out_.fontIds.begin(), out_.fontIds.end(), fontId_) == out_.fontIds.end()) {
      out_.fontIds.push_back(fontId_);
    }
    if (const SoftFontSummary* font = fonts_.Font(fontId_)) {
      List("FONT", command.offset, "font " + std::to_string(fontId_),
           "format " + std::to_string(font->format) + ", type " + std::to_string(font->fontType) + ", spacing " +
               std::to_string(font->spacing) + ", height " + std::to_string(font->height) + ", typeface " +
               std::to_string(font->typeface),
           data.size());
    }
  }

  void DefineCharacter(const PclCommand& command, std::span<const std::uint8_t> data) {
    if (!fonts_.DefineCharacter(fontId_, characterCode_, data, command.offset, out_.diagnostics)) return;
    PageSummary& summary = Page().summary;
    // Raised first, because KeepUse compares this running number with the page's limit.
    ++summary.characters;
    // A continuation block adds to the character before it.
    if (data.size() >= 2 && data[1] == 0) KeepUse(summary.downloads, summary.characters, fontId_, characterCode_);
    List("CHAR", command.offset, "font " + std::to_string(fontId_) + " code " + std::to_string(characterCode_), "", data.size());
  }

  void OnText(const StreamToken& token) {
    List("TEXT", token.offset, "text", Preview(token.data), token.data.size());
    rasterRunOpen_ = false;
    for (std::size_t i = 0; i < token.data.size(); ++i) {
      const std::uint8_t byte = token.data[i];
      // Follows the single byte, so that a page opened by a character or a diagnostic raised by it
      // points at that character.
      at_ = token.offset + i;
      if (byte == FORM_FEED) {
        ++out_.formFeeds;
        // The page object is gone after this, which is why the loop asks for Page() again at each
        // character and keeps no reference to it.
        EndPage(true, "form feed");
        continue;
      }
      ++out_.textBytes;
      if (byte == '\r') {
        // Carriage return changes only x and line feed only y. Other control bytes are counted but
        // have no effect.
        cursorX_ = 0;
      } else if (byte == '\n') {
        cursorY_ += static_cast<std::int64_t>(std::llround(lineSpacing_ * static_cast<double>(unitDpi_)));
      } else if (byte >= 0x20) {
        // A space counts as printed text, so it is enough to open a page.
        ++Page().summary.textBytes;
        PrintCharacter(byte);
      }
    }
  }

  // A part of a resident font's selection: the soft font selected by number
  // gives way to it.
  void SelectResident(const PclCommand& command) {
    // Any part of a resident selection drops the soft font; PrintCharacter then goes to the
    // resident one.
    selectedFont_.reset();
    const auto small = [&](std::int64_t most) { return static_cast<int>(std::clamp<std::int64_t>(command.value, 0, most)); };
    // Group 0 selects a symbol set, and its letter may be one of those below. Mapping it to '0'
    // sends it to the default, so Esc(0S, for example, does not set the style.
    switch (command.group == 0 ? '0' : command.letter) {
      case 'T': resident_.typeface = static_cast<std::uint16_t>(small(0xFFFF)); break;
      case 'S': resident_.style = small(32767); break;
      case 'B': resident_.weight = static_cast<int>(std::clamp<std::int64_t>(command.value, -7, 7)); break;
      case 'P': resident_.spacing = small(1); break;
      case 'H':
        if (command.number > 0 && command.number <= 576) resident_.pitch = command.number;
        break;
      default:
        break;
    }
    if (command.group == 0) resident_.symbolSet = command.letter;  // Esc(19U, Esc(19M ...
  }

  // A character of a resident font at the cursor.
  void PrintResident(std::uint8_t code) {
    const int dpi = Dpi();
    const std::int64_t unit = UnitsPerRow();
    std::string error;
    std::optional<double> advance;
    if (drawing_) {
      // Divided as doubles, so a cursor between two dots keeps its fraction.
      const SheetPoint origin = LogicalToSheet(placement_, static_cast<double>(cursorX_) / static_cast<double>(unit),
                                               static_cast<double>(cursorY_) / static_cast<double>(unit));
      advance = residentText_.Draw(sheet_, resident_, code, origin, dpi, model_.PaintsWhite(), error);
    } else {
      // Even with no page drawn the character goes through the font code on a scratch sheet,
      // because the cursor needs its advance.
      Sheet scratch = *MakeSheet(1, 1);
      advance = residentText_.Draw(scratch, resident_, code, {0, 0}, dpi, false, error);
    }
    if (!advance) {
      // Said once for the whole stream, since a character that cannot be printed is likely to be
      // followed by many more. The cursor stays in place.
      if (!residentFaultSaid_) Diagnose(at_, error);
      residentFaultSaid_ = true;
      return;
    }
    // The advance is in dots and the cursor in units: 50 dots at 2 units each move it by 100.
    cursorX_ += static_cast<std::int64_t>(std::llround(*advance * static_cast<double>(unit)));
  }

  // Adds the code to the last use when it is of the same font, else starts
  // a use; nothing past the page's limit.
  static void KeepUse(std::vector<SoftFontUse>& uses, std::size_t count, std::uint32_t font, std::uint32_t code) {
    // `count` already includes this code, so exactly MAX_PAGE_SOFT_CODES of them are kept.
    if (count > MAX_PAGE_SOFT_CODES) return;
    // Uses follow the order of the text: codes in fonts 1, 1, 2, 1 give three uses, the first with
    // two codes.
    if (uses.empty() || uses.back().font != font) uses.push_back({font, {}});
    uses.back().codes.push_back(code);
  }

  // A character of the selected soft font, or of the resident font, at the cursor.
  void PrintCharacter(std::uint8_t code) {
    if (!selectedFont_) {
      PrintResident(code);
      return;
    }
    PageSummary& summary = Page().summary;
    KeepUse(summary.softText, ++summary.softCodes, *selectedFont_, code);
    const int dpi = Dpi();
    const std::int64_t unit = UnitsPerRow();
    // Without a point size 12 is assumed, which is 100 dots at 600 dpi.
    const double heightDots = (pointSize_ > 0 ? pointSize_ : 12.0) * dpi / 72.0;
    std::optional<double> advance;
    if (drawing_) {
      const SheetPoint origin = LogicalToSheet(placement_, static_cast<double>(cursorX_) / static_cast<double>(unit),
                                               static_cast<double>(cursorY_) / static_cast<double>(unit));
      advance = fonts_.DrawCharacter(sheet_, *selectedFont_, code, origin, dpi, heightDots, placement_.orientation);
    } else {
      Sheet scratch = *MakeSheet(1, 1);
      advance = fonts_.DrawCharacter(scratch, *selectedFont_, code, {0, 0}, dpi, heightDots);
    }
    // When the font gives no advance, the cursor stays where it is.
    if (advance) cursorX_ += static_cast<std::int64_t>(std::llround(*advance * static_cast<double>(unit)));
  }

  // --- HP-GL/2 ---------------------------------------------------------------

  HpglFrame Frame() const {
    // Reads `placement_`, so that has to be up to date before a frame is made; Register and
    // StartSheet both set it first.
    const int dpi = Dpi();
    const double unit = static_cast<double>(UnitsPerRow());
    HpglFrame frame;
    frame.anchor = LogicalToSheet(placement_, frameAnchorX_ / unit, frameAnchorY_ / unit);
    const PaperSize paper = PaperFor(paperCode_, hostBased_);
    // With no size given, the frame takes the paper's width less the logical page's offset on both
    // sides, and the paper's height less one inch.
    frame.widthDots = frameWidth_ > 0 ? frameWidth_ * dpi / 720.0 : (paper.width * dpi - 2 * placement_.logicalOffset);
    frame.heightDots = frameHeight_ > 0 ? frameHeight_ * dpi / 720.0 : (paper.height - 1) * dpi;
    // A plotter unit is 1/1016 inch.
    frame.dotsPerPlu = dpi / 1016.0;
    const SheetPoint origin = LogicalToSheet(placement_, 0, 0);
    // The axes are found by mapping a step of one dot along x and along y and taking off the
    // origin, so the frame turns with the page without a case for each orientation.
    const SheetPoint alongX = LogicalToSheet(placement_, 1, 0), alongY = LogicalToSheet(placement_, 0, 1);
    frame.xAxis = {alongX.x - origin.x, alongX.y - origin.y};
    frame.yAxis = {alongY.x - origin.x, alongY.y - origin.y};
    return frame;
  }

  void OnHpgl(const StreamToken& token) {
    rasterRunOpen_ = false;
    // The syntax state is passed in and kept between calls, since a job may leave HP-GL/2 and come
    // back to it.
    const std::vector<HpglInstruction> instructions = ReadHpgl(token.data, token.offset, out_.diagnostics, hpglSyntax_);
    // Opens the page before anything is run, which creates the sheet and the plotter if the page
    // is to be drawn.
    PageSummary& summary = Page().summary;
    summary.hpglInstructions += instructions.size();
    for (const HpglInstruction& instruction : instructions) {
      if (instruction.mnemonic == "LB") ++summary.hpglLabels;
      std::string value;
      for (double number : instruction.numbers) {
        // Enough for any double, as %g writes at most six significant digits with sign and
        // exponent.
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%s%g", value.empty() ? "" : ",", number);
        value += buffer;
      }
      if (!instruction.text.empty()) {
        value += Preview(std::span(reinterpret_cast<const std::uint8_t*>(instruction.text.data()), instruction.text.size()));
      }
      List("HPGL", instruction.offset, instruction.mnemonic, value);
    }
    if (drawing_ && plotter_) plotter_->Run(instructions, out_.diagnostics);
  }

  // Esc%1A: the PCL cursor takes the pen's place (portrait pages).
  void PenToCursor() {
    // The sums below undo the placement of an unturned page only: take off offset, registration
    // and top margin, then turn dots into units.
    if (placement_.orientation != 0) return;
    const SheetPoint pen = plotter_->Pen();
    const double unit = static_cast<double>(UnitsPerRow());
    cursorX_ = static_cast<std::int64_t>(std::llround((pen.x - placement_.logicalOffset - placement_.registrationX) * unit));
    cursorY_ = static_cast<std::int64_t>(std::llround((pen.y - placement_.topMargin - placement_.registrationY) * unit));
  }

  // --- the host-based personality --------------------------------------------

  void OnHost(const StreamToken& token) {
    const std::string name = std::string("@") + token.letter;
    const auto& args = token.data;
    // Handled ahead of the rest so that successive @G tokens share one listing line; any other
    // command closes the run.
    if (token.letter == 'G') {
      HostRaster(token);
      return;
    }
    rasterRunOpen_ = false;
    std::string value;
    // At most 16 values are shown; the entry's size still gives the full count.
    for (std::size_t i = 0; i < args.size() && i < 16; ++i) value += (i ? " " : "") + std::to_string(args[i]);
    List("HBP", token.offset, name, value, args.size());
    switch (token.letter) {
      case 'L': {
        // Indexed by the resolution code, with 0 for codes that have no meaning: code 5 gives 300
        // and code 15 gives 1200. An unknown code is reported and leaves the resolution as it was.
        constexpr int DPI[] = {600, 0, 0, 0, 0, 300, 0, 0, 0, 0, 150, 0, 0, 0, 0, 1200};
        const int dpi = args[0] < 16 ? DPI[args[0]] : 0;
        if (dpi == 0) {
          Diagnose(token.offset, "@L resolution code " + std::to_string(args[0]) + "; expected 0, 5, 10 or 15");
        } else {
          hostDpi_ = dpi;
        }
        break;
      }
      case 'J':
        if (args[0] == 1) paperCode_ = args[1];
        break;
      case 'R':
        // The warm-up rows before it are not part of the page.
        if (page_) page_->rows.clear();
        // The rows that follow are numbered from the top of the page again.
        lineRow_ = 0;
        break;
      case 'F':
        EndPage(true, "@F");
        break;
      default:
        break;
    }
  }

  void HostRaster(const StreamToken& token) {
    // The row records begin after the first three bytes.
    const auto data = token.data.subspan(3);
    std::size_t at = 0;
    const std::size_t before = lineRow_;
    Page().summary.rasterBytes += data.size();
    // The letter itself serves as the method number, 71, which none of the PCL methods handled
    // here uses.
    UsedMethod('G');
    // LineRecord moves `at` on; a record that fails ends the block, and the rows read before it
    // stay.
    while (at < data.size()) {
      if (!LineRecord(data, at, false, 'G', token.offset)) break;
    }
    ListRaster(token.offset, "@G", 'G', lineRow_ - before, data.size());
  }

  const StreamOptions& options_;
  StreamJob& out_;
  // A view of the caller's bytes, from which Define copies macros by offset.
  std::span<const std::uint8_t> stream_;
  StreamTokenizer tokenizer_;
  std::size_t at_ = 0;        // offset of the token being read
  std::size_t tokenEnd_ = 0;  // and of the byte after it

  // Macros: those held, the one being defined, the calls running.
  static constexpr int MACRO_NESTING = 2;
  struct Definition {
    std::uint32_t id = 0;
    std::size_t start = 0;   // its first byte
    std::size_t offset = 0;  // where Esc&f0X is
  };
  MacroStore macros_;
  // The sum of the sizes in `macros_`; whatever adds or removes a macro has to change it too.
  std::size_t storedMacroBytes_ = 0;
  std::uint32_t macroId_ = 0;  // Esc&f#Y
  bool definitionPending_ = false;  // Esc&f0X seen; the definition starts after its escape sequence
  std::optional<Definition> definition_;
  int macroDepth_ = 0;
  // Grows with each macro run and is not reset within the stream.
  std::size_t macroBytesRun_ = 0;

  // Null between pages; code that only looks at a page tests it, and code that marks one goes
  // through Page().
  std::unique_ptr<StreamPage> page_;
  bool drawing_ = false;  // the page is drawn on `sheet_`
  std::size_t pagesDone_ = 0;
  std::size_t pageRasterBytes_ = 0;
  bool rasterCapReported_ = false;

  // The page's diagnostics by kind.
  struct PageKind {
    std::size_t offset = 0;  // the first of the kind
    std::string message;
    std::size_t kept = 0;
    std::size_t more = 0;       // left out
    std::size_t firstMore = 0;  // offset of the first left out
  };
  std::vector<PageKind> pageKinds_;
  // From a kind to its position in `pageKinds_`; the two are cleared together.
  std::map<std::string, std::size_t> kindIndex_;
  // Diagnostics before this index have been counted and are not looked at again.
  std::size_t diagnosticsSeen_ = 0;
  // True while the last thing read was raster data; other tokens and nearly all other commands
  // clear it.
  bool rasterRunOpen_ = false;

  // Job and page setup.
  bool hostBased_ = false;
  int hostDpi_ = 600;
  bool ras1200_ = false;
  // Cursor units per inch (Esc&u#D), against which all cursor positions are measured.
  std::int64_t unitDpi_ = 300;
  // 0 until Esc*t#R gives one; Dpi then falls back on the cursor's unit.
  std::int64_t rasterDpi_ = 0;
  // 0 to 3; odd values are the landscape ones.
  int orientation_ = 0;
  int paperCode_ = -1;
  double registrationX_ = 0;  // decipoints
  double registrationY_ = 0;
  double lineSpacing_ = 1 / 6.0;  // inches: 6 lines per inch
  double topMargin_ = 0.5;        // inches below the logical page's top edge

  // The cursor and raster graphics.
  std::int64_t cursorX_ = 0;
  std::int64_t cursorY_ = 0;
  bool rasterOn_ = false;
  int method_ = 0;
  // In cursor units, an x or a y depending on the direction in which rows advance.
  std::int64_t margin_ = 0;
  int presentation_ = 3;           // Esc*r#F
  std::size_t rasterWidth_ = 0;    // Esc*r#S in dots, 0 for none
  std::size_t rasterHeight_ = 0;   // Esc*r#T in rows, 0 for none
  std::size_t graphicRows_ = 0;    // rows of the open raster graphic
  // The last row decoded, before any cut to the raster width; empty means white.
  std::vector<std::uint8_t> seed_;
  std::size_t lineRow_ = 0;  // the next printer line of the row-record methods
  // True between the parts of one escape sequence, so that they add to the same block.
  bool in1028Sequence_ = false;

  // Soft fonts.
  SoftFontStore fonts_;
  std::uint32_t fontId_ = 0;
  std::uint32_t characterCode_ = 0;
  // Empty while the resident font is in use.
  std::optional<std::uint32_t> selectedFont_;
  double pointSize_ = 0;
  ResidentSelection resident_;
  ResidentText residentText_;
  bool residentFaultSaid_ = false;

  // HP-GL/2 picture frame (PCL units, decipoints) and drawing.
  double frameAnchorX_ = 0;
  double frameAnchorY_ = 0;
  // 0 stands for the default frame size worked out in Frame.
  double frameWidth_ = 0;
  double frameHeight_ = 0;
  PagePlacement placement_;
  // Declared ahead of the plotter that is built on it, and therefore destroyed after it.
  Sheet sheet_;
  std::unique_ptr<HpglPlotter> plotter_;
  HpglSyntax hpglSyntax_;  // the label terminator lasts across Esc%#A and Esc%#B

  // Rectangles, patterns, transparency and the logical operation.
  PrintModel model_;
};

}  // namespace

// Matches the whole key, in stream order. It sees only the commands that were kept, which the
// listing limit caps.
std::vector<PclCommand> StreamJob::Find(const std::string& key) const {
  std::vector<PclCommand> found;
  for (const PclCommand& command : commands) {
    if (command.Key() == key) found.push_back(command);
  }
  return found;
}

// Copies the rows in page order. The result is empty unless the job was read with both pages and
// rows kept.
std::vector<RasterRow> StreamJob::AllRows() const {
  std::vector<RasterRow> rows;
  for (const StreamPage& page : pages) rows.insert(rows.end(), page.rows.begin(), page.rows.end());
  return rows;
}

// One line per diagnostic, so an empty string means there were none.
std::string StreamJob::Errors() const {
  std::string text;
  for (const StreamDiagnostic& diagnostic : diagnostics) text += FormatDiagnostic(diagnostic) + "\n";
  return text;
}

// The reader writes straight into `job` and is done with it when Run returns.
StreamJob DecodeStream(std::span<const std::uint8_t> stream, const StreamOptions& options) {
  StreamJob job;
  JobReader reader(stream, options, job);
  reader.Run();
  return job;
}

StreamJob DecodeStream(std::string_view stream, const StreamOptions& options) {
  return DecodeStream(std::span(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()), options);
}

// Draws the rows at their own positions, without the margins or orientation of a page. A size that
// MakeSheet refuses gives a default sheet, so callers can tell by its dimensions.
Sheet RenderRows(const std::vector<RasterRow>& rows, std::int64_t width, std::int64_t height) {
  std::optional<Sheet> sheet = MakeSheet(width, height);
  if (!sheet) return Sheet{};
  for (const RasterRow& row : rows) DrawRowUnplaced(*sheet, row);
  return std::move(*sheet);
}

// Anything outside the stored rows reads as white. Rows differ in length, so the column is tested
// against its own row.
std::uint8_t PrinterLines::Byte(std::size_t row, std::size_t column) const {
  if (row >= rows.size() || column >= rows[row].size()) return 0;
  return rows[row][column];
}

// Goes through Byte, so a window that reaches past the data is filled with zeros and has the width
// asked for.
std::vector<std::uint8_t> PrinterLines::Bytes(std::size_t row, std::size_t column, std::size_t width) const {
  std::vector<std::uint8_t> bytes(width);
  for (std::size_t i = 0; i < width; ++i) bytes[i] = Byte(row, column + i);
  return bytes;
}

std::vector<std::size_t> PrinterLines::PrintedRows() const {
  std::vector<std::size_t> printed;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (std::any_of(rows[r].begin(), rows[r].end(), [](std::uint8_t b) { return b != 0; })) printed.push_back(r);
  }
  return printed;
}

// Rebuilds the printer's lines from the rows placed by line number. Rows placed by the cursor are
// left out, and so are those with a negative position or one that does not start on a byte.
PrinterLines LinesOf(const StreamPage& page) {
  PrinterLines lines;
  for (const RasterRow& row : page.rows) {
    if (row.grid != RowGrid::PRINTER_LINE || row.y < 0 || row.x < 0 || row.x % 8 != 0) continue;
    const auto y = static_cast<std::size_t>(row.y);
    const auto column = static_cast<std::size_t>(row.x / 8);
    // Lines that no row mentions stay empty.
    if (y >= lines.rows.size()) lines.rows.resize(y + 1);
    auto& line = lines.rows[y];
    // The line only grows: a row of 3 bytes at column 2 needs 5. Bytes outside the new row's span
    // keep what an earlier row put there.
    if (line.size() < column + row.bytes.size()) line.resize(column + row.bytes.size(), 0);
    // A later row of the same line replaces it, as the printer's line buffer does.
    std::copy(row.bytes.begin(), row.bytes.end(), line.begin() + static_cast<std::ptrdiff_t>(column));
  }
  return lines;
}
