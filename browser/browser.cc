/*
 * Turns key, mouse and resize events into changes of the browser's state: the place shown, the
 * history, the prompts, the search and the chapter index. Handle deals with a resize itself and
 * passes other events to the handler of the current mode; Settle then clamps the top line and
 * reads the lines on screen. Once the browser is built, SetPlace is the one way into another
 * section: it reopens the shared text_, and Jump, Back and Forward keep the history around it. The
 * status line has one message, so the order in which steps call Say decides what the user reads.
 */
#include "browser/browser.h"

#include <algorithm>

#include "browser/line_layout.h"
#include "platform/error_codes.h"
#include "qhelp/display.h"
#include "qhelp/lookup.h"
#include "support/utf8.h"

namespace qh {
namespace {

// Places kept for Back and Forward: enough for any session, and a bound on
// memory however long one goes on.
constexpr size_t kHistory = 256;
constexpr long kWheelLines = 3;
// The chapters named where a typed start fits several headings.
constexpr size_t kHeadingsNamed = 5;

// Leaves out the C0 controls, DEL and the C1 controls, so a Ctrl key without a meaning in a prompt
// or the filter adds nothing to the text.
bool Typable(char32_t ch) { return ch >= 0x20 && ch != 0x7F && !(ch >= 0x80 && ch < 0xA0); }

// Takes a lowercase letter: Ctrl('a') is 1 and Ctrl('g') is 7. Being constexpr, it can serve as a
// case label.
constexpr char32_t Ctrl(char letter) { return static_cast<char32_t>(letter - 'a' + 1); }

// Removes a whole character, not a byte: for C3 A9 the loop drops the continuation byte A9 and the
// last line the lead byte C3. An empty string stays empty.
void DropLastChar(std::string& utf8) {
  while (!utf8.empty() && (static_cast<uint8_t>(utf8.back()) & 0xC0) == 0x80) utf8.pop_back();
  if (!utf8.empty()) utf8.pop_back();
}

// numbers holds chapter numbers, which count from 1, and must not be empty. The first name is cut
// down by each of the others: PRINTER and PRINTING leave PRINT.
std::string CommonPrefix(const std::vector<Chapter>& chapters, const std::vector<size_t>& numbers) {
  std::string prefix = chapters[numbers.front() - 1].name;
  for (size_t n : numbers) {
    const std::string& name = chapters[n - 1].name;
    size_t k = 0;
    while (k < prefix.size() && k < name.size() && prefix[k] == name[k]) ++k;
    prefix.resize(k);
  }
  return prefix;
}

}  // namespace

Browser::Browser(HelpFile& file, std::string label, HelpFile* keys, int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  docs_.push_back(std::make_unique<Document>(
      Document{&file, std::move(label), LinkRule(file.chapters()), nullptr, {}, {}}));
  if (keys != nullptr)
    docs_.push_back(std::make_unique<Document>(
        Document{keys, "keys of qhelp view", LinkRule(keys->chapters()), nullptr, {}, {}}));
  // The order matters: the chapter list goes after the section's own lines, so the section must be
  // open first, and Settle clamps against a count that includes the list.
  place_.section = TopSection(file);
  if (int code = text_.Open(file, place_.section)) SayReadError(code);
  AddChapterList();
  Settle();
}

Browser::~Browser() = default;

// Looks only in the browsed file, never in the key help. A failed lookup leaves the place as it
// was.
bool Browser::GoTo(std::string_view typed, std::string* message) {
  const ChapterLookup found = LookUpChapter(docs_[0]->file->chapters(), typed);
  if (found.result != ChapterLookup::Result::kFound) {
    *message = LookupProblem(docs_[0]->file->chapters(), typed, found);
    return false;
  }
  // SetPlace and not Jump: the place shown before does not enter the history, so Back has nothing
  // to return to.
  SetPlace({0, found.section, 0, 0});
  // A number names exactly one chapter, so only the other ways of finding one can need the note
  // about a shared name.
  if (found.how != ChapterLookup::How::kNumber) SayNamesake(found.section);
  return true;
}

void Browser::SayNamesake(size_t section) {
  if (!message_.empty()) return;  // what going there met comes first
  std::string note;
  if (int code = SharedNameNote(*doc().file, section, &note)) return SayReadError(code);
  if (!note.empty()) Say(note);
}

// chapter counts from 1; 0 would index before the start of the vectors. The vectors are sized on
// first use and then stay, so the returned reference remains good while other headings are read.
const ChapterHeading& Browser::Heading(size_t chapter) {
  Document& d = doc();
  const size_t n = d.file->chapters().size();
  if (d.headings.size() != n) {
    d.headings.assign(n, ChapterHeading{});
    d.headed.assign(n, false);
  }
  if (!d.headed[chapter - 1]) {
    // Marked before the read, so that a heading that fails to read is reported once and not tried
    // again each time the list is drawn.
    d.headed[chapter - 1] = true;
    if (int code = ReadHeading(*d.file, chapter, &d.headings[chapter - 1])) SayReadError(code);
  }
  return d.headings[chapter - 1];
}

const std::vector<ChapterHeading>& Browser::Headings() {
  for (size_t k = 1; k <= doc().file->chapters().size(); ++k) Heading(k);
  return doc().headings;
}

void Browser::AddChapterList() {
  menu_.clear();
  const HelpFile& file = *doc().file;
  // menu_ is already empty here, and for a section without a list it must stay so: Settle takes a
  // non-empty menu_ to mean that there are entries to fill in.
  if (place_.section != 0 || file.chapters().empty() || TopSection(file) != 0) return;
  if (text_.own() > 0) menu_.push_back({"", 0, 0});
  menu_.push_back({"Chapters:", 0, 0});
  // The entries' lines are read as they come on screen: a file of many
  // chapters opens at its top reading no more than it shows.
  for (const Chapter& c : file.chapters()) menu_.push_back({"", c.number, 0});
  std::vector<Line> lines(menu_.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    lines[i].bytes = menu_[i].bytes;
    lines[i].number = text_.own() + i;
  }
  text_.SetTrailer(std::move(lines));
}

void Browser::ShowChapterList() {
  const size_t own = text_.own();
  const size_t rows = static_cast<size_t>(TextRows());
  for (size_t i = std::max(place_.top, own); i < place_.top + rows && i < text_.count(); ++i) {
    MenuLine& entry = menu_[i - own];
    // Chapter 0 marks the blank line and the "Chapters:" line, which have nothing to fill in. An
    // entry that has its bytes was filled in earlier.
    if (entry.chapter == 0 || !entry.bytes.empty()) continue;
    entry = ChapterMenuLine(Heading(entry.chapter), doc().file->chapters().size());
    // The bytes are kept twice: text_ holds what At returns, menu_ what LinksOf measures the link
    // by. The two must stay equal, or links and text would part.
    text_.trailer(i - own).bytes = entry.bytes;
  }
}

std::string Browser::Where(size_t section) {
  if (section == 0) return "the lines before the first chapter";
  ChapterHeading heading;
  if (int code = ReadHeading(*doc().file, section, &heading)) SayReadError(code);
  return "chapter " + std::to_string(section) + ": " + HeadingText(heading);
}

int Browser::TextRows() const {
  if (width_ == 0) return 0;
  // Three rows or more give one to the title and one to the status line, so 24 rows show 22 of
  // text. With two rows the title goes, and with one only the status line is left.
  if (height_ >= 3) return height_ - 2;
  return height_ == 2 ? 1 : 0;
}

size_t Browser::MaxTop() const {
  // Counts at least one row, so that on a screen without text rows top still stays on an existing
  // line. 100 lines on 22 rows give 78; 10 lines give 0.
  const size_t rows = static_cast<size_t>(std::max(TextRows(), 1));
  return text_.count() > rows ? text_.count() - rows : 0;
}

void Browser::Settle() {
  const size_t rows = static_cast<size_t>(TextRows());
  // Reading may find the section shorter than its index entry says; then
  // top moves up and the lines there are read.
  for (int pass = 0; pass < 2; ++pass) {
    // This clamp also turns the SIZE_MAX that Page passes into the last screen of the section. It
    // comes before Load so that the lines read are the ones shown.
    place_.top = std::min(place_.top, MaxTop());
    if (int code = text_.Load(place_.top, std::max<size_t>(rows, 1))) {
      SayReadError(code);
      break;
    }
  }
  // The second Load may have shortened the section once more.
  place_.top = std::min(place_.top, MaxTop());
  if (!menu_.empty()) ShowChapterList();
  // Enter follows the focused link, so a link that has left the screen must not keep the focus.
  if (focus_ && (focus_->line < place_.top || focus_->line >= place_.top + rows)) focus_.reset();
}

void Browser::SetPlace(const Place& place) {
  if (place.doc >= docs_.size()) return;
  // Worked out before place_ is overwritten. A move within the open section skips Open and keeps
  // the chapter list as far as it is filled in.
  const bool elsewhere = place.doc != place_.doc || place.section != text_.section();
  place_ = place;
  focus_.reset();
  if (elsewhere) {
    if (int code = text_.Open(*doc().file, place.section)) SayReadError(code);
    AddChapterList();
  }
  Settle();
  // Said last, so it replaces whatever message the steps above left.
  if (text_.outside()) Say("this chapter's lines lie outside the file", true);
}

// The step for moves that Back should undo. The place left is stored with its scroll position, so
// coming back shows the same lines.
void Browser::Jump(const Place& place) {
  back_.push_back(place_);
  // The 257th place pushes out the oldest one.
  if (back_.size() > kHistory) back_.pop_front();
  // A new jump starts a new branch; the places that Forward led to no longer follow from here.
  forward_.clear();
  SetPlace(place);
}

void Browser::Back() {
  if (back_.empty()) return Say("no earlier place: this is where you began");
  forward_.push_back(place_);
  // A copy, since pop_back destroys the element that back() refers to.
  const Place to = back_.back();
  back_.pop_back();
  SetPlace(to);
}

void Browser::Forward() {
  if (forward_.empty()) return Say("no later place: Backspace or l goes back");
  back_.push_back(place_);
  const Place to = forward_.back();
  forward_.pop_back();
  SetPlace(to);
}

// Changes only top; the Settle at the end of Handle reads the lines that come into view.
void Browser::Scroll(long delta) {
  const size_t before = place_.top;
  if (delta < 0) {
    const size_t up = static_cast<size_t>(-delta);
    // Compared before subtracting, since size_t would wrap below zero: 5 lines down, a step of 22
    // up stops at 0.
    place_.top = place_.top > up ? place_.top - up : 0;
  } else {
    place_.top = std::min(place_.top + static_cast<size_t>(delta), MaxTop());
  }
  // The message appears only when nothing moved. A step cut short by the end, say 3 lines of a
  // page of 22, stays silent.
  if (place_.top == before && delta != 0)
    Say(delta < 0                                             ? "top of the chapter"
        : place_.section + 1 < doc().file->section_count() ? "end of the chapter: Space reads on"
                                                             : "end of the file");
}

void Browser::Page(long direction) {
  const long page = std::max(TextRows(), 1);
  // A short last step stays in the section: with MaxTop 78, a page down from 70 stops at 78, and
  // only the next one reads on.
  if (direction > 0 && place_.top < MaxTop()) return Scroll(page);
  if (direction < 0 && place_.top > 0) return Scroll(-page);
  // At the end of the section, or its top: on into the next, or back into
  // the end of the one before, as an info reader's Space and Backspace go.
  // Not a step of the history: paging on and back again is.
  if (direction > 0) {
    if (place_.section + 1 >= doc().file->section_count()) return Say("end of the file");
    SetPlace({place_.doc, place_.section + 1, 0, 0});
    // A message left by SetPlace, such as a read error, counts for more than the note on where
    // reading went.
    if (message_.empty()) Say("read on into " + Where(place_.section));
    return;
  }
  if (place_.section <= TopSection(*doc().file)) return Say("top of the file");
  // SIZE_MAX stands for the end: the length of the section is known only once it is open, and
  // Settle then clamps top.
  SetPlace({place_.doc, place_.section - 1, SIZE_MAX, 0});
  if (message_.empty()) Say("back into the end of " + Where(place_.section));
}

void Browser::ScrollSideways(long delta) {
  if (delta < 0) {
    const size_t by = static_cast<size_t>(-delta);
    place_.left = place_.left > by ? place_.left - by : 0;
    return;
  }
  // Only as far as the widest line on screen still shows.
  size_t widest = 0;
  const size_t rows = static_cast<size_t>(TextRows());
  for (size_t i = place_.top; i < place_.top + rows; ++i)
    if (const Line* line = text_.At(i)) widest = std::max(widest, ColumnOf(line->bytes, line->bytes.size()));
  // The whole step is taken or none of it. With a widest line of 100 columns and steps of 40, left
  // goes 0, 40, 80 and stays there, since 120 would show nothing.
  if (place_.left + static_cast<size_t>(delta) < widest) place_.left += static_cast<size_t>(delta);
}

// Only the sign of delta counts; the step is one section. Unlike Page it goes through Jump, so
// Back undoes it.
void Browser::ToChapter(long delta) {
  const size_t sections = doc().file->section_count();
  const size_t top = TopSection(*doc().file);
  if (delta < 0 && place_.section <= top) return Say("this is the first chapter");
  if (delta > 0 && place_.section + 1 >= sections) return Say("this is the last chapter");
  Jump({place_.doc, delta < 0 ? place_.section - 1 : place_.section + 1, 0, 0});
}

void Browser::ShowKeys() {
  if (docs_.size() < 2) return Say("the key help is missing from this build", true);
  if (place_.doc == 1) return Say("this is the key help: q returns to the file");
  // Saved apart from the history, because paging and jumps inside the key help add entries on top
  // of the one Jump makes here. LeaveKeys returns to it directly.
  before_keys_ = place_;
  Jump({1, TopSection(*docs_[1]->file), 0, 0});
}

void Browser::LeaveKeys() {
  // The pages of the key help leave the history with it.
  auto in_keys = [](const Place& p) { return p.doc == 1; };
  back_.erase(std::remove_if(back_.begin(), back_.end(), in_keys), back_.end());
  forward_.clear();
  // So does the step into it.
  if (!back_.empty() && back_.back() == before_keys_) back_.pop_back();
  SetPlace(before_keys_);
}

// Replaces both the text and the alert flag, so a plain message after an alert is plain again.
void Browser::Say(std::string text, bool alert) {
  message_ = std::move(text);
  message_alert_ = alert;
}

void Browser::SayReadError(int code) {
  Say(doc().label + ": cannot read: " + ErrorText(code), true);
}

// ---- links ----

std::vector<Link> Browser::LinksOf(size_t number, const Line& line) const {
  // The file's own lines are searched for references; numbers from own() on belong to the chapter
  // list and are looked up in menu_ instead.
  if (number < text_.own()) return doc().links.Find(line.bytes, place_.section);
  // An entry of the chapter list links to its chapter.
  std::vector<Link> links;
  const MenuLine& entry = menu_[number - text_.own()];
  // The link runs from the entry's begin to the end of its line.
  if (entry.chapter != 0) links.push_back({entry.begin, entry.bytes.size(), entry.chapter});
  return links;
}

std::vector<Browser::ScreenLink> Browser::LinksOnScreen() const {
  std::vector<ScreenLink> links;
  const size_t rows = static_cast<size_t>(TextRows());
  for (size_t i = place_.top; i < place_.top + rows && i < text_.count(); ++i)
    if (const Line* line = text_.At(i))
      for (const Link& link : LinksOf(i, *line)) links.push_back({i, link});
  return links;
}

void Browser::ChooseLink(bool next) {
  const std::vector<ScreenLink> links = LinksOnScreen();
  if (links.empty()) {
    focus_.reset();
    return Say("no links on this screen");
  }
  // Without a focus, or with one that matches no link here, Tab starts at the first link and
  // Shift-Tab at the last.
  size_t chosen = next ? 0 : links.size() - 1;
  if (focus_) {
    for (size_t k = 0; k < links.size(); ++k) {
      if (links[k].line != focus_->line || links[k].link.begin != focus_->begin) continue;
      // Both directions wrap around. Going back adds the size before taking 1 off, so that k = 0
      // of 3 links gives 2 and not an unsigned underflow.
      chosen = next ? (k + 1) % links.size() : (k + links.size() - 1) % links.size();
      break;
    }
  }
  focus_ = Focus{links[chosen].line, links[chosen].link.begin};
  const std::vector<Chapter>& chapters = doc().file->chapters();
  Say("Enter: " + DisplayText(chapters[links[chosen].link.chapter - 1].name));
}

void Browser::Follow(size_t chapter) { Jump({place_.doc, chapter, 0, 0}); }

void Browser::Click(int x, int y) {
  const int row = y - TextTop();
  // Clicks on the title or the status line fall outside the text rows and do nothing.
  if (x < 0 || row < 0 || row >= TextRows()) return;
  const size_t number = place_.top + static_cast<size_t>(row);
  const Line* line = text_.At(number);
  if (line == nullptr) return;
  const std::vector<ScreenColumn> columns = LayOutLine(line->bytes);
  const size_t column = place_.left + static_cast<size_t>(x);
  if (column >= columns.size()) return;
  // Links are measured in characters, the mouse in columns. The layout translates: with left at
  // 10, a click at x = 5 looks up column 15 and takes the index of its character.
  const size_t at = columns[column].index;
  for (const Link& link : LinksOf(number, *line))
    if (at >= link.begin && at < link.end) return Follow(link.chapter);
}

// ---- prompts ----

void Browser::StartPrompt(Prompt kind) {
  mode_ = Mode::kPrompt;
  prompt_kind_ = kind;
  prompt_.clear();
  // The prompt works on a copy of the regex switch. Ctrl-R flips only the copy, so leaving with
  // Escape does not change how the last pattern is read.
  prompt_regex_ = pattern_regex_;
  hint_.clear();
}

void Browser::HandlePrompt(const Event& event) {
  if (event.kind != Event::Kind::kKey) return;
  const bool search = prompt_kind_ != Prompt::kGoTo;
  hint_.clear();
  switch (event.key) {
    case Key::kEnter: return AcceptPrompt();
    case Key::kEscape: mode_ = Mode::kText; return;
    case Key::kTab:
      if (!search) Complete();
      return;
    case Key::kBackspace:
      // Backspace in an empty prompt closes it; the call below then finds nothing to drop.
      if (prompt_.empty()) mode_ = Mode::kText;
      DropLastChar(prompt_);
      return;
    case Key::kChar: break;
    default: return;
  }
  const char32_t ch = event.ch;
  if (ch == Ctrl('g')) {
    mode_ = Mode::kText;
  } else if (ch == Ctrl('u')) {
    prompt_.clear();
  } else if (ch == Ctrl('h')) {
    DropLastChar(prompt_);
  } else if (ch == Ctrl('r') && search) {
    prompt_regex_ = !prompt_regex_;
  } else if (Typable(ch)) {
    AppendUtf8(prompt_, ch);
  }
}

void Browser::AcceptPrompt() {
  // Back to text mode first, so whatever becomes of the typed text, its message appears over the
  // text and not in a prompt.
  mode_ = Mode::kText;
  const std::string typed = prompt_;
  switch (prompt_kind_) {
    case Prompt::kGoTo:
      // An empty go-to does nothing, while an empty search is passed on and repeats the last one.
      if (!typed.empty()) GoToTyped(typed);
      return;
    case Prompt::kSearchForward:
    case Prompt::kSearchBackward:
      return StartSearch(typed, prompt_kind_ == Prompt::kSearchBackward);
  }
}

void Browser::Complete() {
  const std::vector<Chapter>& chapters = doc().file->chapters();
  const ChapterLookup found = LookUpChapter(chapters, prompt_);
  if (found.result == ChapterLookup::Result::kFound) {
    // Section 0 lies before the first chapter and has no name, so the test also guards the index
    // below. A chapter typed as a number stays a number.
    if (found.section > 0 && found.how != ChapterLookup::How::kNumber)
      prompt_ = DisplayText(chapters[found.section - 1].name);
    return;
  }
  if (found.result == ChapterLookup::Result::kAmbiguous) {
    const std::string prefix = CommonPrefix(chapters, found.candidates);
    std::string typed;
    // The prompt only ever grows: with PRINTER and PRINTING as candidates, PRI becomes PRINT, and
    // PRINT stays. Lengths are compared in code page 437, since the prompt's UTF-8 takes several
    // bytes for an accented letter.
    if (TypedToCp437(prompt_, &typed) && prefix.size() > typed.size()) prompt_ = DisplayText(prefix);
  }
  size_t ignored;
  // Called for the text it leaves in hint_; the section number is not used.
  FindTypedChapter(chapters, prompt_, &ignored, &hint_);
}

// Looks in the document on screen, so in the key help it finds the key help's chapters, where GoTo
// keeps to the browsed file.
void Browser::GoToTyped(const std::string& typed) {
  const std::vector<Chapter>& chapters = doc().file->chapters();
  const ChapterLookup found = LookUpChapter(chapters, typed);
  if (found.result == ChapterLookup::Result::kFound) {
    Jump({place_.doc, found.section, 0, 0});
    if (found.how != ChapterLookup::How::kNumber) SayNamesake(found.section);
    return;
  }
  // No name fits: a title may ("SHELL BUILTIN" for the second SHELL).
  if (found.result == ChapterLookup::Result::kNotFound) {
    // Headings reads each heading not yet read, so this costly step waits until the names have
    // failed. An ambiguous name does not come here.
    const std::vector<size_t> headed = ChaptersHeaded(Headings(), typed);
    if (headed.size() == 1) return Jump({place_.doc, headed[0], 0, 0});
    if (headed.size() > 1) {
      std::string message = "\"" + TerminalSafe(typed) + "\" begins " +
                            std::to_string(headed.size()) + " chapter headings:";
      // With 7 matching headings the first 5 are named and ", ..." stands for the others.
      for (size_t i = 0; i < headed.size() && i < kHeadingsNamed; ++i)
        message += (i ? ", #" : " #") + std::to_string(headed[i]) + " " +
                   HeadingText(Heading(headed[i]));
      return Say(message + (headed.size() > kHeadingsNamed ? ", ..." : "") + "; type more", true);
    }
  }
  Say(LookupProblem(chapters, typed, found), true);
}

void Browser::StartSearch(const std::string& typed, bool backward) {
  direction_ = backward ? Direction::kBackward : Direction::kForward;
  // An empty prompt with the regex switch unchanged keeps the matcher. If Ctrl-R flipped the
  // switch, the old pattern is compiled again under the new syntax.
  if (!typed.empty() || prompt_regex_ != pattern_regex_) {
    const std::string pattern = typed.empty() ? pattern_ : typed;
    if (pattern.empty()) return Say("no earlier search to repeat");
    std::string error;
    MatchOptions options;
    options.syntax = prompt_regex_ ? MatchOptions::Syntax::kRegex : MatchOptions::Syntax::kFixed;
    auto matcher = MakeMatcher(pattern, options, &error);
    // Returns before any of the three members below changes, so after a bad pattern n still has
    // the old matcher with its own text and syntax.
    if (!matcher) return Say("bad pattern: " + error, true);
    matcher_ = std::move(matcher);
    pattern_ = pattern;
    pattern_regex_ = prompt_regex_;
  }
  highlight_ = true;
  // An empty prompt repeats the last search, as n does.
  Search(direction_, !typed.empty());
}

void Browser::Search(Direction direction, bool fresh) {
  if (!matcher_) return Say("no earlier search: / searches");
  highlight_ = true;
  const size_t rows = static_cast<size_t>(TextRows());
  TextPlace from{place_.section, place_.top};
  const bool from_hit = !fresh && last_hit_ && last_hit_->doc == place_.doc &&
                        last_hit_->section == place_.section && last_hit_->line >= place_.top &&
                        last_hit_->line < place_.top + std::max<size_t>(rows, 1);
  if (from_hit) from.line = last_hit_->line;
  SearchHit hit;
  bool found = false;
  MatchTrouble trouble;
  // A new search forward starts with the line at the top of the screen
  // (a line of the file, not of the chapter list that follows the top).
  const Line* top = place_.top < text_.own() ? text_.At(place_.top) : nullptr;
  const MatchResult at_top = fresh && direction == Direction::kForward && top
                                 ? matcher_->Find(top->bytes, 0)
                                 : MatchResult{};
  const bool on_top = at_top.matched();
  if (on_top) {
    found = true;
    hit.place = from;
    hit.begin = at_top.begin;
    hit.end = at_top.end;
  } else if (int code = SearchFile(*doc().file, *matcher_, from, direction, true, &hit, &found,
                                   0, &trouble)) {
    return SayReadError(code);
  }
  // Adds the top line, which was matched here and not by SearchFile, to the count. Its error is
  // kept only if SearchFile met none, so the first one reported stands.
  if (at_top.failed() && trouble.lines++ == 0) trouble.error = at_top.error;
  // Lines the pattern could not be matched against are no misses: say so.
  const std::string passed =
      trouble.lines == 0 ? ""
                         : "the pattern is too complex for " + std::to_string(trouble.lines) +
                               (trouble.lines == 1 ? " line" : " lines") + " passed over (" +
                               MatchErrorText(trouble.error) + ")";
  // Nothing has moved yet, so a failed search leaves the screen where it was.
  if (!found)
    return Say("not found: " + pattern_ + (passed.empty() ? "" : "; " + passed), !passed.empty());
  // Comparing the hit with the start tells whether the search wrapped: going forward from section
  // 3, a hit in section 1 is not later, so it came from the top. Neither later nor earlier means
  // the starting line itself.
  const bool later = hit.place.section > from.section ||
                     (hit.place.section == from.section && hit.place.line > from.line);
  const bool earlier = hit.place.section < from.section ||
                       (hit.place.section == from.section && hit.place.line < from.line);
  const std::string also = passed.empty() ? "" : "; " + passed;
  // Said before the move below, so that a read error met while moving replaces it.
  if (!on_top && !later && !earlier) {
    Say("no other match" + also, !passed.empty());
  } else if (direction == Direction::kForward && !on_top && !later) {
    Say("search went on from the top of the file" + also, !passed.empty());
  } else if (direction == Direction::kBackward && !earlier) {
    Say("search went on from the end of the file" + also, !passed.empty());
  } else if (!passed.empty()) {
    Say(passed, true);
  }
  Place to{place_.doc, hit.place.section, hit.place.line, place_.left};
  // Only a hit in another section enters the history; within the section the text just scrolls,
  // and left is kept.
  if (hit.place.section != place_.section) {
    to.left = 0;
    Jump(to);
  } else {
    place_.top = hit.place.line;
    Settle();
  }
  last_hit_ = Hit{place_.doc, hit.place.section, hit.place.line, hit.begin};
  if (const Line* line = text_.At(hit.place.line)) {
    const size_t first = ColumnOf(line->bytes, hit.begin);
    const size_t last = ColumnOf(line->bytes, hit.end);
    const size_t width = static_cast<size_t>(width_);
    // Scrolls sideways only when the match is not wholly in view, and then puts its start at
    // mid-screen: on 80 columns a match at column 100 sets left to 60. A start in the first 40
    // columns sets it to 0.
    if (first < place_.left || last > place_.left + width)
      place_.left = first < width / 2 ? 0 : first - width / 2;
  }
}

// ---- the index ----

void Browser::OpenIndex() {
  Document& d = doc();
  // Built once for each document and kept, since it needs every heading read.
  if (!d.list) {
    d.list = std::make_unique<ChapterList>();
    d.list->Build(*d.file, Headings());
  }
  mode_ = Mode::kIndex;
  filter_.clear();
  Refilter();
  // Start at the chapter on screen.
  for (size_t k = 0; k < filtered_.size(); ++k)
    if (d.list->entries()[filtered_[k]].section == place_.section) selected_ = k;
  // A step of 0 moves nothing but scrolls the list until the selection is visible.
  MoveSelection(0);
}

// filtered_ holds places in the list's entries, so the list must have been built. The selection
// and the scroll position count within the old result and are reset with it.
void Browser::Refilter() {
  filtered_ = doc().list->Filter(filter_);
  selected_ = 0;
  list_top_ = 0;
}

void Browser::MoveSelection(long delta) {
  if (filtered_.empty()) return;
  if (delta < 0) {
    const size_t up = static_cast<size_t>(-delta);
    selected_ = selected_ > up ? selected_ - up : 0;
  } else {
    // The early return for an empty list keeps size() - 1 from wrapping.
    selected_ = std::min(selected_ + static_cast<size_t>(delta), filtered_.size() - 1);
  }
  const size_t rows = static_cast<size_t>(std::max(TextRows(), 1));
  // Scrolls by the least that shows the selection: with 22 rows from list_top_ 0, selecting entry
  // 22 sets list_top_ to 1.
  if (selected_ < list_top_) list_top_ = selected_;
  if (selected_ >= list_top_ + rows) list_top_ = selected_ - rows + 1;
}

void Browser::ChooseEntry() {
  // The index stays open here, so that the filter can be changed.
  if (filtered_.empty()) return Say("no chapter fits the filter");
  mode_ = Mode::kText;
  // Two steps: selected_ picks from the filtered places, and that place picks the entry.
  const size_t section = doc().list->entries()[filtered_[selected_]].section;
  Jump({place_.doc, section, 0, 0});
}

void Browser::HandleIndex(const Event& event) {
  const long page = std::max(TextRows(), 1);
  if (event.kind == Event::Kind::kMouse) {
    const int row = event.y - TextTop();
    // The wheel is handled before the row is checked, so it works wherever the pointer is.
    if (event.mouse == Mouse::kWheelUp) return MoveSelection(-kWheelLines);
    if (event.mouse == Mouse::kWheelDown) return MoveSelection(kWheelLines);
    if (row < 0 || row >= TextRows()) return;
    const size_t at = list_top_ + static_cast<size_t>(row);
    if (at >= filtered_.size()) return;
    selected_ = at;
    return ChooseEntry();
  }
  if (event.kind != Event::Kind::kKey) return;
  switch (event.key) {
    case Key::kUp: return MoveSelection(-1);
    case Key::kDown: return MoveSelection(1);
    case Key::kPageUp: return MoveSelection(-page);
    case Key::kPageDown: return MoveSelection(page);
    // A step as long as the list always reaches its end, because MoveSelection clamps.
    case Key::kHome: return MoveSelection(-static_cast<long>(filtered_.size()));
    case Key::kEnd: return MoveSelection(static_cast<long>(filtered_.size()));
    case Key::kEnter: return ChooseEntry();
    case Key::kEscape: mode_ = Mode::kText; return;
    case Key::kBackspace:
      // On an empty filter this changes no text and, unlike in a prompt, leaves the index open.
      DropLastChar(filter_);
      return Refilter();
    case Key::kChar: break;
    default: return;
  }
  if (event.ch == Ctrl('g')) {
    mode_ = Mode::kText;
  } else if (event.ch == Ctrl('u')) {
    filter_.clear();
    Refilter();
  } else if (event.ch == Ctrl('h')) {
    DropLastChar(filter_);
    Refilter();
  } else if (event.ch == Ctrl('n')) {
    MoveSelection(1);
  } else if (event.ch == Ctrl('p')) {
    MoveSelection(-1);
  } else if (Typable(event.ch)) {
    AppendUtf8(filter_, event.ch);
    Refilter();
  }
}

// ---- the text ----

void Browser::HandleText(const Event& event) {
  const long page = std::max(TextRows(), 1);
  if (event.kind == Event::Kind::kMouse) {
    if (event.mouse == Mouse::kWheelUp) return Scroll(-kWheelLines);
    if (event.mouse == Mouse::kWheelDown) return Scroll(kWheelLines);
    return Click(event.x, event.y);
  }
  if (event.kind != Event::Kind::kKey) return;
  // Half a screen, but at least one column, so that the keys still move on a very narrow screen.
  const long sideways = std::max(width_ / 2, 1);
  switch (event.key) {
    case Key::kUp: return Scroll(-1);
    case Key::kDown: return Scroll(1);
    case Key::kPageUp: return Page(-1);
    case Key::kPageDown: return Page(1);
    // Sets top without the message Scroll would give; Handle settles afterwards and reads the
    // lines.
    case Key::kHome: place_.top = 0; return;
    case Key::kEnd: place_.top = MaxTop(); return;
    case Key::kLeft: return ScrollSideways(-sideways);
    case Key::kRight: return ScrollSideways(sideways);
    case Key::kTab: return ChooseLink(true);
    case Key::kBackTab: return ChooseLink(false);
    case Key::kBackspace: return Back();
    case Key::kF1: return ShowKeys();
    case Key::kEscape:
      // Only the highlight goes: the matcher stays, and n searches on and turns the highlight back
      // on.
      highlight_ = false;
      focus_.reset();
      return;
    case Key::kEnter:
      // Without a chosen link, Enter scrolls one line.
      if (!focus_) return Scroll(1);
      for (const ScreenLink& s : LinksOnScreen())
        if (s.line == focus_->line && s.link.begin == focus_->begin) return Follow(s.link.chapter);
      return;
    case Key::kChar: break;
  }
  switch (event.ch) {
    case U'q':
      // In the key help q closes only the help; Q below ends the browser from there too.
      if (place_.doc == 1) return LeaveKeys();
      done_ = true;
      return;
    case U'Q': done_ = true; return;
    case U'j': case U'e': case Ctrl('n'): case Ctrl('e'): return Scroll(1);
    case U'k': case U'y': case Ctrl('p'): case Ctrl('y'): return Scroll(-1);
    case U' ': case U'f': case Ctrl('f'): case Ctrl('v'): return Page(1);
    case U'b': case Ctrl('b'): return Page(-1);
    // With a single text row page / 2 is 0, so the step is raised to 1.
    case U'd': case Ctrl('d'): return Scroll(std::max(page / 2, 1L));
    case U'u': case Ctrl('u'): return Scroll(-std::max(page / 2, 1L));
    case U'g': case U'<': place_.top = 0; return;
    case U'G': case U'>': place_.top = MaxTop(); return;
    case U']': return ToChapter(1);
    case U'[': return ToChapter(-1);
    case U't': return Jump({place_.doc, TopSection(*doc().file), 0, 0});
    case U'l': return Back();
    case U'r': return Forward();
    case U'i': return OpenIndex();
    case U'c': return StartPrompt(Prompt::kGoTo);
    case U'/': return StartPrompt(Prompt::kSearchForward);
    case U'?': return StartPrompt(Prompt::kSearchBackward);
    case U'n': return Search(direction_, false);
    // Searches the other way without changing direction_, so a following n still goes the way the
    // search was started.
    case U'N':
      return Search(direction_ == Direction::kForward ? Direction::kBackward : Direction::kForward,
                    false);
    case U'h': case U'H': return ShowKeys();
    case U'=': {
      const size_t rows = static_cast<size_t>(TextRows());
      // Lines are shown counting from 1: top 78 with 22 rows of 100 lines reads "79-100 of 100",
      // and an empty section "0-0 of 0".
      const size_t last = std::min(place_.top + rows, text_.count());
      return Say(doc().label + ": " + std::to_string(doc().file->size()) + " bytes, " +
                 std::to_string(doc().file->chapters().size()) + " chapters; " + SectionName() +
                 ": lines " + std::to_string(text_.count() ? place_.top + 1 : 0) + "-" +
                 std::to_string(last) + " of " + std::to_string(text_.count()));
    }
    case Ctrl('l'): return;  // the terminal layer draws the whole screen anew
    default:
      return Say("no such key: h shows the keys");
  }
}

void Browser::Handle(const Event& event) {
  if (event.kind == Event::Kind::kResize) {
    // A resize event carries the new width in x and the new height in y.
    width_ = std::max(event.x, 0);
    height_ = std::max(event.y, 0);
    Settle();
    // The number of rows has changed, so the list may have to scroll to keep its selection on
    // screen.
    if (mode_ == Mode::kIndex) MoveSelection(0);
    return;
  }
  // Only a key clears the message; after a wheel turn, a click or a resize it stands until
  // something else is said.
  if (event.kind == Event::Kind::kKey) message_.clear();
  switch (mode_) {
    case Mode::kText: HandleText(event); break;
    case Mode::kPrompt: HandlePrompt(event); break;
    case Mode::kIndex: HandleIndex(event); break;
  }
  // The handlers may leave top changed but its lines unread, so every event but a resize, which
  // settled above, ends here.
  Settle();
}

}  // namespace qh
