// HP-GL/2 as the printer reads it between Esc%#B and Esc%#A: the split into
// instructions and the plotter that draws them on the sheet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "stream/diagnostic.h"
#include "stream/sheet.h"

struct HpglInstruction {
  std::string mnemonic;         // two letters, upper case
  std::vector<double> numbers;  // parameters as read
  std::string text;             // LB label text, PE encoded bytes kept raw
  std::size_t offset = 0;       // in the whole stream
};

// What the instruction syntax keeps from one HP-GL/2 block to the next of
// the page: the label terminator of DT (ETX after IN and DF).
struct HpglSyntax {
  std::uint8_t labelTerminator = 0x03;
};

// Splits the bytes between Esc%#B and Esc%#A into instructions.
std::vector<HpglInstruction> ReadHpgl(std::span<const std::uint8_t> bytes, std::size_t baseOffset,
                                      StreamDiagnostics& diagnostics);
// The same, for a block that follows others: DT in `syntax` holds on, and
// what this block sets is kept there.
std::vector<HpglInstruction> ReadHpgl(std::span<const std::uint8_t> bytes, std::size_t baseOffset,
                                      StreamDiagnostics& diagnostics, HpglSyntax& syntax);

// Plotter state of one page; it survives leaving and re-entering HP-GL/2 within the page.
struct HpglFrame {
  SheetPoint anchor{0, 0};               // the picture frame anchor on the sheet, dots
  double widthDots = 0, heightDots = 0;  // the picture frame size (Esc*c#X/#Y, or the PCL logical page)
  double dotsPerPlu = 300.0 / 1016.0;    // dots per plotter unit (resolution / 1016 by default)
  // The sheet directions of the logical page's +x and +y (down) axes: the
  // frame turns with the PCL orientation.
  SheetPoint xAxis{1, 0};
  SheetPoint yAxis{0, 1};
};

struct HpglState;

class HpglPlotter {
 public:
  HpglPlotter(Sheet& sheet, HpglFrame frame);
  ~HpglPlotter();
  HpglPlotter(const HpglPlotter&) = delete;
  HpglPlotter& operator=(const HpglPlotter&) = delete;
  void SetFrame(HpglFrame frame);  // PCL changed the anchor or frame
  void Run(const std::vector<HpglInstruction>& instructions, StreamDiagnostics& diagnostics);
  SheetPoint Pen() const;  // in dots, for the PCL cursor on Esc%1A

 private:
  Sheet& sheet_;
  std::unique_ptr<HpglState> state_;
};
