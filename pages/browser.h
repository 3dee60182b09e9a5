#pragma once
// What page production and the dispatcher need of the embedded HTML view. The real control lives in
// app/; tests use a recording stand-in. No GUI header may be included here.
#include <functional>
#include <string>
#include <vector>

namespace vellumar {

struct FormControl {
  std::string name;
  std::string value;
};

// The shown document's forms, as the control reports them.
struct DocumentForms {
  int formElementCount = 0;  // elements whose tag is FORM
  std::vector<std::vector<FormControl>> forms;
};

// Handler of the before-navigate event: the address as 8-bit text; set `cancel` to stop it.
using BeforeNavigateHandler = std::function<void(const std::string& url, bool& cancel)>;

class BrowserControl {
 public:
  virtual ~BrowserControl() = default;
  // Starts showing the local file at `path` (8-bit bytes) and returns without waiting for it to
  // load. The before-navigate event may run nested inside this call. A refused request throws.
  virtual void Navigate(const std::string& path) = 0;
  // Reads the forms of the document that is shown now. Throws when the document cannot be read.
  virtual DocumentForms ReadForms() = 0;
};

// A control without a display: navigations go nowhere and ReadForms reports `forms`. Page production
// runs against it where nothing is shown (orx export, benchmarks, fuzz targets).
class NullBrowser final : public BrowserControl {
 public:
  void Navigate(const std::string&) override {}
  DocumentForms ReadForms() override { return forms; }
  DocumentForms forms;
};

}  // namespace vellumar
