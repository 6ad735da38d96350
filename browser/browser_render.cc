// Drawing the browser's state into a grid of cells.
#include <algorithm>

#include "browser/browser.h"
#include "browser/line_layout.h"
#include "qhelp/display.h"

namespace qh {
namespace {

constexpr char kReminder[] = "q quit  / search  i chapters  c go to  Tab links  h keys";

// Writes text so that it ends at the right edge; false when it does not
// fit after column `after`.
bool PutRight(CellGrid& grid, int y, int after, const std::string& text, Style style) {
  // Counted in decoded characters, since one UTF-8 character can take several bytes.
  const int length = static_cast<int>(DecodeForScreen(text).size());
  const int x = grid.width() - length;
  // Equality fails too, which keeps a blank cell between the two texts. A text wider than the grid
  // makes x negative and is refused here as well.
  if (x <= after) return false;
  grid.PutText(x, y, text, style);
  return true;
}

}  // namespace

std::string Browser::SectionName() const {
  const std::vector<Chapter>& chapters = doc().file->chapters();
  // Section 0 is the lines before the first chapter. Chapters count from 1, hence the - 1 when
  // indexing the vector.
  if (place_.section == 0)
    return chapters.empty() ? "no chapters" : "before the first chapter";
  const std::string& name = chapters[place_.section - 1].name;
  const std::string number = "chapter " + std::to_string(place_.section) + " of " +
                             std::to_string(chapters.size());
  return name.empty() ? number : DisplayText(name) + ", " + number;
}

// An empty result means that no prompt is open, and RenderStatus then goes on to its other texts.
// Cursor measures the same string, so the cursor and the drawn prompt agree.
std::string Browser::PromptText() const {
  switch (mode_) {
    case Mode::kIndex: return "Filter: " + filter_;
    case Mode::kPrompt: break;
    case Mode::kText: return "";
  }
  switch (prompt_kind_) {
    case Prompt::kGoTo: return "Go to chapter: " + prompt_;
    case Prompt::kSearchForward: return (prompt_regex_ ? "Regex /" : "/") + prompt_;
    case Prompt::kSearchBackward: return (prompt_regex_ ? "Regex ?" : "?") + prompt_;
  }
  return "";
}

// Puts the cursor just behind the prompt: "/ab" gives x = 3. A prompt as wide as the screen or
// wider holds it in the last column. In text mode, or on a screen without cells, it returns false
// and leaves x and y unset.
bool Browser::Cursor(int* x, int* y) const {
  if (mode_ == Mode::kText || height_ == 0 || width_ == 0) return false;
  const int length = static_cast<int>(DecodeForScreen(PromptText()).size());
  *x = std::min(length, width_ - 1);
  *y = StatusRow();
  return true;
}

CellGrid Browser::Render() const {
  CellGrid grid(width_, height_);
  if (width_ == 0 || height_ == 0) return grid;
  // On one or two rows the title is given up for the text and the status line.
  if (height_ >= 3) RenderTitle(grid);
  if (mode_ == Mode::kIndex) {
    RenderIndex(grid);
  } else {
    RenderText(grid);
  }
  RenderStatus(grid);
  return grid;
}

void Browser::RenderTitle(CellGrid& grid) const {
  grid.StyleRow(0, Style::kTitle);
  if (mode_ == Mode::kIndex) {
    const int end = grid.PutText(0, 0, doc().label + ": chapters", Style::kTitle);
    const size_t all = doc().list->entries().size();
    PutRight(grid, 0, end, std::to_string(filtered_.size()) + " of " + std::to_string(all),
             Style::kTitle);
    return;
  }
  const std::vector<Chapter>& chapters = doc().file->chapters();
  std::string left = doc().label;
  if (place_.section == 0 && !chapters.empty()) left += ": before the first chapter";
  if (place_.section > 0 && !chapters[place_.section - 1].name.empty())
    left += ": " + DisplayText(chapters[place_.section - 1].name);
  const int end = grid.PutText(0, 0, left, Style::kTitle);
  // Where the screen is, as fully as the width allows.
  std::string lines, lines_short;
  const size_t count = text_.count();
  if (text_.outside()) {
    lines = lines_short = "outside the file";
  } else if (count == 0) {
    lines = lines_short = "no lines";
  } else {
    const size_t rows = static_cast<size_t>(TextRows());
    const size_t last = std::min(place_.top + rows, count);
    const std::string span = std::to_string(place_.top + 1) +
                             (last > place_.top + 1 ? "-" + std::to_string(last) : "");
    lines = (last > place_.top + 1 ? "lines " : "line ") + span + " of " + std::to_string(count);
    lines_short = span + "/" + std::to_string(count);
  }
  if (place_.left > 0) {
    lines += ", column " + std::to_string(place_.left + 1);
    lines_short += " >" + std::to_string(place_.left + 1);
  }
  std::string chapter, chapter_short;
  if (place_.section > 0) {
    chapter = "chapter " + std::to_string(place_.section) + " of " +
              std::to_string(chapters.size()) + ", ";
    chapter_short = std::to_string(place_.section) + "/" + std::to_string(chapters.size()) + " ";
  }
  for (const std::string& where : {chapter + lines, chapter_short + lines_short, lines_short})
    if (PutRight(grid, 0, end, where, Style::kTitle)) return;
}

void Browser::RenderText(CellGrid& grid) const {
  const int rows = TextRows();
  for (int row = 0; row < rows; ++row) {
    const size_t number = place_.top + static_cast<size_t>(row);
    if (number >= text_.count()) break;
    // A null line leaves its row blank, and the rows below keep their places.
    if (const Line* line = text_.At(number)) RenderLine(grid, TextTop() + row, *line, number);
  }
  // The candidates of a completion, just above the prompt.
  if (mode_ == Mode::kPrompt && !hint_.empty() && rows > 0) {
    const int y = TextTop() + rows - 1;
    // The hint takes over the last text row, so it is drawn after the lines, and the row is
    // blanked first to keep the line's end from showing behind a short hint.
    for (int x = 0; x < width_; ++x) grid.Put(x, y, U' ', Style::kStatus);
    grid.PutText(0, y, hint_, Style::kStatus);
  }
}

// Styles are settled per byte in layers, the later overwriting the earlier: the line's base, then
// links, then search matches. Only then is the line laid out in columns, and each cell takes the
// style of the byte it came from.
void Browser::RenderLine(CellGrid& grid, int row, const Line& line, size_t number) const {
  const Style base = !line.sound()              ? Style::kDamaged
                     : IsChapterLine(line.bytes) ? Style::kHeading
                                                 : Style::kText;
  std::vector<Style> styles(line.bytes.size(), base);
  for (const Link& link : LinksOf(number, line)) {
    const bool chosen = focus_ && focus_->line == number && focus_->begin == link.begin;
    for (size_t i = link.begin; i < link.end && i < styles.size(); ++i)
      styles[i] = chosen ? Style::kLinkChosen : Style::kLink;
  }
  // The lines of the file are searched, not the chapter list after them.
  if (highlight_ && matcher_ && number < text_.own()) {
    // Line numbers start again in each chapter and document, so all three must agree before a
    // match can be the current one.
    const bool holds_hit = last_hit_ && last_hit_->doc == place_.doc &&
                           last_hit_->section == place_.section && last_hit_->line == number;
    size_t from = 0;
    MatchResult m;
    // from may equal the line's length, so that a pattern can still match the empty end of the
    // line.
    while (from <= line.bytes.size() && (m = matcher_->Find(line.bytes, from)).matched()) {
      const Style style =
          holds_hit && m.begin == last_hit_->begin ? Style::kMatchCurrent : Style::kMatch;
      for (size_t i = m.begin; i < m.end && i < styles.size(); ++i) styles[i] = style;
      // An empty match would otherwise be found forever: one at byte 4 also ends at 4, and the
      // search goes on from 5.
      from = std::max(m.end, m.begin + 1);
    }
  }
  // Styles the row itself, because a damaged line can be empty and would then leave no cell to
  // show the damage.
  if (base == Style::kDamaged) grid.StyleRow(row, Style::kDamaged);
  const std::vector<ScreenColumn> columns = LayOutLine(line.bytes);
  for (int x = 0; x < width_; ++x) {
    const size_t column = place_.left + static_cast<size_t>(x);
    if (column >= columns.size()) break;
    // index leads from the column back to its byte; the two differ once a tab has filled several
    // columns.
    grid.Put(x, row, columns[column].ch, styles[columns[column].index]);
  }
}

void Browser::RenderIndex(CellGrid& grid) const {
  const std::vector<ListEntry>& entries = doc().list->entries();
  // The last entry's section number sets the width of the number column: with 300 as the last, 7
  // is padded to "  7".
  const size_t last = entries.empty() ? 0 : entries.back().section;
  const int digits = static_cast<int>(std::to_string(last).size());
  // The titles stand in a column behind the widest name.
  size_t widest = 0;
  // Unnamed entries are left out, so that their labels, which can be words from the chapter, do
  // not push the titles away.
  for (const ListEntry& entry : entries)
    if (entry.named) widest = std::max(widest, entry.label.size());
  for (int row = 0; row < TextRows(); ++row) {
    const size_t at = list_top_ + static_cast<size_t>(row);
    if (at >= filtered_.size()) break;
    // filtered_ holds indices into entries, while list_top_ and selected_ are positions within
    // filtered_.
    const ListEntry& entry = entries[filtered_[at]];
    const int y = TextTop() + row;
    const bool chosen = at == selected_;
    const Style style = chosen ? Style::kSelected : Style::kText;
    std::string number = std::to_string(entry.section);
    // The max keeps a negative difference from turning into a huge size_t count.
    number.insert(0, static_cast<size_t>(std::max(digits - static_cast<int>(number.size()), 0)), ' ');
    int x = grid.PutText(0, y, number + "  ", style);
    if (entry.label.empty()) {
      grid.PutText(x, y, "(no name)", chosen ? style : Style::kFaint);
    } else {
      x = grid.PutText(x, y, DisplayText(entry.label),
                       chosen || entry.named ? style : Style::kFaint);
    }
    // With "Indexing" (8) as the widest name, the title of "Intro" (5) starts 8 - 5 + 2 = 5
    // columns behind it.
    if (!entry.title.empty())
      grid.PutText(x + static_cast<int>(widest - entry.label.size()) + 2, y,
                   DisplayText(entry.title), style);
    // Done last, so that the bar of the chosen entry runs across the full width, past the end of
    // its text.
    if (chosen) grid.StyleRow(y, Style::kSelected);
  }
  if (filtered_.empty() && TextRows() > 0)
    grid.PutText(0, TextTop(), "no chapter fits \"" + filter_ + "\"", Style::kFaint);
}

// One row serves four texts, and the first that applies wins: an open prompt, a message, the first
// damaged line on screen, the key reminder. A message therefore hides the damage report for as
// long as it is set.
void Browser::RenderStatus(CellGrid& grid) const {
  const int y = StatusRow();
  const std::string prompt = PromptText();
  if (!prompt.empty()) {
    grid.StyleRow(y, Style::kStatus);
    grid.PutText(0, y, prompt, Style::kStatus);
    return;
  }
  if (!message_.empty()) {
    const Style style = message_alert_ ? Style::kAlert : Style::kStatus;
    grid.StyleRow(y, style);
    grid.PutText(0, y, message_, style);
    return;
  }
  // A damaged line on screen says what is wrong with it.
  const size_t rows = static_cast<size_t>(TextRows());
  for (size_t i = place_.top; i < place_.top + rows && i < text_.count(); ++i) {
    const Line* line = text_.At(i);
    // A null line has no problem text to show and is passed over; RenderText leaves its row blank.
    if (line == nullptr || line->sound()) continue;
    grid.StyleRow(y, Style::kAlert);
    grid.PutText(0, y, "line " + std::to_string(i + 1) + " is damaged: " + line->problem,
                 Style::kAlert);
    return;
  }
  grid.StyleRow(y, Style::kStatus);
  grid.PutText(0, y, kReminder, Style::kStatus);
}

}  // namespace qh
