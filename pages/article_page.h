#pragma once
#include <string>
#include <vector>

#include "database/database.h"
#include "pages/browser.h"

namespace vellumar {

// The reader state page production works on (fields of the main window).
struct PageContext {
  Database& database;
  std::string PageFolder;  // ends with the path delimiter
  BrowserControl& Web;
  std::string CurrentPage;
};

// What producing one article page did.
struct ArticlePage {
  bool written = false;             // the page file was created (false for a name with a folder part)
  ExtractResult article;            // the decode's report
  std::vector<std::string> images;  // the image files written, as ExtractImages lists them
};

// Decodes the article `name` stands for (number + 4 characters) into PageFolder + name and writes
// the images the decoded page names. A name with a folder part produces nothing. Throws what the
// decode throws (ConvertError for a name that is no number, FileError, std::bad_alloc); image
// failures are swallowed by ExtractImages.
ArticlePage ProduceArticlePage(PageContext& context, const std::string& name);

// Light clean-up, decode the article named by `name` (number + 4 characters), write its images,
// record CurrentPage, then navigate to PageFolder + name. A name with a folder part produces no
// page (it could point outside the page folder) but is still recorded and navigated to. Page
// production failures are swallowed; a failure of the clean-up or of Navigate passes on.
void ShowArticle(PageContext& context, const std::string& name);

// Writes every image a decoded page names ("<img " ... src="N.jpg") as PageFolder + N + ".jpg".
// Never passes a failure on; the first failure ends the scan. An image entry that is empty,
// inverted or runs past the end of the database is skipped. Returns the paths of the files written,
// in order (a file named twice is listed twice); callers that only show the page ignore it.
std::vector<std::string> ExtractImages(PageContext& context, std::string text);

}  // namespace vellumar
