#pragma once
// Every command of the reader's window as data: its label, its keys, its toolbar button and its
// place in the page view's context menu. The window's one key dispatch, the toolbar hints and the
// context menu read this table; the README's key table and the manual page are checked against it.
// A new command is a row here and a handler in the window.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vellumar {

enum class CommandId {
  HelpPage,
  Subjects,
  Titles,
  SearchForm,
  RandomSubject,
  Back,
  Forward,
  FindBox,
  FindInPage,
  NextMatch,
  PreviousMatch,
  CloseFindBar,
  LeaveFindField,
  ZoomIn,
  ZoomOut,
  ZoomReset,
  Print,
  ToggleBookmark,
  Bookmarks,
  HistoryPage,
  Preferences,
  OpenDatabase,
  Library,
  FindScope,
  Minimize,
  Maximize,
  Close,
};

// Key codes: a printable key is its character (letters in upper case); the others are these.
namespace keys {
inline constexpr int kF1 = 0x10001;
inline constexpr int kF3 = 0x10003;
inline constexpr int kF11 = 0x1000B;
inline constexpr int kHome = 0x10020;
inline constexpr int kLeft = 0x10021;
inline constexpr int kRight = 0x10022;
inline constexpr int kBackspace = 0x10023;
inline constexpr int kReturn = 0x10024;
inline constexpr int kTab = 0x10025;
inline constexpr int kEscape = 0x10026;
}  // namespace keys

// Modifier flags of a key press.
inline constexpr int kNoModifier = 0;
inline constexpr int kCtrl = 1;
inline constexpr int kAlt = 2;
inline constexpr int kShift = 4;

// Where a key does its command.
enum class KeyScope {
  Anywhere,          // whatever has the keyboard, a text field too
  OutsideTextField,  // only when no text field (the window's or the page's) has the keyboard
  FindField,         // only in the open find bar's field
  FindBarOpen,       // only while the find bar is open
};

struct CommandKey {
  int key = 0;
  int modifiers = kNoModifier;
  // Shift held or not makes no difference (a key that needs Shift on some keyboards: + and /).
  bool anyShift = false;
  KeyScope scope = KeyScope::Anywhere;
};

// A button of the top panel: the command buttons from the left edge, the window buttons from the
// right edge; `slot` counts from that edge, 0 first.
struct ToolbarButton {
  enum class Edge { Left, Right } edge = Edge::Left;
  int slot = 0;
};

struct Command {
  CommandId id;
  std::string_view label;  // the button's hint, the menu item's text (without its mnemonic)
  std::span<const CommandKey> keys;
  std::optional<ToolbarButton> button;
  // The hint names the first key after the label: "Find a title (Ctrl+L)".
  bool hintNamesKey = false;
  // The item's text in the page view's context menu, with its mnemonic ("_Back"); empty when the
  // command has no item there.
  std::string_view menuItem;
};

// Every command, in the order the README lists their keys.
std::span<const Command> Commands();
// The row of `id`; every id has one.
const Command& CommandOf(CommandId id);

// What the window knows when a key arrives.
struct KeyContext {
  bool findBarOpen = false;
  bool findFieldHasFocus = false;
  // Asked only when a key's command depends on it (it may ask the page): true when a text field of
  // the window or of the page has the keyboard.
  std::function<bool()> textFieldHasFocus;
};

// The command that `key` with `modifiers` runs in `context`, if any: the first row, in table order,
// with a key that matches and whose scope holds.
std::optional<CommandId> CommandForKey(int key, int modifiers, const KeyContext& context);

// A key as the documentation writes it: "Ctrl+I", "Alt+Left", "Shift+F3", "Ctrl+plus", "/".
std::string KeyName(const CommandKey& key);
// The button's hint: the label, and the first key where the row asks for it.
std::string HintOf(const Command& command);

}  // namespace vellumar
