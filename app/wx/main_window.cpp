#include "app/wx/main_window.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include <algorithm>
#include <chrono>

#include "app/shell/address.h"
#include "app/shell/memory_command.h"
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
#include "app/wx/preferences_dialog.h"
#include "app/wx/toolbar.h"
#include "app/wx/trace.h"
#include "app/wx/view_ops.h"
#include "app/wx/web_browser.h"
#include "pages/article_page.h"
#include "pages/help_page.h"
#include "pages/page_names.h"
#include "store/exchange.h"
#include "store/open_store.h"
#include "store/store_platform.h"

namespace vellumar {

namespace {

constexpr const char* kTitle = "Vellumar for Windows";
constexpr int kTopHeight = 26;
constexpr int kBottomHeight = 12;
// The form-reading script answers at once; a page that keeps the engine busy longer than this makes
// the submission fail instead of freezing the window.
constexpr std::chrono::milliseconds kScriptLimit{2000};

// A database file dropped on the window opens in place of the one shown; the first file of a drop of
// several, whatever the page under it.
class DatabaseDrop : public wxFileDropTarget {
 public:
  explicit DatabaseDrop(std::function<void(const std::string&)> open) : open_(std::move(open)) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override {
    if (files.empty()) return false;
    const std::string path(files[0].fn_str());
    // After the drop has ended: the switch may show a message box.
    wxTheApp->CallAfter([open = open_, path] { open(path); });
    return true;
  }

 private:
  std::function<void(const std::string&)> open_;
};

}  // namespace

TForm_Main::TForm_Main(std::string databaseFile)
    : FramelessFrame(kTitle, wxSize(600, 400)),
      guard_([this] { CallAfter([this] { CloseWhenFree(); }); }),
      databaseFile_(std::move(databaseFile)) {
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  SetFont(SansSerifFont(11));
  // The check of every page of the store runs on its own thread once the window is up; what it
  // finds is said when it is over.
  const StoreOpening opening{true, [this] {
                               CallAfter([this] {
                                 if (memory_) memory_->SayStoreNews();
                               });
                             }};
  OpenedStore opened = OpenStore(StoreFolder(), opening);
  store_ = std::move(opened.store);
  storeMessage_ = std::move(opened.message);
  // A store found damaged only by that check may fail these reads: the window starts as on a first run.
  try {
    preferences_ = LoadPreferences(*store_);
    if (preferences_.rememberPlace) place_ = LoadWindowPlace(*store_);
  } catch (const StoreError& error) {
    trace::Error(error.what());
  }
  CreateControls();
  SetMinSize(FromDIP(wxSize(600, 400)));
  SetSize(FromDIP(wxSize(600, 400)));
  Centre(wxBOTH);
  RestorePlace();
  LayOut();
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    LayOut();
    Refresh(false);
    if (!Maximized() && !IsIconized()) normalRect_ = GetRect();
    event.Skip();
  });
  Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
    if (!Maximized() && !IsIconized()) normalRect_ = GetRect();
    event.Skip();
  });
  Bind(wxEVT_CLOSE_WINDOW, &TForm_Main::OnCloseWindow, this);
  FormCreate();
}

TForm_Main::~TForm_Main() {
  // The worker reports to this window: it stops while the window is still whole.
  if (reader_) reader_->StopFullText();
}

void TForm_Main::CreateControls() {
  // Creation order is the tab order: Panel_Top, Web, Panel_Bottom; no button takes the focus.
  // A desktop that prefers a dark appearance gets dark panels and pages, unless the preferences choose.
  const bool dark = preferences_.colours == PageColours::Dark ||
                    (preferences_.colours == PageColours::FollowDesktop && window_ops::DesktopPrefersDark());
  const PanelColours& panels = dark ? kNightPanel : kSkyPanel;
  Panel_Top = new GradientPanel(this, kTitle, panels);
  toolbar_ = std::make_unique<Toolbar>(Panel_Top, [this](CommandId id) { Run(id); });
  MoveBy(Panel_Top);
  PageView page = CreatePageView(this, dark, [this](const std::string& url, NavigationCause cause) {
    return NavigationAllowed(url, cause);
  });
  Web = page.view;
  remoteBlock_ = std::move(page.remoteBlock);
  Panel_Bottom = new GradientPanel(this, "", panels);
  Progress_Index = new IndexProgress(Panel_Bottom, panels);
  Progress_Index->Hide();
  findBar_ = new FindBar(this, panels);
  findBar_->Hide();
  findBar_->onTextChanged = [this](const wxString& text) { findInPage_->TextChanged(ToBytes(text)); };
  findBar_->onNext = [this] { Run(CommandId::NextMatch); };
  findBar_->onPrevious = [this] { Run(CommandId::PreviousMatch); };
  findBar_->onClose = [this] { Run(CommandId::CloseFindBar); };
  WireReader();
  // Created last, so that it lies over the page.
  findBox_ =
      std::make_unique<FindBox>(*reader_, [this](const std::string& text) { RunFullTextSearch(text); });
  findPanel_ = new FindPanel(this, *findBox_, [this](bool focusPage) { FindBoxClosed(focusPage); });
}

void TForm_Main::WireReader() {
  Web->Bind(wxEVT_WEBVIEW_NAVIGATING, &TForm_Main::WebBeforeNavigate2, this);
  Web->Bind(wxEVT_WEBVIEW_LOADED, &TForm_Main::WebLoaded, this);
  Web->Bind(wxEVT_WEBVIEW_NEWWINDOW, &TForm_Main::WebNewWindow, this);
  Web->Bind(wxEVT_WEBVIEW_ERROR, &TForm_Main::WebLoadFailed, this);
  void* native = Web->GetNativeBackend();

  browser_ = std::make_unique<WebBrowser>(
      *Web, [this](const std::string& script) { return RunReaderScript(script); });
  // The reader asks for its pages through the history, which records them.
  history_ = std::make_unique<BrowsingHistory>(*browser_, *browser_);
  reader_ = std::make_unique<Reader>(*history_, *this);
  reader_->SetStore(*store_);
  reader_->database().SetProgressHook(
      [this] { guard_.LetEventsRun([] { window_ops::ProcessPendingEvents(); }); });
  history_->Attach(*reader_);
  history_->onChange = [this] { UpdateHistoryButtons(); };
  UpdateHistoryButtons();
  memory_ = std::make_unique<ReaderMemory>(*reader_, *history_, *store_,
                                           [this](const std::string& line) { Say(line); });

  std::vector<view_ops::MenuCommand> menu;
  for (const Command& command : Commands()) {
    if (command.menuItem.empty()) continue;
    const CommandId id = command.id;
    menu.push_back({std::string(command.menuItem),
                    [this, id] {
                      if (id == CommandId::Back) return history_->CanGoBack();
                      if (id == CommandId::Forward) return history_->CanGoForward();
                      return id != CommandId::ToggleBookmark || !memory_->ArticleShown().empty();
                    },
                    [this, id] { Run(id); }});
  }
  view_ops::RouteContextMenu(native, std::move(menu));
  window_ops::InterceptKeys(*this, [this](int key, int modifiers) { return OnKey(key, modifiers); });
  BindHistoryMouseButtons(this);
  const auto open = [this](const std::string& path) {
    guard_.RunCommand([this, &path] { reader_->SwitchDatabase(path); });
  };
  for (wxWindow* target :
       {static_cast<wxWindow*>(Web), static_cast<wxWindow*>(Panel_Top), static_cast<wxWindow*>(Panel_Bottom)})
    target->SetDropTarget(new DatabaseDrop(open));  // the window owns its drop target
  view_ops::RouteControlWheel(native, [this](int direction) { Zoom(direction); });
  finder_ = std::make_unique<view_ops::PageFinder>(
      native, [this](unsigned matches) { findInPage_->Found(matches); }, [] { trace::FindHighlight(); });
  findInPage_ = std::make_unique<FindInPage>(*finder_, static_cast<FindBarView&>(*this));
  // The page's own widget takes every mouse button before wx hears of it.
  view_ops::RouteMouseHistoryButtons(
      native, [this] { Run(CommandId::Back); }, [this] { Run(CommandId::Forward); });
}

void TForm_Main::BindHistoryMouseButtons(wxWindow* window) {
  // Mouse events do not travel up to the parent: every control of the window hears the side buttons.
  window->Bind(wxEVT_AUX1_DOWN, [this](wxMouseEvent&) { Run(CommandId::Back); });
  window->Bind(wxEVT_AUX2_DOWN, [this](wxMouseEvent&) { Run(CommandId::Forward); });
  for (wxWindow* child : window->GetChildren()) BindHistoryMouseButtons(child);
}

void TForm_Main::UpdateHistoryButtons() {
  toolbar_->Button(CommandId::Back).SetDimmed(!history_->CanGoBack());
  toolbar_->Button(CommandId::Forward).SetDimmed(!history_->CanGoForward());
}

bool TForm_Main::OnKey(int key, int modifiers) {
  const KeyContext context{findBar_->IsShown(), findBar_->FieldHasFocus(),
                           [this] { return TextFieldHasFocus(); }};
  const std::optional<CommandId> command = CommandForKey(key, modifiers, context);
  if (command) Run(*command);
  return command.has_value();
}

void TForm_Main::Run(CommandId id) {
  switch (id) {
    case CommandId::HelpPage:
      return ShowHelp();
    case CommandId::Subjects:
      guard_.RunCommand([this] { reader_->ShowSubjects(); });
      return;
    case CommandId::Titles:
      guard_.RunCommand([this] { reader_->ShowTitles(); });
      return;
    case CommandId::SearchForm:
      guard_.RunCommand([this] {
        focusKeywordFieldOnLoad_ = true;
        reader_->ShowSearch();
      });
      return;
    case CommandId::RandomSubject:
      guard_.RunCommand([this] { reader_->ShowRandomSubject(); });
      return;
    case CommandId::Back:
      return GoBack();
    case CommandId::Forward:
      return GoForward();
    case CommandId::FindBox:
      return ShowFindBox();
    case CommandId::FindInPage:
      return findInPage_->Open();
    case CommandId::NextMatch:
    case CommandId::PreviousMatch:
      return findInPage_->Step(id == CommandId::NextMatch, true);
    case CommandId::CloseFindBar:
      return findInPage_->Close();
    case CommandId::LeaveFindField:
      // The bar's buttons take no focus: from its field, Tab goes on to the page.
      return window_ops::FocusWebView(Web->GetNativeBackend());
    case CommandId::ZoomIn:
      return Zoom(+1);
    case CommandId::ZoomOut:
      return Zoom(-1);
    case CommandId::ZoomReset:
      return Zoom(0);
    case CommandId::Print:
      trace::Print();
      // The desktop's print dialog, for the page shown.
      return Web->Print();
    case CommandId::ToggleBookmark:
      return memory_->ToggleBookmark();
    case CommandId::Bookmarks:
      guard_.RunCommand([this] { memory_->ShowBookmarks(); });
      return;
    case CommandId::HistoryPage:
      guard_.RunCommand([this] { memory_->ShowHistory(); });
      return;
    case CommandId::Preferences:
      return ShowPreferences();
    case CommandId::OpenDatabase:
      return ChooseDatabase();
    case CommandId::Library:
      guard_.RunCommand([this] { reader_->ShowLibrary(); });
      return;
    case CommandId::FindScope:
      return ToggleFindScope();
    case CommandId::Minimize:
      return MinimizeWindow();
    case CommandId::Maximize:
      return ToggleMaximized();
    case CommandId::Close:
      return CloseWhenFree();
  }
}

bool TForm_Main::TextFieldHasFocus() {
  const wxWindow* focus = FindFocus();
  if (focus != nullptr && focus != Web &&
      (wxDynamicCast(focus, wxTextCtrl) != nullptr || findPanel_->Holds(focus))) {
    return true;
  }
  return PageTextFieldHasFocus(*Web);
}

void TForm_Main::Zoom(int direction) {
  zoom_ = direction == 0 ? kDefaultZoom : NextZoom(zoom_, direction);
  Web->SetZoomFactor(zoom_ / 100.0);
  trace::Zoom(zoom_);
}

void TForm_Main::ShowFindBar(bool shown) {
  Panel_Bottom->Show(!shown);
  findBar_->Show(shown);
  LayOut();
}

bool TForm_Main::FindBarShown() const { return findBar_->IsShown(); }
void TForm_Main::FocusFindField() { findBar_->FocusField(); }
void TForm_Main::FocusPage() { Web->SetFocus(); }
std::string TForm_Main::FindText() const { return ToBytes(findBar_->Text()); }

void TForm_Main::ShowMatchCount(const std::string& text) {
  findBar_->SetCountText(text);
  trace::FindCount(text);
}

void TForm_Main::LayOut() {
  const wxRect inside = Inside();
  const int top = FromDIP(kTopHeight), bottom = FromDIP(kBottomHeight), bar = FromDIP(FindBar::kHeight);
  Panel_Top->SetSize(inside.x, inside.y, inside.width, top);
  // The find bar, while it is open, takes the bottom panel's place.
  const int below = findBar_->IsShown() ? bar : bottom;
  Panel_Bottom->SetSize(inside.x, inside.GetBottom() + 1 - bottom, inside.width, bottom);
  // Inside the panel's one-pixel edge.
  Progress_Index->SetSize(1, 1, std::max(0, inside.width - 2), bottom - 2);
  findBar_->SetSize(inside.x, inside.GetBottom() + 1 - bar, inside.width, bar);
  Web->SetSize(inside.x, inside.y + top, inside.width, std::max(0, inside.height - top - below));
  toolbar_->PlaceAtWidth(inside.width);
  if (findPanel_ != nullptr) findPanel_->SetPageArea(Web->GetRect());
}

void TForm_Main::AfterShow() {
  SetUpAfterShow();
  // The store's check of every page waited for the window; it runs beside the reading now.
  CallAfter([this] { store_->BeginCheck(); });
  if (place_ && place_->maximized) ToggleMaximized();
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
    guard_.Run([this] {
      memory_->Start();
      const bool opened =
          databaseFile_.empty() ? reader_->OpenDatabase() : reader_->OpenGivenDatabase(databaseFile_);
      if (!opened) return;
      // The scope the find box had when the last run ended.
      if (FindScopeSaved() == "library") {
        findBox_->SetScope(FindScope::Library);
        reader_->SetIndexEveryDatabase(true);
        trace::FindScope("library");
      }
      StartFullText();
      // "The page I was reading": after the help page, as the last run left it.
      if (preferences_.startWithLastPage) {
        const std::optional<WindowPlace> last = LoadWindowPlace(*store_);
        if (last && !last->lastPage.empty()) ShowArticle(reader_->context(), last->lastPage);
      }
    });
  } catch (...) {
    ShowFailureBox(std::current_exception());
  }
  if (!storeMessage_.empty()) Say(storeMessage_);
}

void TForm_Main::StartFullText() {
  // The worker's reports become calls on the UI thread; CallAfter is safe from any thread.
  reader_->StartFullText([this](FullTextState state, int percent) {
    CallAfter([this, state, percent] { FullTextProgress(state, percent); });
  });
}

void TForm_Main::FullTextProgress(FullTextState state, int percent) {
  static constexpr const char* kNames[] = {"idle", "preparing", "ready", "unavailable"};
  trace::FullText(kNames[static_cast<int>(state)], percent);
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
  trace::Error(message);
  ShowErrorBox(message, "Error");
}

void TForm_Main::RequestQuit() {
  // Like a quit message in the queue: creation finishes, the window shows, then the loop ends.
  CallAfter([this] { Close(true); });
}

void TForm_Main::CloseWhenFree() {
  // Destroying the window under a reader call that waits in a nested event loop would pull the
  // view from under it; the call is told to give up and the window closes when it has returned.
  if (guard_.RequestClose()) Close(true);
}

void TForm_Main::OnCloseWindow(wxCloseEvent& event) {
  if (event.CanVeto() && !guard_.RequestClose()) {
    event.Veto();
    return;
  }
  SavePlace();
  event.Skip();
}

void TForm_Main::Say(const std::string& line) {
  trace::Status(line);
  Panel_Bottom->ShowLine(wxString::FromUTF8(line));
}

void TForm_Main::RestorePlace() {
  if (!place_) return;
  const int zoom = place_->zoom;
  if (zoom != kDefaultZoom &&
      std::find(std::begin(kZoomSteps), std::end(kZoomSteps), zoom) != std::end(kZoomSteps)) {
    zoom_ = zoom;
    trace::Zoom(zoom_);
  }
  const wxRect rect(place_->x, place_->y, place_->width, place_->height);
  const wxSize least = GetMinSize();
  // Only on a screen there now: a place on a monitor since removed would hide the window.
  if (rect.width < least.x || rect.height < least.y) return;
  if (wxDisplay::GetFromPoint(wxPoint(rect.x + rect.width / 2, rect.y + FromDIP(kTopHeight) / 2)) ==
      wxNOT_FOUND)
    return;
  SetSize(rect);
  normalRect_ = rect;
}

void TForm_Main::SavePlace() {
  if (placeSaved_ || store_->Mode() != StoreMode::Writable) return;
  placeSaved_ = true;
  WindowPlace place = LoadWindowPlace(*store_).value_or(WindowPlace{});
  if (preferences_.rememberPlace) {
    const wxRect rect = normalRect_.IsEmpty() ? GetRect() : normalRect_;
    place.x = rect.x;
    place.y = rect.y;
    place.width = rect.width;
    place.height = rect.height;
    place.maximized = Maximized();
    place.zoom = zoom_;
  }
  place.lastPage = memory_->ArticleShown();
  // Closing goes on whatever the store says.
  try {
    SaveWindowPlace(*store_, place);
  } catch (const StoreError& error) {
    trace::Error(error.what());
  }
}

void TForm_Main::ShowPreferences() {
  PreferencesActions actions{[this](wxWindow* parent) { ExportMemory(parent); },
                             [this](wxWindow* parent) { ImportMemory(parent); }};
  const std::optional<Preferences> chosen = AskPreferences(this, memory_->preferences(), actions);
  if (!chosen) return;
  memory_->ChangePreferences(*chosen);
  preferences_ = *chosen;
}

void TForm_Main::RunMemoryCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& failure) {
    Say(failure.what());
    ShowErrorMessage(failure.what());
  }
}

void TForm_Main::ExportMemory(wxWindow* parent) {
  wxFileDialog ask(parent, "Export bookmarks and history", "", "vellumar-memory.json",
                   "JSON files (*.json)|*.json", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (ask.ShowModal() != wxID_OK) return;
  const std::string path = ToBytes(ask.GetPath());
  RunMemoryCommand([&] {
    vellumar::ExportMemory(*store_, path);
    Say("Bookmarks and history written to " + path);
  });
}

void TForm_Main::ImportMemory(wxWindow* parent) {
  wxFileDialog ask(parent, "Import bookmarks and history", "", "", "JSON files (*.json)|*.json|All files|*",
                   wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (ask.ShowModal() != wxID_OK) return;
  const std::string path = ToBytes(ask.GetPath());
  RunMemoryCommand([&] {
    const ImportCounts counts = vellumar::ImportMemory(*store_, path);
    Say(ImportSummary(counts, path));
  });
}

std::optional<std::string> TForm_Main::RunReaderScript(const std::string& script) {
  std::optional<std::string> result;
  guard_.WhileNested([&] {
    result = web_view_ops::RunIsolatedScript(Web->GetNativeBackend(), script, kScriptLimit,
                                             [this] { return guard_.CloseRequested(); });
  });
  if (!result) trace::ScriptGaveNoAnswer();
  return result;
}

bool TForm_Main::NavigationAllowed(const std::string& url, NavigationCause cause) {
  if (MayNavigateInView(url, cause)) return true;
  trace::RefusedNavigation(url);
  return false;
}

void TForm_Main::ShowFindBox() {
  try {
    findPanel_->Popup(Web->GetRect());
    trace::FindOpen();
  } catch (...) {
    ShowFailureBox(std::current_exception());
  }
}

void TForm_Main::FindBoxClosed(bool focusPage) {
  trace::FindClosed();
  if (focusPage) window_ops::FocusWebView(Web->GetNativeBackend());
}

std::string TForm_Main::FindScopeSaved() {
  try {
    return store_->Setting(kFindScopeSetting).value_or("open");
  } catch (const StoreError&) {
    return "open";
  }
}

void TForm_Main::ToggleFindScope() {
  const bool every = findBox_->Scope() != FindScope::Library;
  try {
    findBox_->SetScope(every ? FindScope::Library : FindScope::OpenDatabase);
    reader_->SetIndexEveryDatabase(every);
    findPanel_->ScopeChanged();
    trace::FindScope(every ? "library" : "open");
    if (!findPanel_->IsOpen()) ShowFindBox();
  } catch (...) {
    ShowFailureBox(std::current_exception());
  }
  // Kept for the next run; a store that cannot be written only forgets it.
  try {
    store_->SetSetting(kFindScopeSetting, every ? "library" : "open");
  } catch (const StoreError&) {
  }
}

void TForm_Main::RunFullTextSearch(const std::string& text) {
  try {
    if (findBox_->Scope() == FindScope::Library) {
      guard_.RunCommand([this, &text] { reader_->ShowLibraryFullTextResults(text, 0); });
      return;
    }
    guard_.RunCommand([this, &text] { reader_->ShowFullTextResults(text, 0); });
  } catch (...) {
    ShowFailureBox(std::current_exception());
  }
}

void TForm_Main::ShowHelp() {
  trace::Help();
  guard_.RunCommand([this] { ShowHelpPage(reader_->context()); });
}

void TForm_Main::ChooseDatabase() {
  wxFileDialog dialog(this, "Open a database", wxEmptyString, wxEmptyString,
                      "Databases (*.orx)|*.orx|All files|*", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return;
  const std::string path(dialog.GetPath().fn_str());
  guard_.RunCommand([this, &path] { reader_->SwitchDatabase(path); });
}

void TForm_Main::GoBack() {
  if (history_->CanGoBack()) trace::Back();
  guard_.RunCommand([this] { history_->GoBack(); });
}

void TForm_Main::GoForward() {
  if (history_->CanGoForward()) trace::Forward();
  guard_.RunCommand([this] { history_->GoForward(); });
}

void TForm_Main::WebBeforeNavigate2(wxWebViewEvent& event) {
  const std::string url = ToBytes(event.GetURL());
  trace::Navigating(url);
  // While the reader waits for the page's answer, the page does not get to start anything else.
  if (!guard_.NavigationAllowed()) {
    event.Veto();
    return;
  }
  bool cancel = false;
  guard_.Run([&] { history_->BeforeNavigate(url, cancel); });
  if (cancel) event.Veto();
}

void TForm_Main::WebLoaded(wxWebViewEvent& event) {
  const std::string url = ToBytes(event.GetURL());
  history_->PageLoaded(url);
  // The zoom level belongs to the reader, not to one page.
  if (zoom_ != kDefaultZoom && Web->GetZoomFactor() != zoom_ / 100.0) Web->SetZoomFactor(zoom_ / 100.0);
  findInPage_->PageLoaded();
  // After Search for keywords, typing goes straight into the form's field.
  if (focusKeywordFieldOnLoad_ && LocalPathFromUrl(url).ends_with("/" + std::string(kSearchPageName))) {
    focusKeywordFieldOnLoad_ = false;
    window_ops::FocusWebView(Web->GetNativeBackend());
    trace::KeywordField(FocusKeywordField(*Web));
  }
  if (trace::On()) {
    trace::Loaded(url);
    // The load can end before the page is laid out; asking for its height lays it out now, so the
    // GUI benchmark sees when a long page can first be drawn. Not for the toolkit's blank first page:
    // the wait would hold up the help page's navigation at start-up.
    if (url != "about:blank") {
      Web->RunScript("document.documentElement.offsetHeight");
      trace::LaidOut(url);
    }
  }
}

void TForm_Main::WebLoadFailed(wxWebViewEvent& event) {
  // The browser shows its own error page; only the trace hears of it.
  trace::Failed(ToBytes(event.GetURL()));
}

void TForm_Main::WebNewWindow(wxWebViewEvent& event) {
  // Links meant for a window of their own (the help page's web links) go to the user's browser;
  // a page's other addresses (local files, the reader's own pages, other schemes) go nowhere.
  const std::string url = ToBytes(event.GetURL());
  const bool refused = !MayHandToDesktop(url);
  trace::NewWindow(url, refused);
  if (!refused) wxLaunchDefaultBrowser(event.GetURL());
}

}  // namespace vellumar
