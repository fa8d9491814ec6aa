// pxdrv model check: a conformance check of a model description file. The
// file goes through the driver's own reader and dispatcher, statement by
// statement, so that what the check calls dropped or ignored is exactly what
// the driver drops or ignores; the parsed model is then checked for what the
// loader and the queries need.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "model_blocks.h"
#include "modeldesc/dispatch.h"
#include "modeldesc/features.h"
#include "modeldesc/keyword_table.h"
#include "modeldesc/parse_model.h"
#include "modeldesc/statement.h"
#include "output.h"

namespace {
using json = nlohmann::ordered_json;

// Line 0 stands for the file as a whole (a statement that is missing).
struct Finding {
  DWORD line;
  // True makes the exit code 2; false marks a warning, which alone gives 1.
  bool error;
  std::string message;
};

// Usual keywords of the format that the driver has no use for: kept for other
// readers of the file, so they are no finding.
constexpr const char* IGNORED_KEYWORDS[] = {
    "PPD-Adobe",         "FormatVersion",        "PCFileName",            "Manufacturer",
    "Product",           "ModelName",            "ShortNickName",         "PSVersion",
    "Throughput",        "Copyright",            "DefaultColorSpace",     "DefaultFont",
    "DefaultImageableArea", "DefaultPaperDimension", "DefaultPageRegion", "DefaultOutputOrder",
    "DefaultHalftoneType",
};

constexpr char DEFAULT_PREFIX[] = "Default";
// sizeof counts the terminating zero, so one is taken off: 8 - 1 = 7.
constexpr std::size_t DEFAULT_PREFIX_LENGTH = sizeof DEFAULT_PREFIX - 1;

bool IsIgnoredKeyword(const std::string& keyword) {
  return std::any_of(std::begin(IGNORED_KEYWORDS), std::end(IGNORED_KEYWORDS),
                     [&](const char* ignored) { return keyword == ignored; });
}

// Searching backwards from position 0 can match only at the start, so this is a plain prefix test.
bool StartsWithDefault(const std::string& keyword) { return keyword.rfind(DEFAULT_PREFIX, 0) == 0; }

// Takes off one asterisk at most, so "*Duplex" and "Duplex" both give "Duplex"; an empty name
// stays empty.
std::string WithoutAsterisk(const char* name) { return *name == '*' ? name + 1 : name; }

// "*Main Option" as the file writes it.
std::string Written(const Statement& statement) {
  // Only the main and option keywords are shown; the translation and the value are left out of
  // messages.
  std::string text = std::string("*") + statement.mainKeyword;
  if (statement.optionKeyword[0] != '\0') text += std::string(" ") + statement.optionKeyword;
  return text;
}

// What a statement lacks for the syntax class of its keyword.
std::string ExpectedForm(const Statement& statement, WORD syntaxClass) {
  const bool wantsOption = (syntaxClass & SYNTAX_OPTION) != 0;
  // True when an option keyword is there but not wanted, or wanted but not there.
  if ((statement.optionKeyword[0] != '\0') != wantsOption) {
    return wantsOption ? "it needs an option keyword" : "it takes no option keyword";
  }
  // The option part is right by now, so what remains at fault is the value. Callers ask only after
  // MatchesSyntaxClass has refused the statement.
  switch (syntaxClass & SYNTAX_VALUE_MASK) {
    case SYNTAX_QUOTED:
      return "it needs a quoted value";
    case SYNTAX_QUOTED_OR_STRING:
      return "it needs a value";
    default:
      return "it needs an unquoted, non-empty value";
  }
}

// Where a statement that names an option stands outside the block of its
// feature: known only once the whole file has said which features it opens.
struct Outside {
  // Kept so that the finding can still name the statement's line when it is made at the end of the
  // file.
  DWORD line;
  std::string feature;
  std::string written;
  bool ignored;  // the driver takes a keyword of its table anywhere, any other not
};

// Call Read first, then Finish if Read returned true, then Findings. Read feeds the statements to
// the driver's dispatcher, which fills the parse context, and notes beside it the lines that the
// context does not keep. Finish walks the finished context and uses those notes to give its
// findings a line.
class ModelCheck {
 public:
  explicit ModelCheck(ParseContext& context) : context_(context) {}

  // Reads and dispatches every statement; false when the driver could not read
  // the file at all.
  bool Read(ModelReader& reader, Statement& statement) {
    for (;;) {
      ParseStatus status = ReadStatement(statement, reader);
      if (status == PARSE_END_OF_FILE) {
        // A keyword left in the statement at the end of the file shows that the reader was still
        // in the middle of one.
        if (statement.mainKeyword[0] != '\0') {
          Error(statement.line, "the file ends inside *" + std::string(statement.mainKeyword) +
                                    " (an unclosed quote, or no line end after the last line): the driver loses it");
        }
        return true;
      }
      // The reader cannot go on from here, so the result is false and the checks of the whole
      // model are left out: they would complain of statements that were never reached.
      if (status == PARSE_NO_ROOM) return TooLong(statement);
      if (status == PARSE_SYNTAX_ERROR) {
        // One broken statement does not end the check; the reader carries on with the next.
        Error(statement.line, statement.mainKeyword[0] == '\0'
                                  ? "an asterisk without a keyword: the reader drops the line"
                                  : "*" + std::string(statement.mainKeyword) +
                                        ": the keyword part is broken (not \"*Main Option/Translation: value\"): the "
                                        "reader drops the statement");
        continue;
      }
      Take(statement);
    }
  }

  // The checks of the parsed model, after the last statement.
  void Finish() {
    if (!openName_.empty()) Warning(openLine_, "*OpenUI *" + openName_ + " has no *CloseUI");
    for (const Outside& outside : outsides_) {
      // With no such feature opened anywhere, an ignored statement is just an unknown keyword, and
      // one the driver took needs no finding. If the feature is opened somewhere, even further
      // down, the statement belongs in its block: an error when the driver ignored it, a warning
      // when it took it.
      if (opened_.count(outside.feature) == 0) {
        if (outside.ignored) Warning(outside.line, "unknown keyword " + outside.written + ": the driver ignores it");
      } else if (outside.ignored) {
        Error(outside.line, outside.written + " stands outside the *OpenUI/*CloseUI of " + outside.feature +
                                ": the driver ignores it");
      } else {
        Warning(outside.line, outside.written + " stands outside the *OpenUI/*CloseUI of " + outside.feature);
      }
    }
    CheckRequired();
    CheckPageSizes();
    CheckFeatures();
    CheckConstraints();
  }

  std::vector<Finding> Findings() {
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return findings_;
  }

 private:
  void Error(DWORD line, std::string message) { findings_.push_back({line, true, std::move(message)}); }
  void Warning(DWORD line, std::string message) { findings_.push_back({line, false, std::move(message)}); }

  // The separator keeps different pairs apart: without it "AB" with "C" and "A" with "BC" would
  // share one key.
  static std::string Key(const std::string& main, const std::string& option) { return main + '\x01' + option; }

  // The line noted for `key`; 0 when none was.
  template <class Key>
  static DWORD LineOf(const std::map<Key, DWORD>& lines, const Key& key) {
    auto found = lines.find(key);
    // Passing the 0 on to a finding turns it into one about the file as a whole.
    return found != lines.end() ? found->second : 0;
  }

  // The reader stops at a name of 41 characters: the one it was collecting
  // is the last that has any.
  bool TooLong(const Statement& statement) {
    // The names are tried from the last part of the statement to the first: a translation that has
    // text was the one being read, else the option keyword, else the main keyword.
    std::string what = "the keyword *" + std::string(statement.mainKeyword);
    if (statement.translation[0] != '\0') {
      what = "the translation of " + Written(statement);
    } else if (statement.optionKeyword[0] != '\0') {
      what = "the option keyword of *" + std::string(statement.mainKeyword);
    }
    // The status also stands for a lack of memory. If none of the three names has reached the
    // limit, no name can have been too long, so memory is the cause.
    if (std::strlen(statement.mainKeyword) < KEYWORD_MAX && std::strlen(statement.optionKeyword) < KEYWORD_MAX &&
        std::strlen(statement.translation) < KEYWORD_MAX) {
      throw CommandError("out of memory while reading the model file", 1);
    }
    Error(statement.line, what + " is longer than " + std::to_string(KEYWORD_MAX) +
                              " characters: the driver cannot read the file");
    // Always false, so that Read can return the result directly.
    return false;
  }

  // Handles one statement in three steps: decide whether it stands outside its block, let the
  // driver dispatch it, then note what later checks need. The first step uses the block open
  // before this statement, so it must come before openName_ changes.
  void Take(Statement& statement) {
    // Copied first because dispatching may change the statement, as the handler that trims the
    // value does.
    const std::string main = statement.mainKeyword;
    const std::string option = statement.optionKeyword;
    // Query keywords, which begin with a question mark, are neither dispatched nor noted.
    if (main[0] == '?') return;
    const int row = FindKeyword(main.c_str());
    // While the block of Duplex is open, "Duplex" is one of its options and "DefaultDuplex" its
    // default; both are known there even without a row in the keyword table.
    const bool inBlock = !openName_.empty() && main == openName_;
    const bool defaultOfOpen = !openName_.empty() && main == DEFAULT_PREFIX + openName_;
    if (row < 0 && !inBlock && !defaultOfOpen && !IsIgnoredKeyword(main)) {
      // A default is filed under its feature, so "DefaultDuplex" waits for Duplex. The length test
      // keeps a bare "Default" from becoming an empty feature name.
      const bool isDefault = StartsWithDefault(main) && main.size() > DEFAULT_PREFIX_LENGTH;
      outsides_.push_back({statement.line, isDefault ? main.substr(DEFAULT_PREFIX_LENGTH) : main,
                           Written(statement), true});
    } else if (row >= 0 && !option.empty() && (KEYWORD_TABLE[row].syntaxClass & SYNTAX_OPTION) != 0 && !inBlock) {
      // A keyword of the table that takes an option is noted too. If its name is not that of an
      // opened feature, Finish drops the note without a finding.
      outsides_.push_back({statement.line, main, Written(statement), false});
    }
    // Remembered so that a new constraint can be told by a changed pointer after the dispatch.
    const ConstraintRecord* lastConstraint = context_.lastConstraint;
    const ParseStatus status = DispatchStatement(context_, statement);
    if (status == PARSE_NO_ROOM) throw CommandError("out of memory while reading the model file", 1);
    if (status == PARSE_SYNTAX_ERROR) {
      // The syntax class applies to keywords of the table outside an open block of the same name.
      // When the form fits the class, or no class applies, only the general reason is left.
      const std::string reason = row >= 0 && !inBlock && !MatchesSyntaxClass(statement, KEYWORD_TABLE[row].syntaxClass)
                                     ? ExpectedForm(statement, KEYWORD_TABLE[row].syntaxClass)
                                     : "its value or translation is not understood";
      Error(statement.line, "the driver drops " + Written(statement) + ": " + reason);
      // A dropped statement leaves no notes: it does not count as given, opens no block and sets
      // no default.
      return;
    }
    // Ignored keywords are noted as well, and CheckRequired depends on it: ModelName and
    // PCFileName are found only through these notes.
    NoteRepeat(statement, row);
    if (main == "OpenUI" || main == "JCLOpenUI") {
      if (!openName_.empty()) {
        Warning(statement.line, "*" + main + " *" + WithoutAsterisk(option.c_str()) + " inside the block of *" +
                                    openName_ + " (line " + std::to_string(openLine_) + "), which has no *CloseUI");
      }
      // The new block replaces one that is still open, as blocks are not nested here. The option
      // is written with its asterisk, as in "*OpenUI *Duplex", and is kept without it to compare
      // with main keywords.
      openName_ = WithoutAsterisk(option.c_str());
      openLine_ = statement.line;
      // emplace keeps the line of the first opening if a feature is opened twice.
      opened_.emplace(openName_, statement.line);
    } else if (main == "CloseUI" || main == "JCLCloseUI") {
      // The handler has cut the value's trailing blanks.
      if (WithoutAsterisk(statement.value) == openName_) {
        // Both closing keywords end whichever block is open, as only the name is compared. On a
        // mismatch the block stays open.
        openName_.clear();
      } else {
        Warning(statement.line, "*" + main + ": " + statement.value + " closes no open block");
      }
    } else if (defaultOfOpen || (row >= 0 && KEYWORD_TABLE[row].handler == HandleDefault)) {
      std::string feature = main.substr(DEFAULT_PREFIX_LENGTH);
      // The dispatcher files the JCL resolution's default under Resolution.
      if (feature == "JCLResolution") feature = PredefinedFeatureName(FEATURE_RESOLUTION);
      // The first default's line is kept; findings about the default point to it.
      defaults_.emplace(feature, statement.line);
    } else if (main == "UIConstraints" && context_.lastConstraint != lastConstraint) {
      constraints_[context_.lastConstraint] = statement.line;
    }
    // Catches each keyword that the table assigns to the page size feature, not just *PageSize
    // itself.
    if (row >= 0 && KEYWORD_TABLE[row].featureIndex == FEATURE_PAGE_SIZE && !option.empty()) {
      pageSizes_.emplace(option, statement.line);
      lastGiven_[Key(main, option)] = statement.line;
    }
  }

  // A repeated option, or a repeated keyword that counts once: the driver
  // keeps one of them.
  void NoteRepeat(const Statement& statement, int row) {
    const std::string key = Key(statement.mainKeyword, statement.optionKeyword);
    // If the key is already there, emplace changes nothing and returns the older entry, whose line
    // the warning quotes.
    auto [first, isNew] = given_.emplace(key, statement.line);
    if (isNew) return;
    const bool repeats = row >= 0 && (KEYWORD_TABLE[row].syntaxClass & SYNTAX_REPEAT) != 0;
    if (statement.optionKeyword[0] == '\0' && (row < 0 || repeats)) return;
    Warning(statement.line, Written(statement) + " is given again (first at line " +
                                std::to_string(first->second) + "); only one of them counts");
  }

  // Finds only statements without an option keyword, since the key is made with an empty one.
  bool Given(const char* keyword) const { return given_.count(Key(keyword, "")) != 0; }

  void CheckRequired() {
    const ModelHeader& header = context_.header;
    // The nickname is read from the parsed header; the two names below are on the ignored list, so
    // the notes of the statements are asked instead.
    if (header.nickName == nullptr) Error(0, "no *NickName: the driver tells the model by it");
    for (const char* keyword : {"ModelName", "PCFileName"}) {
      if (!Given(keyword)) Error(0, std::string("no *") + keyword);
    }
    // Zero covers both a missing version and one written as zero.
    if (header.fileVersion == 0) {
      Error(0, "no non-zero *FileVersion: the printing preferences cannot tell whether the compiled copy is fresh");
    }
    const FeatureRecord* pageSizes = header.predefinedFeatures[FEATURE_PAGE_SIZE];
    // The default is looked at only when there are options, so a model without page sizes gets one
    // finding here, not two.
    if (pageSizes == nullptr || pageSizes->options == nullptr) {
      Error(0, "no *PageSize options");
    } else if (pageSizes->defaultOption == nullptr) {
      Error(0, "no *DefaultPageSize");
    }
  }

  // An area the loader would cut to the paper or replace: it must lie inside
  // the portrait paper with its corners in order. Turning for landscape
  // (Plus90 or Minus90) moves the paper with its area, so an area inside the
  // portrait paper stays inside the turned one and one check covers both.
  void CheckArea(const char* keyword, const std::string& name, const ImageableArea& area, Fixed width,
                 Fixed height) {
    // The area in the record comes from the last such statement, so that line is the one to
    // report.
    const DWORD line = LineOf(lastGiven_, Key(keyword, name));
    // Equal corners count as empty too: a left and right edge both at 18 enclose nothing. The
    // paper is compared only when the corners are in order.
    if (area.lowerLeftX >= area.upperRightX || area.lowerLeftY >= area.upperRightY) {
      Error(line, std::string("*") + keyword + " " + name + " is empty (its corners are not in order)");
    } else if (area.upperRightX > width || area.upperRightY > height) {
      Error(line, std::string("*") + keyword + " " + name + " reaches outside its paper (" + Points(width) + " by " +
                      Points(height) + ")");
    }
  }

  static std::string Points(Fixed value) {
    char text[32];
    // Converts 1/256 point to points: 152320 gives "595" and 128 gives "0.5".
    std::snprintf(text, sizeof text, "%g", value / 256.0);
    return text;
  }

  void CheckPageSizes() {
    const FeatureRecord* pageSizes = context_.header.predefinedFeatures[FEATURE_PAGE_SIZE];
    // CheckRequired has already reported the missing feature.
    if (pageSizes == nullptr) return;
    for (const OptionRecord* option = pageSizes->options; option != nullptr; option = option->next) {
      // The cast holds only for the list of the page size feature, whose options are the larger
      // record that starts with the common one.
      const auto& page = *reinterpret_cast<const PageSizeOptionRecord*>(option);
      const std::string name = option->name;
      const DWORD line = LineOf(pageSizes_, name);
      if (option->invocation == nullptr) Error(line, "page size " + name + " has no *PageSize statement");
      // Either measure being zero counts as no dimension. The area checks below need both, or each
      // area would seem to reach outside a paper of no size.
      const bool dimensions = page.paperWidth != 0 && page.paperHeight != 0;
      if (!dimensions) Error(line, "page size " + name + " has no *PaperDimension (width and height)");
      // Asks the notes and not the record, as a record of zeros would not tell a missing area from
      // an empty one.
      if (lastGiven_.count(Key("ImageableArea", name)) == 0) {
        Error(line, "page size " + name + " has no *ImageableArea");
      } else if (dimensions) {
        CheckArea("ImageableArea", name, page.imageableArea, page.paperWidth, page.paperHeight);
      }
      // The landscape area is optional: leaving it out is no finding, but one that is given must
      // fit the portrait paper like the other.
      if (dimensions && lastGiven_.count(Key("ImageableAreaL", name)) != 0) {
        CheckArea("ImageableAreaL", name, page.imageableAreaL, page.paperWidth, page.paperHeight);
      }
    }
  }

  void CheckFeatures() {
    for (const FeatureRecord* feature = context_.header.features; feature != nullptr; feature = feature->next) {
      const std::string name = feature->name;
      const DWORD defaultLine = LineOf(defaults_, name);
      if (feature->options == nullptr) {
        Error(defaultLine != 0 ? defaultLine : LineOf(opened_, name), "feature " + name + " has no options");
      } else if (feature->defaultOption != nullptr &&
                 FindNamedOption(context_, feature, feature->defaultOption) == nullptr) {
        Error(defaultLine, "the default " + std::string(feature->defaultOption) + " of " + name +
                               " names no option of it");
      }
    }
  }

  // Which part of a constraint's choice names nothing; empty when it is sound.
  std::string AbsentChoice(const char* featureName, const char* optionName) const {
    const FeatureRecord* feature = FindNamedFeature(context_, featureName);
    if (feature == nullptr) return std::string("feature ") + featureName + ", which the model lacks";
    // A null option name means that the constraint is about the feature as a whole, so finding the
    // feature is enough.
    if (optionName != nullptr && FindNamedOption(context_, feature, optionName) == nullptr) {
      return std::string("option ") + optionName + ", which " + featureName + " lacks";
    }
    return {};
  }

  void CheckConstraints() {
    for (const ConstraintRecord* record = context_.header.constraints; record != nullptr; record = record->next) {
      // Both sides are checked on their own, so one constraint can give two findings on the same
      // line.
      for (const std::string& absent : {AbsentChoice(record->firstFeature, record->firstOption),
                                        AbsentChoice(record->secondFeature, record->secondOption)}) {
        if (!absent.empty()) Error(LineOf(constraints_, record), "*UIConstraints names " + absent + ": it is void");
      }
    }
  }

  // Borrowed, and filled by the dispatcher during Read; it must outlive this object, as
  // constraints_ holds addresses of its records.
  ParseContext& context_;
  std::vector<Finding> findings_;
  std::string openName_;  // the OpenUI or JCLOpenUI block in progress, predefined features included
  // Has a meaning only while openName_ is not empty.
  DWORD openLine_ = 0;
  std::map<std::string, DWORD> opened_;     // feature → its first OpenUI
  std::vector<Outside> outsides_;
  std::map<std::string, DWORD> given_;      // "main\1option" → first line taken
  std::map<std::string, DWORD> lastGiven_;  // page size statements → last line taken (the last one counts)
  std::map<std::string, DWORD> pageSizes_;  // page size → its first statement
  std::map<std::string, DWORD> defaults_;   // feature → its first default
  std::map<const ConstraintRecord*, DWORD> constraints_;
};

// These three deleters let unique_ptr release the driver's objects through its own functions, also
// when a check throws.
struct ContextDeleter {
  void operator()(ParseContext* context) const { FreeParseContext(context); }
};
struct ReaderDeleter {
  void operator()(ModelReader* reader) const { CloseModelReader(reader); }
};
struct StatementDeleter {
  void operator()(Statement* statement) const { FreeStatement(statement); }
};

std::vector<Finding> CheckModelFile(const std::filesystem::path& file) {
  // The bytes are not used; the call is there for its clear errors on an unreadable or empty file.
  ReadModelText(file);
  const std::u16string name = ModelPath(file);
  std::unique_ptr<ParseContext, ContextDeleter> context(CreateParseContext(name.c_str()));
  std::unique_ptr<ModelReader, ReaderDeleter> reader(OpenModelReader(name.c_str(), nullptr));
  std::unique_ptr<Statement, StatementDeleter> statement(CreateStatement());
  if (context == nullptr || reader == nullptr || statement == nullptr) {
    throw CommandError("cannot read " + file.string() + ": out of memory, or the file went away", 2);
  }
  ModelCheck check(*context);
  // After a failed Read the findings are still returned: those made so far, with the name that was
  // too long.
  if (check.Read(*reader, *statement)) check.Finish();
  return check.Findings();
}

void PrintFindings(const std::string& file, const std::vector<Finding>& findings, bool asJson) {
  std::string out;
  if (asJson) {
    // Both arrays are created at once, so a file without findings still prints them, empty.
    json report{{"file", file}, {"errors", json::array()}, {"warnings", json::array()}};
    for (const Finding& finding : findings) {
      report[finding.error ? "errors" : "warnings"].push_back({{"line", finding.line}, {"message", finding.message}});
    }
    // Text from the model file may not be valid UTF-8; the replace handler puts a replacement
    // character there, where the default one would throw.
    out = report.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  } else {
    for (const Finding& finding : findings) {
      out += file + ":" + std::to_string(finding.line) + ": " + (finding.error ? "error" : "warning") + ": " +
             finding.message + "\n";
    }
  }
  WriteStdout(out, "the findings");
  const bool errors = std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.error; });
  // The report is out by now, so only an exit code is thrown, which main returns without printing
  // a message. Errors outrank warnings: one error among five warnings gives 2.
  if (errors) throw CommandExit{2};
  if (!findings.empty()) throw CommandExit{1};
}

constexpr char CHECK_FOOTER[] =
    "One finding a line, FILE:LINE: error|warning: message (line 0: the file as a whole);\n"
    "--json prints {\"file\", \"errors\": [{\"line\", \"message\"}], \"warnings\": [...]}.\n"
    "Errors are what the driver drops, ignores against the file's intent or cannot use;\n"
    "warnings what it takes anyway. docs/model-files.md lists the checks.\n"
    "Exit code 0 when clean, 1 with warnings only, 2 with errors or when FILE cannot be read.";

}  // namespace

static RegisterCommands reg([](CLI::App& app) {
  auto& group = CommandGroup(app, "model", "Read, check and compile model description files");
  // Both values are shared with the callback, since CLI11 writes to them through references after
  // this function has returned.
  auto file = std::make_shared<std::string>();
  auto asJson = std::make_shared<bool>(false);
  auto* check =
      group.add_subcommand("check", "Check a model description file against the format and the driver's needs");
  check->footer(CHECK_FOOTER);
  check->add_option("FILE", *file, "model description file (.PPD)")->required();
  check->add_flag("--json", *asJson, "print the findings as one JSON object");
  check->callback([file, asJson] { PrintFindings(*file, CheckModelFile(*file), *asJson); });
});
