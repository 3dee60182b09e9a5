#include "app/wx/main_window.h"

#include <wx/dcclient.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/shell/address.h"
#include "app/shell/platform.h"
#include "app/shell/zoom.h"
#include "app/wx/error_box.h"
#include "app/wx/find_bar.h"
#include "app/wx/find_panel.h"
#include "app/wx/gradient.h"
#include "app/wx/gradient_button.h"
#include "app/wx/gradient_panel.h"
#include "app/wx/index_progress.h"
#include "app/wx/page_focus.h"
#include "app/wx/view_ops.h"
#include "app/wx/web_browser.h"
#include "pages/help_page.h"
#include "pages/page_names.h"
#include "search/search_page.h"

namespace vellumar {

namespace {

constexpr const char* kTitle = "Vellumar for Windows";
// The sizing frame around the client area: 4 pixels on each side, as the designed 592-pixel
// client area inside the 600-pixel window has.
constexpr int kFrame = 4;
// Near a corner, the margin resizes in both directions.
constexpr int kCorner = 12;
constexpr int kTopHeight = 26;
constexpr int kBottomHeight = 12;
// Distances of the window buttons' left edges from the top panel's right edge.
constexpr int kMinimizeFromRight = 66;
constexpr int kMaximizeFromRight = 43;
constexpr int kCloseFromRight = 20;
// The form-reading script answers in milliseconds; a page that keeps the engine busy longer
// than this makes the submission fail instead of freezing the window.
constexpr std::chrono::milliseconds kScriptLimit{2000};
// The engine compiles the offline rules in a few milliseconds; the first page waits for them.
constexpr std::chrono::milliseconds kRulesLimit{5000};

// Thrown out of a page's production when the window is closed meanwhile.
struct PageAbandoned {};

long long MonotonicMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

TForm_Main::TForm_Main()
    : wxFrame(nullptr, wxID_ANY, kTitle, wxDefaultPosition, wxSize(600, 400),
              wxBORDER_NONE | wxRESIZE_BORDER | wxCLIP_CHILDREN | wxTAB_TRAVERSAL),
      trace_(std::getenv("VELLUMAR_TRACE") != nullptr) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  SetFont(SansSerifFont(11));
  CreateControls();
  SetMinSize(wxSize(600, 400));
  SetSize(600, 400);
  Centre(wxBOTH);
  LayOut();

  Bind(wxEVT_SIZE, &TForm_Main::OnSize, this);
  Bind(wxEVT_PAINT, &TForm_Main::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &TForm_Main::OnMarginMouseDown, this);
  Bind(wxEVT_MOTION, &TForm_Main::OnMarginMotion, this);
  Bind(wxEVT_CLOSE_WINDOW, &TForm_Main::OnCloseWindow, this);

  FormCreate();
}

TForm_Main::~TForm_Main() {
  // The worker reports to this window: it stops while the window is still whole.
  if (reader_) reader_->StopFullText();
}

void TForm_Main::CreateControls() {
  // Creation order is the tab order: Panel_Top, Web, Panel_Bottom; no button takes the focus.
  // A desktop that prefers a dark appearance gets dark panels and pages.
  const bool dark = window_ops::DesktopPrefersDark();
  const PanelColours& panels = dark ? kNightPanel : kSkyPanel;
  Panel_Top = new GradientPanel(this, kTitle, panels);
  Button_Subjects =
      new GradientButton(Panel_Top, wxPoint(2, 2), kNeoGrass, "", Picture::Subjects, "Subjects Index");
  Button_Titles =
      new GradientButton(Panel_Top, wxPoint(26, 2), kNeoGrass, "", Picture::Titles, "Title Index");
  Button_Search =
      new GradientButton(Panel_Top, wxPoint(50, 2), kNeoGrass, "", Picture::Search, "Search for keywords");
  Button_Help =
      new GradientButton(Panel_Top, wxPoint(74, 2), kNeoGrass, "", Picture::Random, "Random subject");
  Button_Back = new GradientButton(Panel_Top, wxPoint(98, 2), kNeoGrass, "", Picture::Back, "Back");
  Button_Forward = new GradientButton(Panel_Top, wxPoint(122, 2), kNeoGrass, "", Picture::Forward, "Forward");
  Button_Find =
      new GradientButton(Panel_Top, wxPoint(146, 2), kNeoGrass, "", Picture::Find, "Find a title (Ctrl+L)");
  Button_Minimize = new GradientButton(Panel_Top, wxPoint(526, 2), kNeoSun, "_", Picture::None, "Minimize");
  Button_Maximize =
      new GradientButton(Panel_Top, wxPoint(549, 2), kNeoSky, "O", Picture::None, "Maximize / Restore");
  Button_Close =
      new GradientButton(Panel_Top, wxPoint(572, 2), kNeoRose, "x", Picture::None, "Close Vellumar");

  // Before the web view exists: a database page may not leave anything behind in the user's home,
  // and pages are drawn without a compositor.
  web_view_ops::KeepWebsiteDataInMemory();
  web_view_ops::PaintWithoutCompositing();
  web_view_ops::RefuseUnrequestedNavigations([this](const std::string& url) {
    if (trace_) std::fprintf(stderr, "[%lld] refused navigation %s\n", MonotonicMilliseconds(), url.c_str());
  });
  Web = wxWebView::New(this, wxID_ANY);
  void* native = Web->GetNativeBackend();
  window_ops::AppendUserAgentToken(native, "Vellumar");
  web_view_ops::DisablePageScripts(native);
  web_view_ops::GuardNavigations(native, [this](const std::string& url, NavigationCause cause) {
    return NavigationAllowed(url, cause);
  });
  remoteBlock_ = web_view_ops::BlockRemoteSubresources(native, kRulesLimit);
  if (!remoteBlock_) std::fprintf(stderr, "vellumar: remote loads could not be blocked\n");
  if (trace_ && !web_view_ops::IsEphemeral(native)) std::fprintf(stderr, "website data is not ephemeral\n");
  if (dark) view_ops::ShowPagesDark(native);
  // Until the engine's process has started and painted, the place of the page shows the ground the
  // page will have, not the window's grey.
  Web->SetBackgroundColour(dark ? Rgb(view_ops::kDarkPageGround) : *wxWHITE);
  Panel_Bottom = new GradientPanel(this, "", panels);
  Progress_Index = new IndexProgress(Panel_Bottom, panels);
  Progress_Index->Hide();
  findBar_ = new FindBar(this, panels);
  findBar_->Hide();
  findBar_->onTextChanged = [this](const wxString& text) { FindTextChanged(text); };
  findBar_->onNext = [this] { FindNext(true); };
  findBar_->onPrevious = [this] { FindNext(false); };
  findBar_->onClose = [this] { CloseFindBar(); };

  Button_Subjects->SetClickAction([this] { Button_SubjectsClick(); });
  Button_Titles->SetClickAction([this] { Button_TitlesClick(); });
  Button_Search->SetClickAction([this] { Button_SearchClick(); });
  Button_Help->SetClickAction([this] { Button_HelpClick(); });
  Button_Back->SetClickAction([this] { Button_BackClick(); });
  Button_Forward->SetClickAction([this] { Button_ForwardClick(); });
  Button_Find->SetClickAction([this] { Button_FindClick(); });
  Button_Minimize->SetClickAction([this] { Button_MinimizeClick(); });
  Button_Maximize->SetClickAction([this] { Button_MaximizeClick(); });
  Button_Close->SetClickAction([this] { Button_CloseClick(); });

  Panel_Top->Bind(wxEVT_LEFT_DOWN, &TForm_Main::Panel_TopMouseDown, this);
  Panel_Top->Bind(wxEVT_MIDDLE_DOWN, &TForm_Main::Panel_TopMouseDown, this);
  Panel_Top->Bind(wxEVT_RIGHT_DOWN, &TForm_Main::Panel_TopMouseDown, this);
  Panel_Top->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { Button_MaximizeClick(); });

  Web->Bind(wxEVT_WEBVIEW_NAVIGATING, &TForm_Main::WebBeforeNavigate2, this);
  Web->Bind(wxEVT_WEBVIEW_LOADED, &TForm_Main::WebLoaded, this);
  Web->Bind(wxEVT_WEBVIEW_NEWWINDOW, &TForm_Main::WebNewWindow, this);
  Web->Bind(wxEVT_WEBVIEW_ERROR, &TForm_Main::WebLoadFailed, this);

  browser_ = std::make_unique<WebBrowser>(
      *Web, [this](const std::string& script) { return RunReaderScript(script); });
  // The reader asks for its pages through the history, which records them.
  history_ = std::make_unique<BrowsingHistory>(*browser_, *browser_);
  reader_ = std::make_unique<Reader>(*history_, *this);
  reader_->database().SetProgressHook([this] { KeepResponsive(); });
  history_->Attach(*reader_);
  history_->onChange = [this] { UpdateHistoryButtons(); };
  UpdateHistoryButtons();
  view_ops::RouteContextMenuHistory(
      Web->GetNativeBackend(),
      {[this] { return history_->CanGoBack(); }, [this] { return history_->CanGoForward(); },
       [this] { Button_BackClick(); }, [this] { Button_ForwardClick(); }});
  window_ops::InterceptKeys(*this, [this](int key, int modifiers) { return OnKey(key, modifiers); });
  BindHistoryMouseButtons(this);
  view_ops::RouteControlWheel(Web->GetNativeBackend(), [this](int direction) { Zoom(direction); });
  finder_ = std::make_unique<view_ops::PageFinder>(
      Web->GetNativeBackend(), [this](unsigned matches) { MatchesFound(matches); },
      [this] {
        if (trace_) std::fprintf(stderr, "[%lld] find-highlight\n", MonotonicMilliseconds());
      });
  // The page's own widget takes every mouse button before wx hears of it.
  view_ops::RouteMouseHistoryButtons(
      Web->GetNativeBackend(), [this] { Button_BackClick(); }, [this] { Button_ForwardClick(); });

  // Created last, so that it lies over the page.
  findBox_ =
      std::make_unique<FindBox>(*reader_, [this](const std::string& text) { RunFullTextSearch(text); });
  findPanel_ = new FindPanel(this, *findBox_, [this](bool focusPage) { FindBoxClosed(focusPage); });
  findPanel_->SetTrace(trace_);
  Bind(wxEVT_CHAR_HOOK, &TForm_Main::OnCharHook, this);
}

void TForm_Main::BindHistoryMouseButtons(wxWindow* window) {
  // Mouse events do not travel up to the parent: every control of the window hears the side buttons.
  window->Bind(wxEVT_AUX1_DOWN, [this](wxMouseEvent&) { Button_BackClick(); });
  window->Bind(wxEVT_AUX2_DOWN, [this](wxMouseEvent&) { Button_ForwardClick(); });
  for (wxWindow* child : window->GetChildren()) BindHistoryMouseButtons(child);
}

void TForm_Main::UpdateHistoryButtons() {
  Button_Back->SetDimmed(!history_->CanGoBack());
  Button_Forward->SetDimmed(!history_->CanGoForward());
}

bool TForm_Main::OnKey(int key, int modifiers) {
  const bool alt = modifiers == wxMOD_ALT;
  const bool findOpen = findBar_->IsShown();
  const bool ctrl = (modifiers & ~wxMOD_SHIFT) == wxMOD_CONTROL;
  if (modifiers == wxMOD_CONTROL && key == 'F') {
    OpenFindBar();
  } else if (ctrl && (key == '+' || key == '=')) {
    Zoom(+1);
  } else if (ctrl && key == '-') {
    Zoom(-1);
  } else if (modifiers == wxMOD_CONTROL && key == '0') {
    Zoom(0);
  } else if (modifiers == wxMOD_CONTROL && key == 'P') {
    Print();
  } else if (key == WXK_F3 && (modifiers & ~wxMOD_SHIFT) == 0) {
    if (!findOpen) OpenFindBar();
    FindNext(modifiers != wxMOD_SHIFT);
  } else if (findOpen && key == WXK_RETURN && (modifiers & ~wxMOD_SHIFT) == 0 && findBar_->FieldHasFocus()) {
    FindNext(modifiers != wxMOD_SHIFT);
  } else if (findOpen && key == WXK_TAB && (modifiers & ~wxMOD_SHIFT) == 0 && findBar_->FieldHasFocus()) {
    // From the find field, Tab goes on to the page (the bar's buttons take no focus).
    window_ops::FocusWebView(Web->GetNativeBackend());
  } else if (findOpen && key == WXK_ESCAPE && modifiers == 0) {
    CloseFindBar();
  } else if ((key == WXK_F1 && modifiers == 0) || (alt && key == WXK_HOME)) {
    ShowHelp();
  } else if (modifiers == wxMOD_CONTROL && key == 'I') {
    Button_SubjectsClick();
  } else if (modifiers == wxMOD_CONTROL && key == 'T') {
    Button_TitlesClick();
  } else if (modifiers == wxMOD_CONTROL && key == 'E') {
    Button_SearchClick();
  } else if (modifiers == wxMOD_CONTROL && key == 'R') {
    Button_HelpClick();
  } else if (key == WXK_F11 && modifiers == 0) {
    Button_MaximizeClick();
  } else if (modifiers == wxMOD_CONTROL && (key == 'W' || key == 'Q')) {
    Button_CloseClick();
  } else if (alt && key == WXK_LEFT) {
    Button_BackClick();
  } else if (alt && key == WXK_RIGHT) {
    Button_ForwardClick();
  } else if (key == WXK_BACK && (modifiers & ~wxMOD_SHIFT) == 0 && !TextFieldHasFocus()) {
    if (modifiers == wxMOD_SHIFT) {
      Button_ForwardClick();
    } else {
      Button_BackClick();
    }
  } else {
    return false;
  }
  return true;
}

void TForm_Main::Zoom(int direction) {
  zoom_ = direction == 0 ? kDefaultZoom : NextZoom(zoom_, direction);
  Web->SetZoomFactor(zoom_ / 100.0);
  if (trace_) std::fprintf(stderr, "[%lld] zoom %d\n", MonotonicMilliseconds(), zoom_);
}

void TForm_Main::Print() {
  if (trace_) std::fprintf(stderr, "[%lld] print\n", MonotonicMilliseconds());
  // The desktop's print dialog, for the page shown.
  Web->Print();
}

void TForm_Main::OpenFindBar() {
  if (!findBar_->IsShown()) {
    Panel_Bottom->Hide();
    findBar_->Show();
    finder_->SetMarking(true);
    LayOut();
  }
  findBar_->FocusField();
}

void TForm_Main::CloseFindBar() {
  if (!findBar_->IsShown()) return;
  finder_->Finish();
  finder_->SetMarking(false);
  findBar_->Hide();
  Panel_Bottom->Show();
  LayOut();
  Web->SetFocus();
}

void TForm_Main::FindTextChanged(const wxString& text) {
  if (text.empty()) {
    finder_->Finish();
    matches_.Clear();
    ShowMatchCount();
    return;
  }
  const wxScopedCharBuffer utf8 = text.utf8_str();
  const std::string bytes(utf8.data(), utf8.length());
  if (trace_) std::fprintf(stderr, "[%lld] find-typed %s\n", MonotonicMilliseconds(), bytes.c_str());
  matches_.Searching();
  finder_->Search(bytes, FindMatchesCase(bytes));
}

void TForm_Main::FindNext(bool forward) {
  if (findBar_->Text().empty()) return;
  if (forward) {
    finder_->Next();
    matches_.Next();
  } else {
    finder_->Previous();
    matches_.Previous();
  }
  ShowMatchCount();
}

void TForm_Main::MatchesFound(unsigned matches) {
  matches_.Found(static_cast<int>(matches));
  ShowMatchCount();
}

void TForm_Main::ShowMatchCount() {
  const std::string text = matches_.Text();
  findBar_->SetCountText(text);
  if (trace_) std::fprintf(stderr, "[%lld] find-count %s\n", MonotonicMilliseconds(), text.c_str());
}

bool TForm_Main::TextFieldHasFocus() {
  const wxWindow* focus = FindFocus();
  if (focus != nullptr && focus != Web && wxDynamicCast(focus, wxTextCtrl) != nullptr) return true;
  // A page that cannot be asked gets the key: typing must never be lost to a page change.
  try {
    return browser_->EditableHasFocus();
  } catch (...) {
    return true;
  }
}

void TForm_Main::LayOut() {
  const wxSize size = GetClientSize();
  const int width = std::max(0, size.x - 2 * kFrame);
  const int height = std::max(0, size.y - 2 * kFrame);
  Panel_Top->SetSize(kFrame, kFrame, width, kTopHeight);
  // The find bar, while it is open, takes the bottom panel's place.
  const int bottom = findBar_->IsShown() ? FindBar::kHeight : kBottomHeight;
  Panel_Bottom->SetSize(kFrame, kFrame + height - kBottomHeight, width, kBottomHeight);
  // Inside the panel's one-pixel edge.
  Progress_Index->SetSize(1, 1, std::max(0, width - 2), kBottomHeight - 2);
  findBar_->SetSize(kFrame, kFrame + height - FindBar::kHeight, width, FindBar::kHeight);
  Web->SetSize(kFrame, kFrame + kTopHeight, width, std::max(0, height - kTopHeight - bottom));
  Button_Minimize->Move(width - kMinimizeFromRight, 2);
  Button_Maximize->Move(width - kMaximizeFromRight, 2);
  Button_Close->Move(width - kCloseFromRight, 2);
  if (findPanel_ != nullptr) findPanel_->SetPageArea(Web->GetRect());
}

void TForm_Main::AfterShow() {
  window_ops::SetUpFramelessResizable(*this);
  // The keyboard belongs to the page (Tab reaches its links and fields). A focus set before the
  // window manager has activated the window is lost, so it is set again on activation.
  Web->SetFocus();
  Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
    if (event.GetActive()) window_ops::FocusWebView(Web->GetNativeBackend());
    event.Skip();
  });
}

void TForm_Main::FormCreate() {
  // What escapes start-up (a failed fallback page) is reported, and the window goes on.
  try {
    RunReaderCall([this] {
      if (reader_->OpenDatabase()) StartFullText();
    });
  } catch (...) {
    ShowFailureBox(std::current_exception());
  }
}

void TForm_Main::StartFullText() {
  // The worker's reports become calls on the UI thread; CallAfter is safe from any thread.
  reader_->StartFullText([this](FullTextState state, int percent) {
    CallAfter([this, state, percent] { FullTextProgress(state, percent); });
  });
}

void TForm_Main::FullTextProgress(FullTextState state, int percent) {
  if (trace_) {
    static constexpr const char* kNames[] = {"idle", "preparing", "ready", "unavailable"};
    std::fprintf(stderr, "[%lld] fulltext %s %d\n", MonotonicMilliseconds(), kNames[static_cast<int>(state)],
                 percent);
  }
  // The line shows while the index is built; a failure leaves the panel as it was, and the results
  // page says why.
  if (state == FullTextState::Preparing && reader_->FullTextStatus() == FullTextState::Preparing) {
    Progress_Index->SetPercent(percent);
    Progress_Index->Show();
  } else {
    Progress_Index->Hide();
  }
}

void TForm_Main::ShowErrorMessage(const std::string& message) {
  if (trace_) std::fprintf(stderr, "error %s\n", message.c_str());
  ShowErrorBox(message, "Error");
}

void TForm_Main::RequestQuit() {
  // Like a quit message in the queue: creation finishes, the window shows, then the loop ends.
  CallAfter([this] { Close(true); });
}

void TForm_Main::Panel_TopMouseDown(wxMouseEvent& event) {
  window_ops::BeginMoveDrag(*this, event.GetButton());
}

void TForm_Main::Button_MaximizeClick() {
  // The toggle's own memory, not the window's real state.
  if (!IsMaximized) {
    window_ops::Maximize(*this);
  } else {
    window_ops::Restore(*this);
  }
  IsMaximized = !IsMaximized;
}

void TForm_Main::Button_MinimizeClick() {
  if (!IsIconized()) window_ops::Minimize(*this);
}

void TForm_Main::Button_CloseClick() { CloseWhenFree(); }

void TForm_Main::CloseWhenFree() {
  // Destroying the window under a reader call that waits in a nested event loop would pull the
  // view from under it; the call is told to give up and the window closes when it has returned.
  if (busy_ > 0) {
    closeRequested_ = true;
    return;
  }
  Close(true);
}

void TForm_Main::OnCloseWindow(wxCloseEvent& event) {
  if (busy_ > 0 && event.CanVeto()) {
    closeRequested_ = true;
    event.Veto();
    return;
  }
  event.Skip();
}

void TForm_Main::RunReaderCall(const std::function<void()>& call) {
  // Counted so that a close asked for meanwhile waits for the call to return; it then happens from
  // the event loop, out of whatever handler the call ran in. The count drops on a throw too.
  struct Scope {
    TForm_Main& form;
    explicit Scope(TForm_Main& f) : form(f) { ++form.busy_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() {
      if (--form.busy_ == 0 && form.closeRequested_) form.CallAfter([f = &form] { f->CloseWhenFree(); });
    }
  } scope(*this);
  try {
    call();
  } catch (const PageAbandoned&) {
    // The window is closing; what was produced of the page stays in the page folder.
  }
}

void TForm_Main::RunCommand(const std::function<void()>& command) {
  // A command clicked while the reader waits for the page's answer would run inside that wait.
  if (inNestedLoop_ || closeRequested_) return;
  RunReaderCall(command);
}

void TForm_Main::Button_SubjectsClick() {
  RunCommand([this] { reader_->ShowSubjects(); });
}
void TForm_Main::Button_TitlesClick() {
  RunCommand([this] { reader_->ShowTitles(); });
}
void TForm_Main::Button_SearchClick() {
  RunCommand([this] {
    focusKeywordFieldOnLoad_ = true;
    reader_->ShowSearch();
  });
}
void TForm_Main::Button_HelpClick() {
  RunCommand([this] { reader_->ShowRandomSubject(); });
}

void TForm_Main::KeepResponsive() {
  if (inNestedLoop_) return;
  inNestedLoop_ = true;
  window_ops::ProcessPendingEvents();
  inNestedLoop_ = false;
  // The page's production stops here; the window closes once the reader's call has returned.
  if (closeRequested_) throw PageAbandoned();
}

std::optional<std::string> TForm_Main::RunReaderScript(const std::string& script) {
  inNestedLoop_ = true;
  auto result = web_view_ops::RunIsolatedScript(Web->GetNativeBackend(), script, kScriptLimit,
                                                [this] { return closeRequested_; });
  inNestedLoop_ = false;
  if (!result && trace_) std::fprintf(stderr, "[%lld] script gave no answer\n", MonotonicMilliseconds());
  return result;
}

bool TForm_Main::NavigationAllowed(const std::string& url, NavigationCause cause) {
  if (MayNavigateInView(url, cause)) return true;
  if (trace_) std::fprintf(stderr, "[%lld] refused navigation %s\n", MonotonicMilliseconds(), url.c_str());
  return false;
}

void TForm_Main::Button_FindClick() {
  try {
    findPanel_->Popup(Web->GetRect());
    if (trace_) std::fprintf(stderr, "find open\n");
  } catch (...) {
    ShowFailureBox(std::current_exception());
  }
}

void TForm_Main::FindBoxClosed(bool focusPage) {
  if (trace_) std::fprintf(stderr, "find closed\n");
  if (!focusPage) return;
  window_ops::FocusWebView(Web->GetNativeBackend());
}

void TForm_Main::RunFullTextSearch(const std::string& text) {
  try {
    RunCommand([this, &text] { reader_->ShowFullTextResults(text, 0); });
  } catch (...) {
    ShowFailureBox(std::current_exception());
  }
}

void TForm_Main::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (event.GetModifiers() == wxMOD_CONTROL && (key == 'L' || key == 'K')) {
    Button_FindClick();
    return;
  }
  // "/" opens the box unless a text field (the box's own or one in the page) should receive it.
  const bool slash = event.GetUnicodeKey() == '/' || key == WXK_NUMPAD_DIVIDE;
  if (slash && (event.GetModifiers() & (wxMOD_CONTROL | wxMOD_ALT)) == 0 && !findPanel_->Holds(FindFocus()) &&
      !PageTextFieldHasFocus(*Web)) {
    Button_FindClick();
    return;
  }
  event.Skip();
}

void TForm_Main::ShowHelp() {
  if (trace_) std::fprintf(stderr, "[%lld] help\n", MonotonicMilliseconds());
  RunCommand([this] { ShowHelpPage(reader_->context()); });
}

void TForm_Main::Button_BackClick() {
  if (trace_ && history_->CanGoBack()) std::fprintf(stderr, "[%lld] back\n", MonotonicMilliseconds());
  RunCommand([this] { history_->GoBack(); });
}

void TForm_Main::Button_ForwardClick() {
  if (trace_ && history_->CanGoForward()) std::fprintf(stderr, "[%lld] forward\n", MonotonicMilliseconds());
  RunCommand([this] { history_->GoForward(); });
}

void TForm_Main::WebBeforeNavigate2(wxWebViewEvent& event) {
  const std::string url = ToBytes(event.GetURL());
  if (trace_) std::fprintf(stderr, "[%lld] navigating %s\n", MonotonicMilliseconds(), url.c_str());
  // While the reader waits for the page's answer, the page does not get to start anything else.
  if (inNestedLoop_ || closeRequested_) {
    event.Veto();
    return;
  }
  bool cancel = false;
  RunReaderCall([&] { history_->BeforeNavigate(url, cancel); });
  if (cancel) event.Veto();
}

void TForm_Main::WebLoaded(wxWebViewEvent& event) {
  const std::string url = ToBytes(event.GetURL());
  history_->PageLoaded(url);
  // The zoom level belongs to the reader, not to one page.
  if (zoom_ != kDefaultZoom && Web->GetZoomFactor() != zoom_ / 100.0) Web->SetZoomFactor(zoom_ / 100.0);
  // A new page with the find bar open is searched for the same text.
  if (findBar_->IsShown() && !findBar_->Text().empty()) FindTextChanged(findBar_->Text());
  // After Search for keywords, typing goes straight into the form's field.
  if (focusKeywordFieldOnLoad_ && LocalPathFromUrl(url).ends_with("/" + std::string(kSearchPageName))) {
    focusKeywordFieldOnLoad_ = false;
    window_ops::FocusWebView(Web->GetNativeBackend());
    const bool focused = FocusKeywordField(*Web);
    if (trace_) std::fprintf(stderr, "keyword field %s\n", focused ? "focused" : "not focused");
  }
  if (trace_) {
    std::fprintf(stderr, "[%lld] loaded %s\n", MonotonicMilliseconds(), url.c_str());
    // The load can end before the page is laid out; asking for its height lays it out now, so the
    // GUI benchmark sees when a long page can first be drawn. Not for the toolkit's blank first page:
    // the wait would hold up the help page's navigation at start-up.
    if (url != "about:blank") {
      Web->RunScript("document.documentElement.offsetHeight");
      std::fprintf(stderr, "[%lld] laid out %s\n", MonotonicMilliseconds(), url.c_str());
    }
  }
}

void TForm_Main::WebLoadFailed(wxWebViewEvent& event) {
  // The browser shows its own error page; only the trace hears of it.
  if (trace_) {
    std::fprintf(stderr, "[%lld] failed %s\n", MonotonicMilliseconds(), ToBytes(event.GetURL()).c_str());
  }
}

void TForm_Main::WebNewWindow(wxWebViewEvent& event) {
  // Links meant for a window of their own (the help page's web links) go to the user's browser;
  // a page's other addresses (local files, the reader's own pages, other schemes) go nowhere.
  const std::string url = ToBytes(event.GetURL());
  if (!MayHandToDesktop(url)) {
    if (trace_) std::fprintf(stderr, "refused newwindow %s\n", url.c_str());
    return;
  }
  if (trace_) std::fprintf(stderr, "newwindow %s\n", url.c_str());
  wxLaunchDefaultBrowser(event.GetURL());
}

void TForm_Main::OnSize(wxSizeEvent& event) {
  LayOut();
  Refresh(false);
  event.Skip();
}

void TForm_Main::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  // A thin sunken edge around the sizing frame.
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  dc.DrawLine(0, 0, size.x, 0);
  dc.DrawLine(0, 0, 0, size.y);
  dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
  dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
  dc.DrawLine(size.x - 1, 0, size.x - 1, size.y);
}

WindowEdge TForm_Main::EdgeAt(const wxPoint& position) const {
  const wxSize size = GetClientSize();
  const bool west = position.x < kCorner, east = position.x >= size.x - kCorner;
  const bool north = position.y < kCorner, south = position.y >= size.y - kCorner;
  const bool inFrame = position.x < kFrame || position.y < kFrame || position.x >= size.x - kFrame ||
                       position.y >= size.y - kFrame;
  if (!inFrame) return WindowEdge::None;
  if (north && west) return WindowEdge::NorthWest;
  if (north && east) return WindowEdge::NorthEast;
  if (south && west) return WindowEdge::SouthWest;
  if (south && east) return WindowEdge::SouthEast;
  if (position.y < kFrame) return WindowEdge::North;
  if (position.y >= size.y - kFrame) return WindowEdge::South;
  if (position.x < kFrame) return WindowEdge::West;
  return WindowEdge::East;
}

void TForm_Main::OnMarginMouseDown(wxMouseEvent& event) {
  window_ops::BeginResizeDrag(*this, EdgeAt(event.GetPosition()), event.GetButton());
}

void TForm_Main::OnMarginMotion(wxMouseEvent& event) {
  switch (EdgeAt(event.GetPosition())) {
    case WindowEdge::North:
    case WindowEdge::South:
      SetCursor(wxCursor(wxCURSOR_SIZENS));
      break;
    case WindowEdge::East:
    case WindowEdge::West:
      SetCursor(wxCursor(wxCURSOR_SIZEWE));
      break;
    case WindowEdge::NorthWest:
    case WindowEdge::SouthEast:
      SetCursor(wxCursor(wxCURSOR_SIZENWSE));
      break;
    case WindowEdge::NorthEast:
    case WindowEdge::SouthWest:
      SetCursor(wxCursor(wxCURSOR_SIZENESW));
      break;
    case WindowEdge::None:
      SetCursor(wxNullCursor);
      break;
  }
}

}  // namespace vellumar
