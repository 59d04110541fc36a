#pragma once
// Checks one demo script by loading it through VLM_Script with an observer
// and a check listener, then reading its wiring as each frame reads it.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "check/demo_check.h"
#include "script/box_contract.h"
#include "script/VLM_Script.h"

// "(the engine stops: "MESSAGE")" and the like.
std::string describeStop(const EngineStop& stop);
// "(the engine stops: "MESSAGE")": a fatal message quoted.
std::string engineStopsWith(const std::string& message);

// The nearest of `candidates` to `word`, or "" when none is near.
std::string nearestName(std::string_view word, const std::vector<std::string>& candidates);

class ScriptChecker : public ScriptObserver, public CheckListener {
 public:
  // `shownAs` names the script in the findings.
  ScriptChecker(std::string shownAs, std::vector<Finding>& findings);
  // Loads `fileName` (relative to the current folder) and checks it.
  void run(const std::string& fileName);

  // ScriptObserver
  void scriptTooLarge() override;
  void sectionMissing(std::string_view header) override;
  void endMarkerMissing(std::string_view header, size_t headerAt, std::string_view endMarker) override;
  void declaration(DeclarationKind kind, std::string_view keyword, size_t keywordAt, std::string_view name,
                   size_t nameAt, std::string_view params, size_t paramsAt) override;
  void declarationStopped(const EngineStop& stop) override;
  void skippedWord(std::string_view word, size_t at) override;

  // CheckListener
  void engineMessage(const std::string& caption, const std::string& message) override;
  void explain(const std::string& why, int line) override;
  void problem(Severity severity, const std::string& text) override;

 private:
  struct Declared {
    std::string keyword;
    std::string params;
    size_t at = 0;  // the name, or the keyword when the name is missing
    bool failed = false;
    bool used = false;
    // Surfaces: declared by a size (empty until a box draws), drawn into by
    // some line, and the first line that reads it.
    bool bySize = false;
    bool drawnInto = false;
    size_t firstReadAt = std::string::npos;
    std::string firstReader;
  };
  using Table = std::map<std::string, Declared, std::less<>>;

  void add(size_t at, Severity severity, const std::string& text);
  // A section that is missing or not ended: its names cannot be told apart.
  void markBroken(std::string_view header);
  void checkWiringLine(size_t lineAt, const WiringLine& line, VLM_Surface& screen);
  void checkSizes(size_t at, std::string_view boxName, const std::string& keyword, const WiringLine& line,
                  const VLM_Surface& screen);
  void markWordsUsed(size_t lineAt);
  void warnUnused(const Table& table, const char* what, const char* hint);
  void warnUndrawnSurfaces();
  void warnSecondHeaders();
  void checkSwitches(size_t lineAt, const std::string& who, const BoxContract& contract, const WiringLine& line);
  // "`name` (KEYWORD)": the declaration being created.
  std::string thing() const;
  size_t trackerTableAt() const;
  std::string takeExplanation(const std::string& fallback);
  std::vector<std::string> namesOf(const Table& table) const;
  size_t findNearWord(std::string_view wanted, size_t from) const;

  std::string shownAs_;
  std::vector<Finding>& findings_;
  VLM_Script script_;
  std::set<DeclarationKind> brokenSections_;
  bool wiringBroken_ = false;
  Table boxes_, functions_, surfaces_;
  // The declaration being created: where its findings go.
  DeclarationKind kind_ = DeclarationKind::Box;
  Declared* current_ = nullptr;
  std::string currentKeyword_;
  std::string currentName_;
  std::string currentParams_;
  size_t currentParamsAt_ = 0;
  size_t currentAt_ = 0;
  bool swallowedMarker_ = false;  // an end marker stood in a parameter text
  // By function name: true while a switch found never on is still to be reported.
  std::map<std::string, bool, std::less<>> switchNeverOn_;
  std::string why_;
  int commentLine_ = 0;  // line of the last comment-like word reported
};
