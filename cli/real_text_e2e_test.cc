// End-to-end: qhelp build, check, show, grep and text over the texts people
// have: the machine's manual pages as man renders them, licence texts, a
// README in French with accents, and the same README with CR LF line
// ends. Each is built without options, then with the options check
// advises, and read back: its lines are the lines of the text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e_support.h"
#include "tests/iconv_cp437.h"

namespace qh::test {
namespace {

// Pages of the packages every Debian system has, and man-db's own.
const char* const kPages[] = {
    "bash", "ls",  "cp",   "mv",    "date", "grep",  "sed", "find", "xargs", "tar",   "gzip",
    "diff", "man", "dpkg", "chmod", "sort", "uniq",  "wc",  "head", "tail",  "cut",   "tr",
    "env",  "mkdir", "rm", "ln",    "du",   "df",    "stat", "touch", "tee", "seq"};

// The licences that Debian keeps as text.
const char* const kLicences[] = {"/usr/share/common-licenses/GPL-3",
                                 "/usr/share/common-licenses/Apache-2.0"};

// A README of the kind a French project has: accents that code page 437
// has (é, è, à, ç, ê, ô, ü), some it lacks (É has it, À and Œ do not), and
// typography (’ « » — …).
const char kReadme[] =
    "# Outils d\xE2\x80\x99" "aide\n"
    "\n"
    "Ce d\xC3\xA9p\xC3\xB4t r\xC3\xA9unit les outils qui \xC3\xA9" "crivent et lisent les fichiers\n"
    "d\xE2\x80\x99" "aide de l\xE2\x80\x99\xC3\xA9poque \xC2\xAB DOS \xC2\xBB \xE2\x80\x94 en fran\xC3\xA7" "ais, "
    "bien s\xC3\xBBr\xE2\x80\xA6\n"
    "\n"
    "## Pr\xC3\xA9paration\n"
    "\n"
    "\xC3\x80 faire avant tout : installer le compilateur, puis lancer `make`.\n"
    "Les \xC5\x93uvres compl\xC3\xA8tes tiennent sur une disquette ; \xC3\xA7" "a suffit.\n"
    "\n"
    "## \xC3\x89tapes suivantes\n"
    "\n"
    "1. Lire la page de manuel : `man qhelp`.\n"
    "2. \xC3\x89" "crire une source, la compiler, la relire \xC3\xA0 l\xE2\x80\x99\xC3\xA9" "cran.\n"
    "\n"
    "## Remerciements\n"
    "\n"
    "Merci \xC3\xA0 Fran\xC3\xA7oise, \xC3\x96mer et J\xC3\xBCrgen pour leurs relectures.\n";

// The characters without a code page 437 form that these texts hold, and
// what --translit writes for each.
const std::map<std::string, std::string> kTransliterated = {
    {"\xE2\x80\x90", "-"},          {"\xE2\x80\x93", "-"},   {"\xE2\x80\x94", "-"},
    {"\xE2\x80\x98", "'"},          {"\xE2\x80\x99", "'"},   {"\xE2\x80\x9C", "\""},
    {"\xE2\x80\x9D", "\""},         {"\xC2\xA9", "(C)"},     {"\xC2\xB4", "'"},
    {"\xC3\x97", "x"},              {"\xE2\x80\xA6", "..."}, {"\xC3\x80", "A"},
    {"\xC5\x93", "oe"},             {"\xE2\x9F\xA8", "<"},   {"\xE2\x9F\xA9", ">"},
    {"\xE2\x8E\xAA", "\xE2\x94\x82"},  // a piece of a bracket as the line it draws
};

// The characters that have a form of their own: code page 437 as the C
// library has it, and the DOS screen's graphics of the control bytes (as
// man qhelp's table gives them).
const std::vector<std::string>& Cp437Characters() {
  static const std::vector<std::string> characters = [] {
    std::vector<std::string> all;
    for (int b = 0x80; b < 0x100; ++b) all.push_back(IconvCp437(static_cast<uint8_t>(b)).value_or(""));
    const std::string graphics =
        "\xE2\x98\xBA\xE2\x98\xBB\xE2\x99\xA5\xE2\x99\xA6\xE2\x99\xA3\xE2\x99\xA0\xE2\x80\xA2"
        "\xE2\x97\x98\xE2\x97\x99\xE2\x99\x82\xE2\x99\x80\xE2\x99\xAA\xE2\x99\xAB\xE2\x98\xBC"
        "\xE2\x96\xBA\xE2\x97\x84\xE2\x86\x95\xE2\x80\xBC\xE2\x96\xAC\xE2\x86\xA8\xE2\x86\x91"
        "\xE2\x86\x93\xE2\x86\x92\xE2\x86\x90\xE2\x88\x9F\xE2\x86\x94\xE2\x96\xB2\xE2\x96\xBC"
        "\xE2\x8C\x82";
    for (size_t at = 0; at < graphics.size(); at += 3) all.push_back(graphics.substr(at, 3));
    all.push_back("\xC2\xB6");  // ¶ and §, of the control bytes too
    all.push_back("\xC2\xA7");
    return all;
  }();
  return characters;
}

// The text's lines: split at LF, a CR before it dropped.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// What the line becomes in the help file, each character that code page
// 437 lacks transliterated; false when it holds one this test does not
// know.
bool Expected(const std::string& line, std::string* expected) {
  expected->clear();
  for (size_t at = 0; at < line.size();) {
    const auto lead = static_cast<uint8_t>(line[at]);
    const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string c = line.substr(at, n);
    at += n;
    const auto& forms = Cp437Characters();
    if (n == 1 || std::find(forms.begin(), forms.end(), c) != forms.end()) {
      *expected += c;
    } else if (auto it = kTransliterated.find(c); it != kTransliterated.end()) {
      *expected += it->second;
    } else {
      return false;
    }
  }
  return true;
}

class RealTextEndToEnd : public E2eTest {
 protected:
  // The qhelp build that check advises after its trial, as arguments.
  std::vector<std::string> AdvisedBuild(const std::string& name) {
    const RunResult check = Qhelp({"check", name});
    EXPECT_EQ(check.exit_code, 1) << name << ": " << check.err;
    const std::string marker = "tried in memory: as UTF-8 text it compiles with: qhelp ";
    const size_t at = check.out.find(marker);
    if (at == std::string::npos) {
      ADD_FAILURE() << name << ": check advises no build:\n" << check.out;
      return {};
    }
    const size_t from = at + marker.size();
    const std::string command = check.out.substr(from, check.out.find_first_of(";(\n", from) - from);
    std::vector<std::string> args;
    for (size_t i = 0; i < command.size();) {
      const size_t end = std::min(command.find(' ', i), command.size());
      if (end > i) args.push_back(command.substr(i, end - i));
      i = end + 1;
    }
    EXPECT_EQ(args.back(), name);
    return args;
  }

  // text, show and grep of the compiled file give the text's lines.
  void ExpectTheLinesOfTheText(const std::string& compiled, const std::string& text,
                               const std::string& what) {
    const std::vector<std::string> lines = Lines(text);
    const RunResult shown = Qhelp({"text", compiled});
    ASSERT_EQ(shown.exit_code, 0) << what << ": " << shown.err;
    const std::vector<std::string> got = Lines(shown.out);
    ASSERT_EQ(got.size(), lines.size()) << what;
    size_t unknown = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string expected;
      if (!Expected(lines[i], &expected)) {
        ++unknown;
        continue;
      }
      EXPECT_EQ(got[i], expected) << what << ", line " << i + 1;
    }
    EXPECT_LT(unknown, 3u) << what;
    // A file without chapters: show gives all its lines, and a word of a
    // line in the middle is found there by grep.
    const RunResult show = Qhelp({"show", "--no-pager", compiled});
    EXPECT_EQ(show.exit_code, 0) << what << ": " << show.err;
    EXPECT_TRUE(show.out == shown.out) << what;
    size_t middle = lines.size() / 2;
    while (middle < lines.size() && lines[middle].find_first_not_of(' ') == std::string::npos)
      ++middle;
    ASSERT_LT(middle, lines.size()) << what;
    const std::string& line = got[middle];
    const size_t word = line.find_first_not_of(' ');
    const std::string needle = line.substr(word, line.find(' ', word) - word);
    const RunResult grep = Qhelp({"grep", "-F", "-n", "--", needle, compiled});
    EXPECT_EQ(grep.exit_code, 0) << what << ": " << needle;
    EXPECT_NE(grep.out.find(compiled + ":#0:" + std::to_string(middle + 1) + ": " + line + "\n"),
              std::string::npos) << what << ": " << needle << "\n" << grep.out;
  }

  // Without options build reads the text as UTF-8, saying so; it compiles
  // it, or names the option that converts what it could not. Then the
  // build that check advises compiles it, and its lines come back.
  void BuildLikeAPerson(const std::string& name, const std::string& text) {
    Put(name, text);
    const std::string compiled = name.substr(0, name.rfind('.')) + ".HLX";
    const RunResult plain = Qhelp({"build", name});
    EXPECT_EQ(plain.err.rfind("qhelp build: " + name + ": read as UTF-8 text with ", 0), 0u)
        << name << ": " << plain.err;
    if (plain.exit_code == 0) {
      ExpectTheLinesOfTheText(compiled, text, name + " built without options");
    } else {
      EXPECT_EQ(plain.exit_code, 1) << name;
      const size_t summary = plain.err.find(" in the text");
      EXPECT_NE(summary, std::string::npos) << name << ": " << plain.err;
      EXPECT_TRUE(plain.err.find("; --translit converts them all; ", summary) != std::string::npos ||
                  plain.err.find("; --translit converts it; ", summary) != std::string::npos)
          << name << ": " << plain.err;
      EXPECT_FALSE(Exists(compiled)) << name;
    }
    std::vector<std::string> advised = AdvisedBuild(name);
    if (advised.empty()) return;
    advised.insert(advised.begin() + 1, "-f");
    const RunResult built = Qhelp(advised);
    ASSERT_EQ(built.exit_code, 0) << name << ": " << built.err;
    ExpectTheLinesOfTheText(compiled, text, name + " built as check advises");
  }
};

TEST_F(RealTextEndToEnd, ManualPagesBecomeHelpFilesLineForLine) {
  for (const char* page : kPages) {
    const RunResult rendered = Run(
        "/bin/sh", {"-c", std::string("MANWIDTH=78 man -P cat ") + page + " | col -bx"});
    ASSERT_EQ(rendered.exit_code, 0) << page << ": " << rendered.err;
    ASSERT_GT(rendered.out.size(), 1000u) << page << ": man and col are needed, and the page";
    BuildLikeAPerson(std::string(page) + ".txt", rendered.out);
  }
}

TEST_F(RealTextEndToEnd, LicenceTextsBecomeHelpFilesLineForLine) {
  for (const char* licence : kLicences) {
    const std::optional<std::string> text = ReadFile(licence);
    ASSERT_TRUE(text.has_value()) << licence;
    const std::string name = std::string(licence).substr(std::string(licence).rfind('/') + 1) + ".txt";
    BuildLikeAPerson(name, *text);
  }
}

TEST_F(RealTextEndToEnd, AReadmeWithAccentsWithLfOrCrLfBecomesAHelpFile) {
  std::string crlf;
  for (char c : std::string(kReadme)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  BuildLikeAPerson("lisezmoi.md", kReadme);
  BuildLikeAPerson("lisezmoi-crlf.md", crlf);
  // Its headings become chapters named by their words.
  const RunResult built =
      Qhelp({"build", "-f", "--translit", "--chapter-at", "^#+ (.*)", "lisezmoi-crlf.md"});
  ASSERT_EQ(built.exit_code, 0) << built.err;
  const RunResult shown = Qhelp({"show", "lisezmoi-crlf.HLX", "\xC3\x89tapes"});
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_EQ(shown.out.substr(0, shown.out.find('\n')), "\xC3\x89tapes suivantes");
}

// The manual page's headings as chapters named by them, found by show and
// by grep; the pattern that matches the whole line keeps it.
TEST_F(RealTextEndToEnd, ManualPageHeadingsBecomeChapters) {
  const RunResult rendered = Run("/bin/sh", {"-c", "MANWIDTH=78 man -P cat bash | col -bx"});
  ASSERT_EQ(rendered.exit_code, 0) << rendered.err;
  Put("bash.txt", rendered.out);
  const std::regex heading("^[A-Z][A-Z ]+$");
  std::vector<std::string> headings;
  for (const std::string& line : Lines(rendered.out))
    if (std::regex_match(line, heading)) headings.push_back(line);
  ASSERT_GT(headings.size(), 10u);
  for (const char* pattern : {"^[A-Z][A-Z ]+$", "^(?=[A-Z][A-Z ]+$)", "^([A-Z][A-Z ]+)$"}) {
    const RunResult built =
        Qhelp({"build", "-f", "-v", "--translit", "--chapter-at", pattern, "bash.txt"});
    ASSERT_EQ(built.exit_code, 0) << pattern << ": " << built.err;
    EXPECT_NE(built.err.find(std::to_string(headings.size()) + " chapter lines made"),
              std::string::npos) << built.err;
    // list gives each chapter's name and then its title: with the blanks
    // between them made one, a line of the table ends in the heading.
    std::string table = Qhelp({"list", "bash.HLX"}).out;
    table = std::regex_replace(table, std::regex(" +"), " ");
    for (const std::string& h : headings)
      EXPECT_NE(table.find(" " + h + "\n"), std::string::npos) << pattern << ": " << h;
    const RunResult synopsis = Qhelp({"show", "bash.HLX", "SYNOPSIS"});
    EXPECT_EQ(synopsis.out.rfind("SYNOPSIS\n       bash [options]", 0), 0u)
        << pattern << ": " << synopsis.out;
    // The headings are kept, so grep finds them (three chapters are named
    // SHELL: grep labels the later ones by number).
    RunResult grep = Qhelp({"grep", "-F", "SYNOPSIS", "bash.HLX"});
    EXPECT_NE(grep.out.find("bash.HLX:SYNOPSIS: SYNOPSIS\n"), std::string::npos)
        << pattern << ": " << grep.out;
    grep = Qhelp({"grep", "-F", "SHELL BUILTIN COMMANDS", "bash.HLX"});
    EXPECT_NE(grep.out.find(": SHELL BUILTIN COMMANDS\n"), std::string::npos)
        << pattern << ": " << grep.out;
  }
}

// A FIFO cannot be read twice: what build reads to choose how to read it
// is kept for the second reading.
TEST_F(RealTextEndToEnd, ASourceFromAFifoIsReadOnce) {
  // Past the blocks that build reads and a FIFO holds.
  std::string text = "Pr\xC3\xA9paration\n";
  for (int line = 1; text.size() < 600000; ++line)
    text += "ligne num\xC3\xA9ro " + std::to_string(line) + " du texte\n";
  Put("readme.md", text);
  ASSERT_EQ(Qhelp({"build", "--utf8", "-o", "file.HLX", "readme.md"}).exit_code, 0);
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  std::thread writer([this] { Run("/bin/sh", {"-c", "cat readme.md > fifo"}); });
  const RunResult built = Qhelp({"build", "-o", "fifo.HLX", "fifo"});
  writer.join();
  EXPECT_EQ(built.exit_code, 0) << built.err;
  EXPECT_EQ(built.err, "qhelp build: fifo: read as UTF-8 text with LF line ends, as --utf8 reads "
                       "it; --bytes compiles its bytes as qbuild does\n");
  EXPECT_TRUE(Get("fifo.HLX") == Get("file.HLX"));
}

// When the C library cannot transliterate, that is an error, and nothing
// is written. Here its converters' configuration (GCONV_PATH, read in place
// of the system's) sends code page 437 to a module that does not exist, so
// that iconv_open fails as it does where the C library lacks its modules.
TEST_F(RealTextEndToEnd, AFailureOfTheCLibraryIsAnError) {
  MakeDir("gconv");
  Put("gconv/gconv-modules",
      "alias\tCP437//\tBROKEN437//\nalias\tIBM437//\tBROKEN437//\n"
      "module\tBROKEN437//\tINTERNAL\tBROKEN437\t1\n"
      "module\tINTERNAL\tBROKEN437//\tBROKEN437\t1\n");
  RunOptions broken;
  broken.env = {"GCONV_PATH=" + Path("gconv")};
  // U+27E8 is not in qhelp's own table: the C library is asked for it.
  Put("angle.txt", "\xE2\x9F\xA8" "file\xE2\x9F\xA9\n");
  const std::string failed = "iconv_open CP437//TRANSLIT: Invalid argument";
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"build", "--translit", "angle.txt"},
       "qhelp build: angle.txt: cannot transliterate: " + failed + "; angle.HLX not written\n"},
      {{"build", "angle.txt"},
       "qhelp build: angle.txt: cannot transliterate: " + failed + "; angle.HLX not written\n"},
      {{"source", "--translit", "-o", "angle.cp437", "angle.txt"},
       "qhelp source: angle.txt: cannot transliterate: " + failed + "; nothing written\n"},
      {{"check", "angle.txt"}, "qhelp: angle.txt: cannot try the conversion: " + failed + "\n"},
  };
  for (const Case& c : cases) {
    const RunResult run = Qhelp(c.args, broken);
    EXPECT_EQ(run.exit_code, 2) << c.args[0] << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args[0] << ": " << run.err;
    if (c.args[0] != "check") {
      EXPECT_NE(run.err.find("angle.txt:1:1: U+27E8 \"\xE2\x9F\xA8\" MATHEMATICAL LEFT ANGLE "
                             "BRACKET has no code page 437 form, and the C library's "
                             "transliteration failed: " + failed + "\n"),
                std::string::npos) << run.err;
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"angle.txt", "gconv"})) << c.args[0];
  }
  // What qhelp's own table writes needs no library.
  Put("dash.txt", "a \xE2\x80\x94 b\n");
  const RunResult dash = Qhelp({"build", "--translit", "dash.txt"}, broken);
  EXPECT_EQ(dash.exit_code, 0) << dash.err;
  // And with the system's configuration the same builds go through.
  EXPECT_EQ(Qhelp({"build", "--translit", "angle.txt"}).exit_code, 0);
}

}  // namespace
}  // namespace qh::test
