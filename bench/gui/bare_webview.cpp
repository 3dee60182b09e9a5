// The yardstick for the reader's GUI figures: a bare wxWebView window that loads one local file
// (argv[1]) and, when argv[2] is given, then a second one, tracing each navigation and load with
// the monotonic clock in milliseconds, as the reader does with VELLUMAR_TRACE.
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/webview.h>

#include <chrono>
#include <cstdio>

namespace {

long long Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class BareApp : public wxApp {
 public:
  bool OnInit() override {
    if (argc < 2) return false;
    first_ = wxFileName::FileNameToURL(wxFileName(argv[1]));
    if (argc > 2) second_ = wxFileName::FileNameToURL(wxFileName(argv[2]));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(600, 400));
    wxWebView* web = wxWebView::New(frame, wxID_ANY, first_);
    web->Bind(wxEVT_WEBVIEW_NAVIGATING, [](wxWebViewEvent& event) {
      std::fprintf(stderr, "[%lld] navigating %s\n", Now(),
                   static_cast<const char*>(event.GetURL().utf8_str()));
    });
    web->Bind(wxEVT_WEBVIEW_LOADED, [this, web, frame](wxWebViewEvent& event) {
      std::fprintf(stderr, "[%lld] loaded %s\n", Now(), static_cast<const char*>(event.GetURL().utf8_str()));
      if (event.GetURL() == first_ && !second_.empty() && !secondRequested_) {
        secondRequested_ = true;
        web->CallAfter([web, this] { web->LoadURL(second_); });
      } else if (event.GetURL() == (second_.empty() ? first_ : second_)) {
        frame->CallAfter([frame] { frame->Close(true); });
      }
    });
    frame->Centre();
    frame->Show();
    return true;
  }

 private:
  wxString first_, second_;
  bool secondRequested_ = false;
};

}  // namespace

wxIMPLEMENT_APP(BareApp);
