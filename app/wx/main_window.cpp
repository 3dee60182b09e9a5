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

#include "app/shell/platform.h"
#include "app/shell/zoom.h"
#include "app/wx/error_box.h"
#include "app/wx/find_bar.h"
#include "app/wx/gradient.h"
#include "app/wx/gradient_button.h"
#include "app/wx/gradient_panel.h"
#include "app/wx/view_ops.h"
#include "app/wx/web_browser.h"
#include "pages/help_page.h"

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

  FormCreate();
}

TForm_Main::~TForm_Main() = default;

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
  Button_Minimize = new GradientButton(Panel_Top, wxPoint(526, 2), kNeoSun, "_", Picture::None, "Minimize");
  Button_Maximize =
      new GradientButton(Panel_Top, wxPoint(549, 2), kNeoSky, "O", Picture::None, "Maximize / Restore");
  Button_Close =
      new GradientButton(Panel_Top, wxPoint(572, 2), kNeoRose, "x", Picture::None, "Close Vellumar");

  Web = wxWebView::New(this, wxID_ANY);
  window_ops::AppendUserAgentToken(Web->GetNativeBackend(), "Vellumar");
  if (dark) view_ops::ShowPagesDark(Web->GetNativeBackend());
  Panel_Bottom = new GradientPanel(this, "", panels);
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

  browser_ = std::make_unique<WebBrowser>(*Web);
  // The reader asks for its pages through the history, which records them.
  history_ = std::make_unique<BrowsingHistory>(*browser_, *browser_);
  reader_ = std::make_unique<Reader>(*history_, *this);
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
  findBar_->SetSize(kFrame, kFrame + height - FindBar::kHeight, width, FindBar::kHeight);
  Web->SetSize(kFrame, kFrame + kTopHeight, width, std::max(0, height - kTopHeight - bottom));
  Button_Minimize->Move(width - kMinimizeFromRight, 2);
  Button_Maximize->Move(width - kMaximizeFromRight, 2);
  Button_Close->Move(width - kCloseFromRight, 2);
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
    reader_->OpenDatabase();
  } catch (...) {
    ShowFailureBox(std::current_exception());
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

void TForm_Main::Button_CloseClick() { Close(true); }

void TForm_Main::Button_SubjectsClick() { reader_->ShowSubjects(); }
void TForm_Main::Button_TitlesClick() { reader_->ShowTitles(); }
void TForm_Main::Button_SearchClick() { reader_->ShowSearch(); }
void TForm_Main::Button_HelpClick() { reader_->ShowRandomSubject(); }

void TForm_Main::ShowHelp() {
  if (trace_) std::fprintf(stderr, "[%lld] help\n", MonotonicMilliseconds());
  ShowHelpPage(reader_->context());
}

void TForm_Main::Button_BackClick() {
  if (trace_ && history_->CanGoBack()) std::fprintf(stderr, "[%lld] back\n", MonotonicMilliseconds());
  history_->GoBack();
}

void TForm_Main::Button_ForwardClick() {
  if (trace_ && history_->CanGoForward()) std::fprintf(stderr, "[%lld] forward\n", MonotonicMilliseconds());
  history_->GoForward();
}

void TForm_Main::WebBeforeNavigate2(wxWebViewEvent& event) {
  const std::string url = ToBytes(event.GetURL());
  if (trace_) std::fprintf(stderr, "[%lld] navigating %s\n", MonotonicMilliseconds(), url.c_str());
  bool cancel = false;
  history_->BeforeNavigate(url, cancel);
  if (cancel) event.Veto();
}

void TForm_Main::WebLoaded(wxWebViewEvent& event) {
  const std::string url = ToBytes(event.GetURL());
  history_->PageLoaded(url);
  // The zoom level belongs to the reader, not to one page.
  if (zoom_ != kDefaultZoom && Web->GetZoomFactor() != zoom_ / 100.0) Web->SetZoomFactor(zoom_ / 100.0);
  // A new page with the find bar open is searched for the same text.
  if (findBar_->IsShown() && !findBar_->Text().empty()) FindTextChanged(findBar_->Text());
  if (trace_) std::fprintf(stderr, "[%lld] loaded %s\n", MonotonicMilliseconds(), url.c_str());
}

void TForm_Main::WebLoadFailed(wxWebViewEvent& event) {
  // The browser shows its own error page; only the trace hears of it.
  if (trace_) {
    std::fprintf(stderr, "[%lld] failed %s\n", MonotonicMilliseconds(), ToBytes(event.GetURL()).c_str());
  }
}

void TForm_Main::WebNewWindow(wxWebViewEvent& event) {
  // Links meant for a window of their own (the help page's web links) go to the user's browser.
  if (trace_) std::fprintf(stderr, "newwindow %s\n", ToBytes(event.GetURL()).c_str());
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
