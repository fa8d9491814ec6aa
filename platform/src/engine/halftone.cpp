/*
 * Builds two 256-entry tables: the fixed thresholds of a 16 × 16 tile, and a grey-to-grey map for
 * a colour adjustment. The tile is made in two constant steps, ranks and then thresholds, so
 * nothing has to run before it is read. The map is computed afresh on each call and shares no
 * state with the tile.
 */
#include "engine/halftone.h"

#include <algorithm>
#include <cmath>

namespace {

// A 16 × 16 Bayer matrix: each cell's rank (0 ... 255) in the dispersed order.
constexpr std::array<BYTE, 256> MakeBayer() {
  std::array<BYTE, 256> ranks{};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      int rank = 0;
      // The lowest bits of x and y land in the top two bits of the rank: cells (0,0), (1,0), (0,1)
      // and (1,1) get 0, 128, 192 and 64.
      for (int bit = 0; bit < 4; ++bit) {
        const int bx = (x >> (3 - bit)) & 1;
        const int by = (y >> (3 - bit)) & 1;
        // The finest level weighs most, so neighbours differ most in rank.
        rank |= (((bx ^ by) << 1) | by) << (2 * bit);
      }
      ranks[y * 16 + x] = static_cast<BYTE>(rank);
    }
  }
  return ranks;
}

// Ranks 0 ... 255 spread over thresholds 1 ... 255.
constexpr std::array<BYTE, 256> MakeScreen() {
  std::array<BYTE, 256> screen = MakeBayer();
  // The 1 added keeps a threshold of 0 out, which black would reach; ranks 0 and 1 both give 1,
  // and 255 gives 255.
  for (BYTE& rank : screen) rank = static_cast<BYTE>(1 + rank * 254 / 255);
  return screen;
}

}  // namespace

const std::array<BYTE, 256> SCREEN = MakeScreen();

std::array<BYTE, 256> AdjustedGreys(const COLORADJUSTMENT* adjustment) {
  std::array<BYTE, 256> greys{};
  for (int i = 0; i < 256; ++i) greys[static_cast<size_t>(i)] = static_cast<BYTE>(i);
  if (adjustment == nullptr || adjustment->caSize != sizeof(COLORADJUSTMENT)) return greys;
  constexpr WORD CA_NEGATIVE = 0x0001;
  // The clamps hold black to at most 0.4 and white to at least 0.6, so the division by their
  // difference below never meets zero.
  const double black = std::clamp<int>(adjustment->caReferenceBlack, 0, 4000) / 10000.0;
  const double white = std::clamp<int>(adjustment->caReferenceWhite, 6000, 10000) / 10000.0;
  const double contrast = std::clamp<int>(adjustment->caContrast, -100, 100) / 100.0;
  const double brightness = std::clamp<int>(adjustment->caBrightness, -100, 100) / 100.0;
  double gamma = (std::clamp<int>(adjustment->caRedGamma, 2500, 65000) + std::clamp<int>(adjustment->caGreenGamma, 2500, 65000) +
                  std::clamp<int>(adjustment->caBlueGamma, 2500, 65000)) /
                 30000.0;
  for (int i = 0; i < 256; ++i) {
    double v = i / 255.0;
    v = std::clamp((v - black) / (white - black), 0.0, 1.0);
    v = std::pow(v, 1.0 / gamma);
    // Contrast turns the line about mid-grey, with slope 0 to 2, and brightness then shifts it:
    // with all else neutral, brightness 20 takes grey 100 to 151.
    v = (v - 0.5) * (1 + contrast) + 0.5 + brightness;
    v = std::clamp(v, 0.0, 1.0);
    if (adjustment->caFlags & CA_NEGATIVE) v = 1 - v;
    greys[static_cast<size_t>(i)] = static_cast<BYTE>(std::lround(v * 255));
  }
  return greys;
}
