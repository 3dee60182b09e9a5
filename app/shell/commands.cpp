/*
 * Holds the window's commands as one static table: each row has an id, a label, its key spans, an
 * optional toolbar slot and a menu text. Key dispatch walks the table in order and returns the
 * first row with a key that matches and a scope that holds. KeyName and HintOf turn the same rows
 * back into the text shown to the user, so a key changed here changes its hint too.
 */
#include "app/shell/commands.h"

#include <array>
#include <stdexcept>

namespace vellumar {

namespace {

using E = ToolbarButton::Edge;
using S = KeyScope;

// A key that works anywhere, a key that works only in `scope`, and either with Shift or without.
constexpr CommandKey Key(int key, int modifiers = kNoModifier) {
  // The modifiers must match exactly: Key('T', kCtrl) does not answer Ctrl+Shift+T.
  return {key, modifiers, false, S::Anywhere};
}
constexpr CommandKey Key(int key, int modifiers, KeyScope scope) { return {key, modifiers, false, scope}; }
// Sets anyShift, so the Shift bit is masked out when comparing. Ctrl+'+' then also matches when
// the keyboard needs Shift for '+'.
constexpr CommandKey ShiftOrNot(int key, int modifiers, KeyScope scope = S::Anywhere) {
  return {key, modifiers, true, scope};
}

constexpr CommandKey kHelpKeys[] = {Key(keys::kF1), Key(keys::kHome, kAlt)};
constexpr CommandKey kSubjectsKeys[] = {Key('I', kCtrl)};
constexpr CommandKey kTitlesKeys[] = {Key('T', kCtrl)};
constexpr CommandKey kSearchKeys[] = {Key('E', kCtrl)};
constexpr CommandKey kRandomKeys[] = {Key('R', kCtrl)};
// Backspace means Back only outside text fields, so the key keeps deleting text in a field.
constexpr CommandKey kBackKeys[] = {Key(keys::kLeft, kAlt),
                                    Key(keys::kBackspace, kNoModifier, S::OutsideTextField)};
constexpr CommandKey kForwardKeys[] = {Key(keys::kRight, kAlt),
                                       Key(keys::kBackspace, kShift, S::OutsideTextField)};
// The scope of '/' keeps it typeable in fields. ShiftOrNot makes it match on layouts where '/'
// needs Shift.
constexpr CommandKey kFindBoxKeys[] = {Key('L', kCtrl), Key('K', kCtrl),
                                       ShiftOrNot('/', kNoModifier, S::OutsideTextField)};
constexpr CommandKey kFindInPageKeys[] = {Key('F', kCtrl)};
// Enter is taken only in the find field, so elsewhere it reaches the page or the find box. F3
// works anywhere.
constexpr CommandKey kNextMatchKeys[] = {Key(keys::kReturn, kNoModifier, S::FindField), Key(keys::kF3)};
constexpr CommandKey kPreviousMatchKeys[] = {Key(keys::kReturn, kShift, S::FindField),
                                             Key(keys::kF3, kShift)};
constexpr CommandKey kCloseFindBarKeys[] = {Key(keys::kEscape, kNoModifier, S::FindBarOpen)};
// Shift+Tab too: the bar's buttons take no focus, so either way leads to the page.
constexpr CommandKey kLeaveFindFieldKeys[] = {ShiftOrNot(keys::kTab, kNoModifier, S::FindField)};
constexpr CommandKey kZoomInKeys[] = {ShiftOrNot('+', kCtrl), ShiftOrNot('=', kCtrl)};
constexpr CommandKey kZoomOutKeys[] = {ShiftOrNot('-', kCtrl)};
constexpr CommandKey kZoomResetKeys[] = {Key('0', kCtrl)};
constexpr CommandKey kPrintKeys[] = {Key('P', kCtrl)};
constexpr CommandKey kToggleBookmarkKeys[] = {Key('D', kCtrl)};
constexpr CommandKey kBookmarksKeys[] = {Key('B', kCtrl)};
constexpr CommandKey kHistoryPageKeys[] = {Key('H', kCtrl)};
constexpr CommandKey kPreferencesKeys[] = {Key(',', kCtrl)};
constexpr CommandKey kOpenDatabaseKeys[] = {Key('O', kCtrl)};
// Ctrl+O and Ctrl+Shift+O do not clash, because an exact match includes the Shift bit. The same
// holds for Ctrl+L (FindBox) and Ctrl+Shift+L (FindScope).
constexpr CommandKey kLibraryKeys[] = {Key('O', kCtrl | kShift)};
constexpr CommandKey kFindScopeKeys[] = {Key('L', kCtrl | kShift)};
constexpr CommandKey kMaximizeKeys[] = {Key(keys::kF11)};
constexpr CommandKey kCloseKeys[] = {Key('W', kCtrl), Key('Q', kCtrl)};

// A row: no button, no hint key, no menu item unless given.
constexpr Command Row(CommandId id, std::string_view label, std::span<const CommandKey> keys,
                      std::optional<ToolbarButton> button = std::nullopt, bool hintNamesKey = false,
                      std::string_view menuItem = {}) {
  // The spans point into the static key arrays above, so each row stays valid for the whole
  // program.
  return {id, label, keys, button, hintNamesKey, menuItem};
}

// Row order decides which command wins when two keys could both match in the same context. It is
// also the order that Commands() hands out.
const std::array kCommands = {
    Row(CommandId::HelpPage, "the help page", kHelpKeys),
    Row(CommandId::Subjects, "Subjects Index", kSubjectsKeys, ToolbarButton{E::Left, 0}),
    Row(CommandId::Titles, "Title Index", kTitlesKeys, ToolbarButton{E::Left, 1}),
    Row(CommandId::SearchForm, "Search for keywords", kSearchKeys, ToolbarButton{E::Left, 2}),
    Row(CommandId::RandomSubject, "Random subject", kRandomKeys, ToolbarButton{E::Left, 3}),
    Row(CommandId::Back, "Back", kBackKeys, ToolbarButton{E::Left, 4}, false, "_Back"),
    Row(CommandId::Forward, "Forward", kForwardKeys, ToolbarButton{E::Left, 5}, false, "_Forward"),
    Row(CommandId::FindBox, "Find a title", kFindBoxKeys, ToolbarButton{E::Left, 6}, true),
    Row(CommandId::FindInPage, "Find in page", kFindInPageKeys),
    Row(CommandId::NextMatch, "Next match", kNextMatchKeys),
    Row(CommandId::PreviousMatch, "Previous match", kPreviousMatchKeys),
    Row(CommandId::CloseFindBar, "Close the find bar", kCloseFindBarKeys),
    Row(CommandId::LeaveFindField, "On to the page", kLeaveFindFieldKeys),
    Row(CommandId::ZoomIn, "Zoom in", kZoomInKeys),
    Row(CommandId::ZoomOut, "Zoom out", kZoomOutKeys),
    Row(CommandId::ZoomReset, "Zoom back to 100 %", kZoomResetKeys),
    Row(CommandId::Print, "Print", kPrintKeys),
    Row(CommandId::ToggleBookmark, "Bookmark this article", kToggleBookmarkKeys, std::nullopt, false,
        "Boo_kmark this article"),
    Row(CommandId::Bookmarks, "Bookmarks", kBookmarksKeys),
    Row(CommandId::HistoryPage, "History", kHistoryPageKeys),
    Row(CommandId::Preferences, "Preferences", kPreferencesKeys),
    Row(CommandId::OpenDatabase, "Open a database", kOpenDatabaseKeys),
    Row(CommandId::Library, "Library", kLibraryKeys),
    Row(CommandId::FindScope, "Find in every database, or in the open one again", kFindScopeKeys),
    Row(CommandId::Minimize, "Minimize", {}, ToolbarButton{E::Right, 2}),
    Row(CommandId::Maximize, "Maximize / Restore", kMaximizeKeys, ToolbarButton{E::Right, 1}),
    Row(CommandId::Close, "Close Vellumar", kCloseKeys, ToolbarButton{E::Right, 0}),
};

bool KeyMatches(const CommandKey& entry, int key, int modifiers) {
  // Example: the row for Ctrl+'+' has anyShift set, so the mask is ~4. A press with modifiers 5
  // (Ctrl+Shift) gives 5 & ~4 = 1, which equals the row's 1 and matches.
  const int mask = entry.anyShift ? ~kShift : ~0;
  return entry.key == key && (entry.modifiers & mask) == (modifiers & mask);
}

bool ScopeHolds(KeyScope scope, const KeyContext& context) {
  switch (scope) {
    case KeyScope::Anywhere:
      return true;
    case KeyScope::OutsideTextField:
      // A window that cannot say counts as having a text field there: typing is never taken away.
      return context.textFieldHasFocus && !context.textFieldHasFocus();
    case KeyScope::FindField:
      // Both flags must hold. A stale findFieldHasFocus does not count once the bar is closed.
      return context.findBarOpen && context.findFieldHasFocus;
    case KeyScope::FindBarOpen:
      return context.findBarOpen;
  }
  return false;
}

}  // namespace

std::span<const Command> Commands() { return kCommands; }

// Does a linear search of the table. An id with no row is a programming error and throws
// std::logic_error.
const Command& CommandOf(CommandId id) {
  for (const Command& command : kCommands) {
    if (command.id == id) return command;
  }
  throw std::logic_error("A command has no row in the command table");
}

std::optional<CommandId> CommandForKey(int key, int modifiers, const KeyContext& context) {
  // Walks the rows and, within each row, its keys in order. The first key that passes both checks
  // decides.
  for (const Command& command : kCommands) {
    for (const CommandKey& entry : command.keys) {
      if (KeyMatches(entry, key, modifiers) && ScopeHolds(entry.scope, context)) return command.id;
    }
  }
  return std::nullopt;
}

std::string KeyName(const CommandKey& key) {
  std::string name;
  // The modifiers are always written in the order Ctrl, Alt, Shift. The row for the Library
  // command is therefore named "Ctrl+Shift+O".
  if ((key.modifiers & kCtrl) != 0) name += "Ctrl+";
  if ((key.modifiers & kAlt) != 0) name += "Alt+";
  if ((key.modifiers & kShift) != 0) name += "Shift+";
  switch (key.key) {
    case keys::kF1:
      return name + "F1";
    case keys::kF3:
      return name + "F3";
    case keys::kF11:
      return name + "F11";
    case keys::kHome:
      return name + "Home";
    case keys::kLeft:
      return name + "Left";
    case keys::kRight:
      return name + "Right";
    case keys::kBackspace:
      return name + "Backspace";
    case keys::kReturn:
      return name + "Enter";
    case keys::kTab:
      return name + "Tab";
    case keys::kEscape:
      return name + "Esc";
    case '+':
      return name + "plus";
    case '-':
      return name + "minus";
    case ',':
      return name + "comma";
    default:
      // Every other key code is taken as a printable character. Letters come out in upper case and
      // '/' comes out as "/". The anyShift flag is not shown.
      return name + static_cast<char>(key.key);
  }
}

std::string HintOf(const Command& command) {
  std::string hint(command.label);
  // Only the first key is named. A command without keys, such as Minimize, gets its bare label
  // even if hintNamesKey were set.
  if (command.hintNamesKey && !command.keys.empty()) hint += " (" + KeyName(command.keys.front()) + ")";
  return hint;
}

}  // namespace vellumar
