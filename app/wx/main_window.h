#pragma once
// The main window: the top panel (caption, command and window buttons), the page view and the
// bottom strip in a frameless frame. It lays the controls out and wires their events to the reader
// (app/shell); the commands come from the command table, the chrome from FramelessFrame, the page
// view from CreatePageView, the find bar's logic from FindInPage and the re-entrancy rules from
// CallGuard.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/call_guard.h"
#include "app/shell/commands.h"
#include "app/shell/find_box.h"
#include "app/shell/find_in_page.h"
#include "app/shell/history.h"
#include "app/shell/memory.h"
#include "app/shell/reader.h"
#include "app/wx/frameless_frame.h"
#include "app/wx/web_view_ops.h"
#include "store/preferences.h"
#include "store/store.h"

class wxWebView;
class wxWebViewEvent;

namespace vellumar {

class FindPanel;
namespace view_ops {
class PageFinder;
}

class FindBar;
class GradientButton;
class GradientPanel;
class IndexProgress;
class Toolbar;
class WebBrowser;

class TForm_Main : public FramelessFrame, public ShellHost, private FindBarView {
 public:
  // `databaseFile`: the database to open instead of the one beside the program (empty: that one).
  explicit TForm_Main(std::string databaseFile = {});
  ~TForm_Main() override;

  // Runs once the window is on screen: the window-manager set-up and the initial focus.
  void AfterShow();

  // ShellHost
  void ShowErrorMessage(const std::string& message) override;
  void RequestQuit() override;

 private:
  void CreateControls();
  void WireReader();
  void LayOut();
  void FormCreate();

  // The command table's rows.
  void Run(CommandId id);
  bool OnKey(int key, int modifiers);
  bool TextFieldHasFocus();
  void ShowHelp();
  void ChooseDatabase();
  void GoBack();
  void GoForward();
  void ShowFindBox();
  void FindBoxClosed(bool focusPage);
  void RunFullTextSearch(const std::string& text);
  void UpdateHistoryButtons();
  void BindHistoryMouseButtons(wxWindow* window);
  void Zoom(int direction);
  // The reader's memory: a line in the bottom panel, the window's place, the preferences.
  void Say(const std::string& line);
  void RestorePlace();
  void SavePlace();
  void ShowPreferences();
  void ExportMemory(wxWindow* parent);
  void ImportMemory(wxWindow* parent);
  void RunMemoryCommand(const std::function<void()>& command);

  // FindBarView
  void ShowFindBar(bool shown) override;
  bool FindBarShown() const override;
  void FocusFindField() override;
  void FocusPage() override;
  std::string FindText() const override;
  void ShowMatchCount(const std::string& text) override;

  void WebBeforeNavigate2(wxWebViewEvent& event);
  void WebLoaded(wxWebViewEvent& event);
  void WebLoadFailed(wxWebViewEvent& event);
  void WebNewWindow(wxWebViewEvent& event);
  void StartFullText();
  // Ctrl+Shift+L: the find box over every database of the library, or over the open one again.
  void ToggleFindScope();
  std::string FindScopeSaved();
  static constexpr const char* kFindScopeSetting = "find.scope";
  void FullTextProgress(FullTextState state, int percent);

  void OnCloseWindow(wxCloseEvent& event);
  // Closes now, or once the reader's call that is running has returned.
  void CloseWhenFree();
  std::optional<std::string> RunReaderScript(const std::string& script);
  bool NavigationAllowed(const std::string& url, NavigationCause cause);

  GradientPanel* Panel_Top = nullptr;
  GradientPanel* Panel_Bottom = nullptr;
  IndexProgress* Progress_Index = nullptr;  // on Panel_Bottom while the index is built
  std::unique_ptr<Toolbar> toolbar_;
  wxWebView* Web = nullptr;
  FindPanel* findPanel_ = nullptr;
  FindBar* findBar_ = nullptr;

  // The reader's memory, opened before anything else so that the page colours and the window's place
  // are known when the controls are made; a store that cannot be used is a NullStore.
  std::unique_ptr<Store> store_;
  std::string storeMessage_;  // said once the window shows: the store was set aside or is only read
  Preferences preferences_;
  std::optional<WindowPlace> place_;
  wxRect normalRect_;  // the window's rectangle when last neither maximized nor minimized
  bool placeSaved_ = false;

  // Set by Search for keywords: the form's field takes the keyboard once search.html has loaded.
  bool focusKeywordFieldOnLoad_ = false;
  CallGuard guard_;
  std::unique_ptr<web_view_ops::RemoteLoadBlock> remoteBlock_;
  std::unique_ptr<WebBrowser> browser_;
  std::unique_ptr<BrowsingHistory> history_;
  std::unique_ptr<view_ops::PageFinder> finder_;
  std::unique_ptr<FindInPage> findInPage_;
  int zoom_ = 100;            // per cent, for every page until the program ends
  std::string databaseFile_;  // given on the command line; empty: the database beside the program
  std::unique_ptr<Reader> reader_;
  std::unique_ptr<FindBox> findBox_;
  std::unique_ptr<ReaderMemory> memory_;
};

}  // namespace vellumar
