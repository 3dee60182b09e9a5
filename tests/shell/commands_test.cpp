/*
 * Checks the table of keyboard commands from every side. A parameterized table feeds a key, its
 * modifiers and the find-bar and text-field state into CommandForKey and compares the command it
 * picks. Further tests check that the text-field question is asked only when a key needs it, that
 * no key sits twice in one scope, and where the toolbar buttons and context-menu items sit. The
 * second half reads README.md and the manual page, pulls out the key names each one lists through
 * SplitList, IsKey and MacroText, and requires both sets to equal the names KeyName gives for the
 * table's keys, so the documents and the table cannot drift apart.
 */
#include "app/shell/commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vellumar::test {
namespace {

// --- The one key dispatch ---------------------------------------------------------------------

struct KeyCase {
  // Names the case in failure output through PrintTo below.
  const char* label;
  int key;
  int modifiers;
  // Whether the find bar is open and whether its field has focus are given as plain values, while
  // textField reaches the dispatch only through the callback built in the test body.
  bool findBarOpen;
  bool findFieldHasFocus;
  bool textField;
  // std::nullopt means the key runs no command and is left to the page or to the focused field.
  std::optional<CommandId> expected;
};

// gtest finds this PrintTo by argument-dependent lookup, so a failing case prints its label rather
// than the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.label; }

class KeyDispatch : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDispatch, RunsTheCommandOfTheKeyWhereItsScopeHolds) {
  const KeyCase& c = GetParam();
  // The third member is a callable, not a bool: the lambda captures c by reference and answers
  // only when CommandForKey calls it.
  KeyContext context{c.findBarOpen, c.findFieldHasFocus, [&] { return c.textField; }};
  EXPECT_EQ(CommandForKey(c.key, c.modifiers, context), c.expected);
}

// Ctrl+Shift+I, Ctrl+Shift+0 and Ctrl+Shift+D must map to nothing, so a row bound to Ctrl alone
// does not also answer when Shift is added; Ctrl+plus is the one row here that needs both.
constexpr int kCtrlShift = kCtrl | kShift;

// Backspace and Slash act only when textField is false, Enter and Tab only when the find field has
// focus, and Esc only when the bar is open. Enter with focus claimed but the bar closed gives
// nothing. F3 gives NextMatch even with the bar closed. Rows such as AltHome, CtrlL and CtrlW set
// textField to true to show that those keys still act inside a field.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyDispatch,
    ::testing::Values(
        KeyCase{"F1", keys::kF1, kNoModifier, false, false, false, CommandId::HelpPage},
        KeyCase{"ShiftF1IsNothing", keys::kF1, kShift, false, false, false, std::nullopt},
        KeyCase{"AltHome", keys::kHome, kAlt, false, false, true, CommandId::HelpPage},
        KeyCase{"CtrlI", 'I', kCtrl, false, false, true, CommandId::Subjects},
        KeyCase{"CtrlShiftIIsNothing", 'I', kCtrlShift, false, false, false, std::nullopt},
        KeyCase{"CtrlT", 'T', kCtrl, false, false, false, CommandId::Titles},
        KeyCase{"CtrlE", 'E', kCtrl, false, false, false, CommandId::SearchForm},
        KeyCase{"CtrlR", 'R', kCtrl, false, false, false, CommandId::RandomSubject},
        KeyCase{"AltLeftInATextField", keys::kLeft, kAlt, false, false, true, CommandId::Back},
        KeyCase{"AltRight", keys::kRight, kAlt, false, false, false, CommandId::Forward},
        KeyCase{"Backspace", keys::kBackspace, kNoModifier, false, false, false, CommandId::Back},
        KeyCase{"ShiftBackspace", keys::kBackspace, kShift, false, false, false, CommandId::Forward},
        KeyCase{"BackspaceInATextFieldIsTheField's", keys::kBackspace, kNoModifier, false, false, true,
                std::nullopt},
        KeyCase{"CtrlBackspaceIsNothing", keys::kBackspace, kCtrl, false, false, false, std::nullopt},
        KeyCase{"CtrlL", 'L', kCtrl, false, false, true, CommandId::FindBox},
        KeyCase{"CtrlK", 'K', kCtrl, false, false, false, CommandId::FindBox},
        KeyCase{"Slash", '/', kNoModifier, false, false, false, CommandId::FindBox},
        KeyCase{"ShiftSlash", '/', kShift, false, false, false, CommandId::FindBox},
        KeyCase{"SlashInATextFieldIsTheField's", '/', kNoModifier, false, false, true, std::nullopt},
        KeyCase{"CtrlSlashIsNothing", '/', kCtrl, false, false, false, std::nullopt},
        KeyCase{"CtrlF", 'F', kCtrl, false, false, false, CommandId::FindInPage},
        KeyCase{"F3OpensOrSteps", keys::kF3, kNoModifier, false, false, false, CommandId::NextMatch},
        KeyCase{"ShiftF3", keys::kF3, kShift, true, false, false, CommandId::PreviousMatch},
        KeyCase{"EnterInTheFindField", keys::kReturn, kNoModifier, true, true, true, CommandId::NextMatch},
        KeyCase{"ShiftEnterInTheFindField", keys::kReturn, kShift, true, true, true,
                CommandId::PreviousMatch},
        KeyCase{"EnterElsewhereIsThePage's", keys::kReturn, kNoModifier, true, false, false, std::nullopt},
        KeyCase{"EnterWithTheBarClosed", keys::kReturn, kNoModifier, false, true, false, std::nullopt},
        KeyCase{"EscWithTheBarOpen", keys::kEscape, kNoModifier, true, false, false, CommandId::CloseFindBar},
        KeyCase{"EscWithTheBarClosed", keys::kEscape, kNoModifier, false, false, false, std::nullopt},
        KeyCase{"TabInTheFindField", keys::kTab, kNoModifier, true, true, true, CommandId::LeaveFindField},
        KeyCase{"ShiftTabInTheFindField", keys::kTab, kShift, true, true, true, CommandId::LeaveFindField},
        KeyCase{"TabInThePage", keys::kTab, kNoModifier, true, false, false, std::nullopt},
        KeyCase{"CtrlPlus", '+', kCtrlShift, false, false, true, CommandId::ZoomIn},
        KeyCase{"CtrlEquals", '=', kCtrl, false, false, false, CommandId::ZoomIn},
        KeyCase{"CtrlMinus", '-', kCtrl, false, false, false, CommandId::ZoomOut},
        KeyCase{"Ctrl0", '0', kCtrl, false, false, false, CommandId::ZoomReset},
        KeyCase{"CtrlShift0IsNothing", '0', kCtrlShift, false, false, false, std::nullopt},
        KeyCase{"CtrlP", 'P', kCtrl, false, false, false, CommandId::Print},
        KeyCase{"CtrlD", 'D', kCtrl, false, false, true, CommandId::ToggleBookmark},
        KeyCase{"CtrlB", 'B', kCtrl, false, false, false, CommandId::Bookmarks},
        KeyCase{"CtrlH", 'H', kCtrl, false, false, true, CommandId::HistoryPage},
        KeyCase{"CtrlComma", ',', kCtrl, false, false, false, CommandId::Preferences},
        KeyCase{"CtrlShiftDIsNothing", 'D', kCtrlShift, false, false, false, std::nullopt},
        KeyCase{"F11", keys::kF11, kNoModifier, false, false, false, CommandId::Maximize},
        KeyCase{"CtrlW", 'W', kCtrl, false, false, true, CommandId::Close},
        KeyCase{"CtrlQ", 'Q', kCtrl, false, false, false, CommandId::Close},
        KeyCase{"PlainLetterIsTyping", 'Q', kNoModifier, false, false, false, std::nullopt}));

TEST(KeyDispatch, AsksAboutTextFieldsOnlyForTheKeysThatDependOnThem) {
  int asked = 0;
  KeyContext context{false, false, [&] {
                       ++asked;
                       return false;
                     }};
  EXPECT_EQ(CommandForKey('I', kCtrl, context), CommandId::Subjects);
  EXPECT_EQ(asked, 0) << "asking the page costs a script run";
  EXPECT_EQ(CommandForKey(keys::kBackspace, kNoModifier, context), CommandId::Back);
  EXPECT_EQ(asked, 1);
}

// A value-initialized KeyContext cannot answer the text-field question, and Backspace then yields
// nothing rather than Back, as if a field had focus.
TEST(KeyDispatch, AWindowThatCannotSayKeepsTheKeyForTheField) {
  EXPECT_EQ(CommandForKey(keys::kBackspace, kNoModifier, KeyContext{}), std::nullopt);
}

// The scope number is part of each name, so one key may appear on rows of different scopes; only a
// repeat within the same scope fails.
TEST(CommandTable, EveryKeyRunsOneCommandOnly) {
  std::set<std::string> seen;
  for (const Command& command : Commands()) {
    for (const CommandKey& key : command.keys) {
      // set::insert returns false in .second when the name is already present, which is what flags
      // the duplicate row.
      const std::string name = KeyName(key) + " scope " + std::to_string(static_cast<int>(key.scope));
      EXPECT_TRUE(seen.insert(name).second) << name << " is on two rows";
    }
  }
}

// Right-edge slots put Close at 0, Maximize at 1 and Minimize at 2, while the left edge runs from
// Subjects at 0 to FindBox at 6.
TEST(CommandTable, ButtonsKeepTheirHintsAndPlaces) {
  struct Expected {
    CommandId id;
    const char* hint;
    ToolbarButton::Edge edge;
    int slot;
  };
  using E = ToolbarButton::Edge;
  for (const Expected& e :
       {Expected{CommandId::Subjects, "Subjects Index", E::Left, 0},
        Expected{CommandId::Titles, "Title Index", E::Left, 1},
        Expected{CommandId::SearchForm, "Search for keywords", E::Left, 2},
        Expected{CommandId::RandomSubject, "Random subject", E::Left, 3},
        Expected{CommandId::Back, "Back", E::Left, 4}, Expected{CommandId::Forward, "Forward", E::Left, 5},
        Expected{CommandId::FindBox, "Find a title (Ctrl+L)", E::Left, 6},
        Expected{CommandId::Minimize, "Minimize", E::Right, 2},
        Expected{CommandId::Maximize, "Maximize / Restore", E::Right, 1},
        Expected{CommandId::Close, "Close Vellumar", E::Right, 0}}) {
    const Command& command = CommandOf(e.id);
    // ASSERT returns from the whole test, so the button-> dereferences below are never reached for
    // a command without a button.
    ASSERT_TRUE(command.button.has_value()) << e.hint;
    EXPECT_EQ(HintOf(command), e.hint);
    EXPECT_EQ(command.button->edge, e.edge) << e.hint;
    EXPECT_EQ(command.button->slot, e.slot) << e.hint;
  }
}

// Items are gathered in table order and compared as an ordered vector, so moving a row reorders
// the menu and fails here.
TEST(CommandTable, TheContextMenuHasBackForwardAndTheBookmark) {
  std::vector<std::string> items;
  for (const Command& command : Commands()) {
    if (!command.menuItem.empty()) items.emplace_back(command.menuItem);
  }
  EXPECT_EQ(items, (std::vector<std::string>{"_Back", "_Forward", "Boo_kmark this article"}));
}

// --- The documentation against the table ------------------------------------------------------

std::string ReadText(const std::string& path) {
  // Binary mode returns the bytes unchanged, and the runtime_error carries the path, so a missing
  // document fails the test with its name.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Splits "a, b, c" into its items, blanks around them dropped.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  // The condition uses <= so the item after the last separator is still taken. "F1, Alt+Home"
  // yields "F1", start becomes 4, then "Alt+Home" runs to the end, start becomes 10 and the loop
  // stops. An empty text gives one blank item, which is dropped, so the result is empty.
  while (start <= text.size()) {
    // Only a comma followed by a blank separates items; a comma without one stays inside its item.
    std::size_t end = text.find(", ", start);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(start, end - start);
    const auto first = item.find_first_not_of(' ');
    const auto last = item.find_last_not_of(' ');
    if (first != std::string::npos) items.push_back(item.substr(first, last - first + 1));
    // Adding 2 steps over the ", " separator; after the last item start passes the end and the
    // loop ends.
    start = end + 2;
  }
  return items;
}

// Mouse buttons and the wheel are listed beside the keys; they are not keys of the table.
bool IsKey(const std::string& item) {
  // The match is case-sensitive and on substrings, so "mouse back" and "Ctrl with the wheel turned
  // away" are both dropped.
  return item.find("mouse") == std::string::npos && item.find("wheel") == std::string::npos;
}

// Scope is left out here, so a key that sits on rows of several scopes is listed once, as the
// documents list it.
std::set<std::string> TableKeys() {
  std::set<std::string> names;
  for (const Command& command : Commands()) {
    for (const CommandKey& key : command.keys) names.insert(KeyName(key));
  }
  return names;
}

// The first column of the table under "Keys" in the README.
std::set<std::string> ReadmeKeys(const std::string& readme) {
  std::set<std::string> names;
  // If the heading is absent, find returns npos and substr throws std::out_of_range, which fails
  // the test.
  std::istringstream lines(readme.substr(readme.find("| Key | Does |")));
  std::string line;
  std::getline(lines, line);  // the heading
  std::getline(lines, line);  // the rule under it
  // The table ends at the first line that does not start with "| ", such as the blank line after
  // it.
  while (std::getline(lines, line) && line.starts_with("| ")) {
    // Takes the text between the leading "| " and the next " |": "| F1, Alt+Home | help |" gives
    // "F1, Alt+Home".
    const std::string first = line.substr(2, line.find(" |", 2) - 2);
    for (const std::string& item : SplitList(first)) {
      if (IsKey(item)) names.insert(item);
    }
  }
  return names;
}

// The arguments of a font macro line (".B a", ".BR a \", \" b") run together, as troff sets them.
std::string MacroText(const std::string& line) {
  std::string text;
  // Starting at the first blank drops the macro name itself. Tracing .BR F1 ", " Alt+Home gives
  // "F1", then the quoted ", ", then "Alt+Home", that is "F1, Alt+Home".
  std::size_t i = line.find(' ');
  while (i != std::string::npos && i < line.size()) {
    if (line[i] == ' ') {
      ++i;
    } else if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      text += line.substr(i + 1, close - i - 1);
      // A quote that is never closed takes the rest of the line, and i becomes npos, which ends
      // the loop.
      i = close == std::string::npos ? close : close + 1;
    } else {
      const std::size_t blank = line.find(' ', i);
      text += line.substr(i, blank - i);
      // An unquoted word runs to the next blank; at the line's end find returns npos and the loop
      // stops.
      i = blank;
    }
  }
  return text;
}

// The tags of the KEYS section of the manual page: the line after each .TP.
std::set<std::string> ManualKeys(const std::string& manual) {
  std::set<std::string> names;
  // The section runs from ".SH KEYS" to the next ".SH " heading; with no later heading end is npos
  // and substr takes the rest of the page.
  const std::size_t begin = manual.find(".SH KEYS\n");
  const std::size_t end = manual.find("\n.SH ", begin + 1);
  std::istringstream lines(manual.substr(begin, end - begin));
  std::string line;
  bool tag = false;
  while (std::getline(lines, line)) {
    if (tag) {
      for (const std::string& item : SplitList(MacroText(line))) {
        if (IsKey(item)) names.insert(item);
      }
    }
    // tag is set after the line is handled, so only the single line right after each .TP is read
    // as a tag; description lines are skipped.
    tag = line == ".TP";
  }
  return names;
}

TEST(KeysDocumentation, ReadmeListsExactlyTheTablesKeys) {
  // Adding a key to the table or removing one from it means changing the README's key table the
  // same way, or the two sets differ.
  EXPECT_EQ(ReadmeKeys(ReadText(std::string(VELLUMAR_SOURCE_DIR) + "/README.md")), TableKeys());
}

TEST(KeysDocumentation, ManualPageListsExactlyTheTablesKeys) {
  // The manual page must follow the table in the same way as the README.
  EXPECT_EQ(ManualKeys(ReadText(std::string(VELLUMAR_SOURCE_DIR) + "/docs/vellumar.1")), TableKeys());
}

// Ctrl+J is in neither document's key set from the table, yet both readers report it, so the
// equality tests above would catch a documented key that the table lacks. The blank line ends the
// README table. The third manual tag gives "Ctrl+plus, Ctrl+=, Ctrl with the wheel turned away",
// and its last item is dropped by IsKey.
TEST(KeysDocumentation, TheReadersSeeAKeyMissingFromTheTable) {
  const std::string readme =
      "| Key | Does |\n|---|---|\n| F1, Alt+Home | help |\n| Ctrl+J, mouse back | x |\n\n";
  EXPECT_EQ(ReadmeKeys(readme), (std::set<std::string>{"F1", "Alt+Home", "Ctrl+J"}));
  const std::string manual =
      ".SH KEYS\n.TP\n.BR F1 \", \" Alt+Home\nThe help page.\n.TP\n.B Ctrl+J\nx\n"
      ".TP\n.BR Ctrl+plus \", \" Ctrl+= \", Ctrl with the wheel turned away\"\nZoom in.\n.SH FILES\n";
  EXPECT_EQ(ManualKeys(manual), (std::set<std::string>{"F1", "Alt+Home", "Ctrl+J", "Ctrl+plus", "Ctrl+="}));
}

}  // namespace
}  // namespace vellumar::test
