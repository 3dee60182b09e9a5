#pragma once
// The main window: a frameless frame with the top panel (caption, command and window buttons),
// the web view and the bottom strip. The reader's behaviour lives in app/shell; this class only
// lays out the controls and forwards their events.
#include <wx/frame.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/find_box.h"
#include "app/shell/find_in_page.h"
#include "app/shell/history.h"
#include "app/shell/reader.h"
#include "app/wx/web_view_ops.h"
#include "app/wx/window_ops.h"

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
class WebBrowser;

class TForm_Main : public wxFrame, public ShellHost {
 public:
  TForm_Main();
  ~TForm_Main() override;

  // Runs once the window is on screen: the window-manager set-up and the initial focus.
  void AfterShow();

  // ShellHost
  void ShowErrorMessage(const std::string& message) override;
  void RequestQuit() override;

 private:
  void CreateControls();
  void LayOut();
  WindowEdge EdgeAt(const wxPoint& position) const;

  void FormCreate();
  void Panel_TopMouseDown(wxMouseEvent& event);
  void Button_MaximizeClick();
  void Button_MinimizeClick();
  void Button_CloseClick();
  void Button_SubjectsClick();
  void Button_TitlesClick();
  void Button_SearchClick();
  void Button_HelpClick();
  void Button_FindClick();
  void FindBoxClosed(bool focusPage);
  void RunFullTextSearch(const std::string& text);
  void OnCharHook(wxKeyEvent& event);
  void ShowHelp();
  void Button_BackClick();
  void Button_ForwardClick();
  void UpdateHistoryButtons();
  void BindHistoryMouseButtons(wxWindow* window);
  // A key pressed anywhere in the window; true when it was a command's.
  bool OnKey(int key, int modifiers);
  bool TextFieldHasFocus();

  // Zoom: one step in `direction` (+1 larger, -1 smaller), or back to 100 % for 0.
  void Zoom(int direction);
  void Print();

  // Find in page.
  void OpenFindBar();
  void CloseFindBar();
  void FindTextChanged(const wxString& text);
  void FindNext(bool forward);
  void MatchesFound(unsigned matches);
  void ShowMatchCount();
  void WebBeforeNavigate2(wxWebViewEvent& event);
  void WebLoaded(wxWebViewEvent& event);
  void WebLoadFailed(wxWebViewEvent& event);
  void WebNewWindow(wxWebViewEvent& event);
  void StartFullText();
  void FullTextProgress(FullTextState state, int percent);

  void OnCloseWindow(wxCloseEvent& event);
  // Closes now, or once the reader's call that is running has returned.
  void CloseWhenFree();
  void RunReaderCall(const std::function<void()>& call);
  void RunCommand(const std::function<void()>& command);
  std::optional<std::string> RunReaderScript(const std::string& script);
  // Called while a page is produced: lets the window handle its events and gives up the page
  // when a close was asked for meanwhile.
  void KeepResponsive();
  bool NavigationAllowed(const std::string& url, NavigationCause cause);

  void OnSize(wxSizeEvent& event);
  void OnPaint(wxPaintEvent& event);
  void OnMarginMouseDown(wxMouseEvent& event);
  void OnMarginMotion(wxMouseEvent& event);

  GradientPanel* Panel_Top = nullptr;
  GradientPanel* Panel_Bottom = nullptr;
  IndexProgress* Progress_Index = nullptr;  // on Panel_Bottom while the index is built
  GradientButton* Button_Subjects = nullptr;
  GradientButton* Button_Titles = nullptr;
  GradientButton* Button_Search = nullptr;
  GradientButton* Button_Help = nullptr;
  GradientButton* Button_Find = nullptr;
  GradientButton* Button_Back = nullptr;
  GradientButton* Button_Forward = nullptr;
  GradientButton* Button_Minimize = nullptr;
  GradientButton* Button_Maximize = nullptr;
  GradientButton* Button_Close = nullptr;
  wxWebView* Web = nullptr;
  FindPanel* findPanel_ = nullptr;
  FindBar* findBar_ = nullptr;

  bool IsMaximized = false;
  bool trace_ = false;
  // Set by Search for keywords: the form's field takes the keyboard once search.html has loaded.
  bool focusKeywordFieldOnLoad_ = false;
  // Depth of reader calls in progress; a close asked for meanwhile waits for them to return.
  int busy_ = 0;
  // True while a reader call lets the event loop run (waiting for a script, producing a large page):
  // commands and page navigations that arrive then are not started inside it.
  bool inNestedLoop_ = false;
  bool closeRequested_ = false;
  std::unique_ptr<web_view_ops::RemoteLoadBlock> remoteBlock_;
  std::unique_ptr<WebBrowser> browser_;
  std::unique_ptr<BrowsingHistory> history_;
  std::unique_ptr<view_ops::PageFinder> finder_;
  MatchCounter matches_;
  int zoom_ = 100;  // per cent, for every page until the program ends
  std::unique_ptr<Reader> reader_;
  std::unique_ptr<FindBox> findBox_;
};

}  // namespace vellumar
