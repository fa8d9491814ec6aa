/*
 * Translates the choices gathered in a CupsJob into NAME=VALUE strings, looking the document
 * choices up in the model. CupsAssignments owns the one output vector and passes it down: copies
 * and orientation go in first, then DocumentFields walks the model's document features and has
 * FeatureFields pick the field for each, then HoldFields adds the hold data, and the log user
 * comes last. The order matters because a later string can name a field that an earlier one has
 * set. A choice that cannot be expressed ends the whole translation with a CommandError of exit
 * code 1.
 */
#include "cups_options.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "commands.h"
#include "cups_ppd.h"
#include "modeldesc/queries.h"

namespace {

// Both limits count places as RecordText does, in 16-bit units and not in bytes: a character of
// four UTF-8 bytes uses two.
constexpr std::size_t NAME_LIMIT = 127;
constexpr std::size_t LOG_USER_LIMIT = 63;
// An inch is 72 points and 254 tenths of a millimetre, so 612 points become 2159.
constexpr double TENTHS_OF_MM_PER_POINT = 254.0 / 72.0;

std::string Assign(const char* field, long value) { return std::string(field) + "=" + std::to_string(value); }

// The number an option's invocation starts with, as the model keeps codes.
long OptionNumber(const OptionRecord& option) {
  // strtol keeps a leading minus and stops at the first character that is no digit; a missing or
  // non-numeric invocation gives 0.
  return option.invocation != nullptr ? std::strtol(option.invocation, nullptr, 10) : 0;
}

// The record's field for the code of a predefined feature, or none.
const char* CodeField(WORD featureIndex) {
  switch (featureIndex) {
    case FEATURE_MEDIA_TYPE: return "mediaType";
    case FEATURE_TONER_SAVE_MODE: return "tonerSave";
    case FEATURE_PAGE_PROTECT: return "pageProtect";
    case FEATURE_HRC: return "retLevel";
    case FEATURE_GRAPHICS_MODE: return "graphicsMode";
    case FEATURE_MULTIPLE_PAGE: return "pagesPerSheet";
    case FEATURE_BIAS_VOLT: return "transferVoltage";
    default: return nullptr;
  }
}

// The paper code of a page size: the model's Paper statement of that name.
long PaperCode(const ModelData& model, const std::string& size) {
  const FeatureRecord* papers = PredefinedFeature(model, FEATURE_PAPER);
  // A model without a Paper feature skips the loop and ends in the same error as an unknown size.
  for (const OptionRecord* paper = papers != nullptr ? papers->options : nullptr; paper != nullptr; paper = paper->next) {
    if (size == paper->name) return OptionNumber(*paper);
  }
  throw CommandError("the model has no paper code for the page size " + size, 1);
}

// The custom size in the record's tenths of a millimetre, inside the model's range.
void CustomSize(const ModelData& model, const CupsJob& job, std::vector<std::string>& out) {
  const ModelHeader& h = model.header;
  // The range is in 24.8 fixed point, hence the factor 256. The extra 256 on either side is one
  // point of slack: a minimum of 18432 (72 points) still takes 71. NaN and infinity are refused
  // first.
  const auto inRange = [](double points, const CustomParam& param) {
    return std::isfinite(points) && points > 0 && points * 256 >= param.minimum - 256 &&
           points * 256 <= param.maximum + 256;
  };
  if (h.customPageSupported == 0 || !inRange(job.customWidth, h.customParams[0]) ||
      !inRange(job.customHeight, h.customParams[1])) {
    throw CommandError("the custom page size is outside what the printer takes", 1);
  }
  out.push_back(Assign("dmPaperSize", DMPAPER_USER));
  out.push_back(Assign("dmPaperWidth", std::lround(job.customWidth * TENTHS_OF_MM_PER_POINT)));
  out.push_back(Assign("dmPaperLength", std::lround(job.customHeight * TENTHS_OF_MM_PER_POINT)));
}

// The fields one feature's choice sets.
void FeatureFields(const ModelData& model, const FeatureRecord& feature, const OptionRecord& option,
                   std::vector<std::string>& out) {
  const std::string choice = option.name;
  switch (feature.featureIndex) {
    case FEATURE_PAGE_SIZE:
      out.push_back(Assign("dmPaperSize", PaperCode(model, choice)));
      return;
    case FEATURE_INPUT_SLOT:
      out.push_back(Assign("dmDefaultSource", static_cast<long>(InputSlotBin(option.name))));
      return;
    case FEATURE_MANUAL_FEED:
      // False assigns nothing, so a source set by the input slot stands; True replaces it when
      // this feature comes later in the model.
      if (choice == "True") out.push_back(Assign("dmDefaultSource", DMBIN_MANUAL));
      return;
    case FEATURE_DUPLEX:
      // Any name other than the two duplex ones, such as None, means one-sided.
      out.push_back(Assign("dmDuplex", choice == "DuplexNoTumble" ? DMDUPLEX_VERTICAL
                                       : choice == "DuplexTumble" ? DMDUPLEX_HORIZONTAL
                                                                  : DMDUPLEX_SIMPLEX));
      return;
    case FEATURE_COLLATE:
      out.push_back(Assign("dmCollate", choice == "True" ? 1 : 0));
      return;
    case FEATURE_RESOLUTION: {
      // The name itself holds the number: 600dpi is read as 600 and set for both axes.
      const long dpi = std::strtol(option.name, nullptr, 10);
      out.push_back(Assign("dmPrintQuality", dpi));
      out.push_back(Assign("dmYResolution", dpi));
      return;
    }
    default:
      break;
  }
  if (const char* field = CodeField(feature.featureIndex)) {
    // The record keeps the codes as unsigned words: a poster's -4 is 65532.
    const long code = OptionNumber(option);
    // The transfer voltage keeps just the low byte, so a code of -4 would be 252 there.
    out.push_back(Assign(field, feature.featureIndex == FEATURE_BIAS_VOLT ? code & 0xFF : code & 0xFFFF));
  }
}

// The job's choices of the model's document features.
void DocumentFields(const ModelData& model, const CupsJob& job, std::vector<std::string>& out) {
  for (WORD position = 0; position < model.header.documentFeatureCount; ++position) {
    const FeatureRecord* feature = FeatureAt(model, position);
    if (feature == nullptr) break;
    // The lookup uses the same CupsFeatureName the PPD was written with, so a keyword marked by
    // CUPS finds its feature again. A feature without a marked choice assigns nothing.
    const auto chosen = job.choices.find(CupsFeatureName(*feature));
    if (chosen == job.choices.end()) continue;
    // This must come before the option lookup: Custom is CUPS's word for the size and need not be
    // an option of the model. No featureOptions entry is written for it.
    if (feature->featureIndex == FEATURE_PAGE_SIZE && chosen->second == "Custom") {
      CustomSize(model, job, out);
      continue;
    }
    WORD optionPosition = 0;
    const OptionRecord* option = FindFeature(feature->options, chosen->second.c_str(), optionPosition);
    if (option == nullptr) {
      throw CommandError("the printer has no choice " + chosen->second + " of " + chosen->first, 1);
    }
    // Option position 2 of feature position 5 gives featureOptions[5]=2. Features from position 64
    // on get no such entry, and the resolution is carried by its two fields alone; FeatureFields
    // still runs for both.
    if (feature->featureIndex != FEATURE_RESOLUTION && position < 64) {
      out.push_back("featureOptions[" + std::to_string(position) + "]=" + std::to_string(optionPosition));
    }
    FeatureFields(model, *feature, *option, out);
  }
}

// Keeping the job in the printer: the hold type, the PIN and the names.
void HoldFields(const CupsJob& job, std::vector<std::string>& out) {
  const auto hold = job.choices.find(CUPS_HOLD_KEYWORD);
  const std::string type = hold != job.choices.end() ? hold->second : "Off";
  // Reprint adds no type bit, so these two flags alone stand for it; the other types add their own
  // bit.
  WORD mode = HOLD_FLAG_REQUESTED | HOLD_FLAG_NAMES;
  if (type == "Off") {
    return;
  } else if (type == "Reprint") {
  } else if (type == "Secure") {
    mode |= HOLD_TYPE_SECURE;
    if (job.pin.size() != 4 || job.pin.find_first_not_of("0123456789") != std::string::npos) {
      throw CommandError("a secure job needs a PIN of four digits (-o pxdrvPin=1234)", 1);
    }
    // The digits are checked above, so the conversion cannot fail. Base 10 keeps leading zeros
    // harmless: 0042 is stored as 42.
    out.push_back("holdPin=" + std::to_string(std::strtol(job.pin.c_str(), nullptr, 10)));
  } else if (type == "Public") {
    mode |= HOLD_TYPE_PUBLIC;
  } else if (type == "Proof") {
    mode |= HOLD_TYPE_PROOF;
  } else {
    throw CommandError("the printer has no choice " + type + " of " + CUPS_HOLD_KEYWORD, 1);
  }
  out.push_back(Assign("holdMode", mode));
  out.push_back("holdUserName=" + RecordText(job.user, NAME_LIMIT));
  out.push_back("holdJobName=" + RecordText(job.jobName.empty() ? job.title : job.jobName, NAME_LIMIT));
}

// The length of the well-formed UTF-8 character at `at`, 0 when there is none.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
  // Reading past the end yields 0, which is no continuation byte, so a character cut off by the
  // end of the text fails the test below.
  const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const unsigned lead = byte(at);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4                 ? 4
                                                                      : 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  // Overlong forms, surrogates and code points past U+10FFFF.
  const unsigned second = byte(at + 1);
  // The second byte alone decides these cases: ED A0 80 would be the surrogate U+D800 and is
  // refused because A0 is above 9F.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second > 0x8F)) {
    return 0;
  }
  return length;
}

}  // namespace

std::string RecordText(const std::string& text, std::size_t limit) {
  std::string out;
  std::size_t places = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8Length(text, i);
    const auto byte = static_cast<unsigned char>(text[i]);
    if (length == 1 && (byte < 0x20 || byte == 0x7F)) {
      ++i;
      continue;
    }
    // A character beyond the 16-bit range takes two places in the record; a
    // byte that is no character (a name in another encoding) stands as '?'.
    places += length == 4 ? 2 : 1;
    // The test comes before the append, so a character is kept whole or not at all: with a limit
    // of 3, two letters and an emoji need 4 places and give just the two letters.
    if (places > limit) break;
    if (length == 0) {
      out.push_back('?');
      // Moving on by a single byte lets the next good character be found: a Latin-1 E9 followed by
      // t becomes ?t.
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

std::vector<std::string> CupsAssignments(const ModelData& model, const CupsJob& job) {
  std::vector<std::string> out;
  out.push_back(Assign("dmCopies", job.copies));
  // The reversed orientations 5 and 6 fold into plain landscape and portrait. With 0 neither line
  // applies and the field is left unassigned.
  if (job.orientation == 4 || job.orientation == 5) out.push_back(Assign("dmOrientation", 2));
  if (job.orientation == 3 || job.orientation == 6) out.push_back(Assign("dmOrientation", 1));
  DocumentFields(model, job, out);
  HoldFields(job, out);
  // The log user is assigned for every job, held or not, while holdUserName exists just for held
  // ones.
  out.push_back("jobLogUser=" + RecordText(job.user, LOG_USER_LIMIT));
  return out;
}
