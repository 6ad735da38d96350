// The full-screen browser of compiled help files, as a model: its state
// changes only through Handle (a key, a resize, the mouse), and Render
// draws the state into a grid of cells. Nothing here touches a terminal;
// terminal.h is the layer that does.
//
// The screen: a title line (the file, the chapter, the lines shown), the
// text (a chapter line drawn as a heading, without its form feed), and a
// status line (messages, prompts, a reminder of the keys).
// The keys follow less for moving and searching and info for chapters and
// history; KeyHelpSource() in key_help.h is their full list.
#ifndef QH_BROWSER_BROWSER_H_
#define QH_BROWSER_BROWSER_H_

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browser_event.h"
#include "browser/cell_grid.h"
#include "browser/chapter_list.h"
#include "browser/section_text.h"
#include "qhelp/help_file.h"
#include "qhelp/links.h"
#include "qhelp/search.h"
#include "qhelp/titles.h"

namespace qh {

class Browser {
 public:
  // Browses file, called label (UTF-8) in the title line, on a screen of
  // width x height cells, starting at the top of the file. keys, when not
  // null, is the help file of the keys that h and F1 show. Both files must
  // outlive the browser.
  Browser(HelpFile& file, std::string label, HelpFile* keys, int width, int height);
  ~Browser();

  // Goes to the chapter that typed names, by the rules of LookUpChapter.
  // false, with *message saying why, when it names none.
  bool GoTo(std::string_view typed, std::string* message);

  void Handle(const Event& event);
  // The screen as it stands.
  CellGrid Render() const;

  // q was pressed outside the key help.
  bool done() const { return done_; }
  // Where the terminal's cursor belongs: at the end of a prompt, else
  // hidden (false).
  bool Cursor(int* x, int* y) const;

 private:
  struct Document {
    HelpFile* file;
    std::string label;
    LinkRule links;
    std::unique_ptr<ChapterList> list;  // built when the index first opens
    // Read as they are needed (the top's chapter list reads those it
    // shows), all at once for the index and go-to.
    std::vector<ChapterHeading> headings;  // chapter k at k - 1
    std::vector<bool> headed;              // which of them are read
  };
  // Where the user is: a line of a section of a document, and how far the
  // text is scrolled sideways.
  struct Place {
    size_t doc = 0;
    size_t section = 0;
    size_t top = 0;
    size_t left = 0;
    bool operator==(const Place&) const = default;
  };
  struct Hit {
    size_t doc, section, line;
    size_t begin;  // the match, in characters of the line
  };
  struct Focus {
    size_t line, begin;  // the chosen link: its line and first character
  };
  struct ScreenLink {
    size_t line;
    Link link;
  };
  enum class Mode { kText, kPrompt, kIndex };
  enum class Prompt { kSearchForward, kSearchBackward, kGoTo };

  // Layout of the screen.
  int TextRows() const;
  int TextTop() const { return height_ >= 3 ? 1 : 0; }
  int StatusRow() const { return height_ - 1; }

  Document& doc() { return *docs_[place_.doc]; }
  const Document& doc() const { return *docs_[place_.doc]; }

  // Moving.
  void SetPlace(const Place& place);
  void Jump(const Place& place);
  void Back();
  void Forward();
  void Scroll(long delta);
  // A screen on (direction 1) or back (-1): at the end of a section on into
  // the next one, at its top back into the end of the one before.
  void Page(long direction);
  void ScrollSideways(long delta);
  void ToChapter(long delta);
  void ShowKeys();
  void LeaveKeys();
  // Reads what the screen shows and keeps top within the section.
  void Settle();
  size_t MaxTop() const;
  // The top of a file with lines before its first chapter shows the
  // chapter list after them, each entry a link, as an info reader's top
  // has its menu.
  void AddChapterList();
  // Fills in the entries of the list that are on screen.
  void ShowChapterList();
  const ChapterHeading& Heading(size_t chapter);
  const std::vector<ChapterHeading>& Headings();
  // How the status line names a section: "chapter 3: Third".
  std::string Where(size_t section);
  // The note that names the other chapters of a shared name, if any.
  void SayNamesake(size_t section);

  // Links.
  std::vector<Link> LinksOf(size_t number, const Line& line) const;
  std::vector<ScreenLink> LinksOnScreen() const;
  void ChooseLink(bool next);
  void Follow(size_t chapter);
  void Click(int x, int y);

  // Prompts, search and lookup.
  void StartPrompt(Prompt kind);
  void HandlePrompt(const Event& event);
  void AcceptPrompt();
  void Complete();
  void GoToTyped(const std::string& typed);
  void StartSearch(const std::string& pattern, bool backward);
  void Search(Direction direction, bool fresh);

  // The index.
  void OpenIndex();
  void HandleIndex(const Event& event);
  void Refilter();
  void MoveSelection(long delta);
  void ChooseEntry();

  void HandleText(const Event& event);
  void Say(std::string text, bool alert = false);
  void SayReadError(int code);

  // Rendering.
  void RenderTitle(CellGrid& grid) const;
  void RenderText(CellGrid& grid) const;
  void RenderLine(CellGrid& grid, int row, const Line& line, size_t number) const;
  void RenderIndex(CellGrid& grid) const;
  void RenderStatus(CellGrid& grid) const;
  std::string PromptText() const;
  std::string SectionName() const;

  std::vector<std::unique_ptr<Document>> docs_;  // the file, then the key help
  int width_;
  int height_;
  Place place_;
  SectionText text_;
  // The trailer of text_: the chapter list (each entry's bytes filled in
  // once it comes on screen), or none.
  std::vector<MenuLine> menu_;
  std::deque<Place> back_, forward_;
  Place before_keys_;  // where the key help was opened from

  Mode mode_ = Mode::kText;
  Prompt prompt_kind_ = Prompt::kGoTo;
  std::string prompt_;  // UTF-8
  bool prompt_regex_ = false;
  std::string hint_;    // shown above a prompt

  std::unique_ptr<Matcher> matcher_;
  std::string pattern_;
  bool pattern_regex_ = false;
  Direction direction_ = Direction::kForward;
  bool highlight_ = false;
  std::optional<Hit> last_hit_;

  std::optional<Focus> focus_;
  std::string message_;
  bool message_alert_ = false;

  std::string filter_;                  // UTF-8
  std::vector<size_t> filtered_;        // places in the list's entries
  size_t selected_ = 0;                 // in filtered_
  size_t list_top_ = 0;

  bool done_ = false;
};

}  // namespace qh

#endif  // QH_BROWSER_BROWSER_H_
