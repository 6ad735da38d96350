/*
 * Finds out whether a platform that stands in front of another hands its calls down unchanged and
 * brings the answers back. NotingPlatform goes beneath: its calls each append one line of text to
 * calls and give fixed answers, without touching a file. CallsNotPassedOn makes the calls through
 * the front one at a time and compares the line that arrived, and the values that came back, with
 * those it expects. The two halves must agree, so a changed note or answer needs the same change
 * in the table of calls.
 */
#include "platform/pass_through_check.h"

#include <cstring>
#include <functional>

namespace qh {

// Each call answers with a code of its own, from 200 on, so that an answer
// that came from elsewhere shows.
int NotingPlatform::Open(const char* name, int access, Handle* handle) {
  // The note is the call's name and its arguments in order, with single spaces between; the table
  // compares it as exact text.
  calls.push_back("Open " + std::string(name) + " " + std::to_string(access));
  *handle = 41;
  return 201;
}
int NotingPlatform::Create(const char* name, Handle* handle) {
  calls.push_back("Create " + std::string(name));
  *handle = 42;
  return 202;
}
int NotingPlatform::Read(Handle handle, void* buffer, size_t n, size_t* got) {
  // The handle and the size are noted, but not the buffer, whose address has no fixed text to
  // compare.
  calls.push_back("Read " + std::to_string(handle) + " " + std::to_string(n));
  // Fills all n bytes but reports one fewer, so that a front which gives back the size asked for
  // shows: 4 asked, 3 got. n must be at least 1, or the count would wrap.
  std::memset(buffer, 'r', n);
  *got = n - 1;
  return 203;
}
int NotingPlatform::ReadAt(Handle handle, uint64_t position, void* buffer, size_t n,
                           size_t* got) {
  calls.push_back("ReadAt " + std::to_string(handle) + " " + std::to_string(position) + " " +
                  std::to_string(n));
  // Another letter and another shortfall than Read's, so that a ReadAt answered by way of Read
  // shows. n must be at least 2 here.
  std::memset(buffer, 'p', n);
  *got = n - 2;
  return 216;
}
int NotingPlatform::FileSize(Handle handle, uint64_t* size) {
  calls.push_back("FileSize " + std::to_string(handle));
  *size = 78;
  return 217;
}
int NotingPlatform::BeginWriteOut(Handle handle, uint64_t position, uint64_t n) {
  calls.push_back("BeginWriteOut " + std::to_string(handle) + " " + std::to_string(position) +
                  " " + std::to_string(n));
  return 222;
}
int NotingPlatform::ForgetCachedBytes(const char* name) {
  calls.push_back("ForgetCachedBytes " + std::string(name));
  return 225;
}
int NotingPlatform::Write(Handle handle, const void* buffer, size_t n, size_t* written) {
  // Notes the bytes themselves, taken by length because the buffer need not end in a zero.
  calls.push_back("Write " + std::to_string(handle) + " " +
                  std::string(static_cast<const char*>(buffer), n));
  *written = n - 1;
  return 204;
}
int NotingPlatform::Seek(Handle handle, int32_t offset, int origin, uint32_t* position) {
  calls.push_back("Seek " + std::to_string(handle) + " " + std::to_string(offset) + " " +
                  std::to_string(origin));
  *position = 77;
  return 205;
}
int NotingPlatform::Close(Handle handle) {
  calls.push_back("Close " + std::to_string(handle));
  return 206;
}
int NotingPlatform::Delete(const char* name) {
  calls.push_back("Delete " + std::string(name));
  return 207;
}
// A bool has no room for a code of its own; true at least tells this answer from a front that says
// false by itself.
bool NotingPlatform::SameFileAsHandle(Handle handle, const char* name) {
  calls.push_back("SameFileAsHandle " + std::to_string(handle) + " " + name);
  return true;
}
int NotingPlatform::OpenStandardInput(Handle* handle, InputKind* kind) {
  calls.push_back("OpenStandardInput");
  *handle = 44;
  *kind = InputKind::kSocket;
  // The kind set above is not the kClosed that the check starts from, so an answer left unset
  // shows.
  return 218;
}
int NotingPlatform::Lookup(const char* name, EntryKind* kind) {
  calls.push_back("Lookup " + std::string(name));
  *kind = EntryKind::kLink;
  return 208;
}
int NotingPlatform::ListFolder(const char* name, std::vector<std::string>* names) {
  calls.push_back("ListFolder " + std::string(name));
  *names = {"listed"};
  return 209;
}
int NotingPlatform::MakeFolder(const char* name) {
  calls.push_back("MakeFolder " + std::string(name));
  return 210;
}
int NotingPlatform::CreateNew(const char* name, Handle* handle) {
  calls.push_back("CreateNew " + std::string(name));
  *handle = 43;
  return 211;
}
int NotingPlatform::Rename(const char* from, const char* to) {
  // Both names are noted in order, so that a front which swaps them shows.
  calls.push_back("Rename " + std::string(from) + " " + to);
  return 212;
}
int NotingPlatform::RenameNew(const char* from, const char* to) {
  calls.push_back("RenameNew " + std::string(from) + " " + to);
  return 213;
}
int NotingPlatform::Exchange(const char* a, const char* b) {
  calls.push_back("Exchange " + std::string(a) + " " + b);
  return 214;
}
int NotingPlatform::RemoveTree(const char* name) {
  calls.push_back("RemoveTree " + std::string(name));
  return 215;
}
int NotingPlatform::RemoveFolder(const char* name) {
  calls.push_back("RemoveFolder " + std::string(name));
  return 219;
}
int NotingPlatform::CopyAttributes(const char* from, const char* to) {
  calls.push_back("CopyAttributes " + std::string(from) + " " + to);
  return 220;
}
int NotingPlatform::Holds(const char* folder, Handle handle, bool* holds) {
  calls.push_back("Holds " + std::string(folder) + " " + std::to_string(handle));
  *holds = true;
  return 221;
}
// Nothing is returned, so the note is the only trace of this call.
void NotingPlatform::ConsoleWrite(std::string_view bytes) {
  calls.push_back("ConsoleWrite " + std::string(bytes));
}
void NotingPlatform::ConsoleFlush() { calls.push_back("ConsoleFlush"); }
bool NotingPlatform::ConsoleIsTerminal() {
  calls.push_back("ConsoleIsTerminal");
  return true;
}
bool NotingPlatform::ConsoleIsFile(Handle handle) {
  calls.push_back("ConsoleIsFile " + std::to_string(handle));
  return true;
}

// Returns one line for each call that went wrong, or an empty string when all in the table passed.
// A call with both faults is reported only as not passed on.
std::string CallsNotPassedOn(Platform& front, NotingPlatform& beneath) {
  struct Call {
    std::string made;  // as NotingPlatform notes it
    // For calls that return nothing it gives true, leaving the note to decide.
    std::function<bool()> answer_passed;  // makes the call; did beneath's answer come back?
  };
  // The lambdas below write their answers into these variables by reference. They start at values
  // other than the expected ones, so that a front which drops an output shows: handle 0 is none of
  // 41 to 44. Answers stay from row to row, which is why calls that share a variable expect
  // different values.
  Handle handle = 0;
  size_t count = 0;
  uint32_t position = 0;
  EntryKind kind = EntryKind::kNone;
  InputKind input = InputKind::kClosed;
  uint64_t size = 0;
  bool holds = false;
  std::vector<std::string> names;
  // Room for the 4 bytes that the two reads ask for, which NotingPlatform fills whole.
  char buffer[4];
  // Building the table makes no call yet; each is made when the loop runs its lambda.
  const Call calls[] = {
      {"Open a.txt 2", [&] { return front.Open("a.txt", 2, &handle) == 201 && handle == 41; }},
      {"Create b.txt", [&] { return front.Create("b.txt", &handle) == 202 && handle == 42; }},
      {"Read 9 4", [&] {
         // 4 bytes asked less 1 gives 3, and the letter shows that the caller's own buffer was
         // filled.
         return front.Read(9, buffer, 4, &count) == 203 && count == 3 && buffer[0] == 'r';
       }},
      {"ReadAt 9 5000000000 4", [&] {
         // The position needs more than 32 bits: a front that cut it would have 705032704 noted
         // instead.
         return front.ReadAt(9, 5000000000, buffer, 4, &count) == 216 && count == 2 &&
                buffer[0] == 'p';
       }},
      {"FileSize 9", [&] { return front.FileSize(9, &size) == 217 && size == 78; }},
      {"BeginWriteOut 9 5000000000 7",
       [&] { return front.BeginWriteOut(9, 5000000000, 7) == 222; }},
      {"ForgetCachedBytes e.txt", [&] { return front.ForgetCachedBytes("e.txt") == 225; }},
      {"Write 9 abc", [&] { return front.Write(9, "abc", 3, &count) == 204 && count == 2; }},
      {"Seek 9 -5 2", [&] { return front.Seek(9, -5, 2, &position) == 205 && position == 77; }},
      {"Close 9", [&] { return front.Close(9) == 206; }},
      {"Delete c.txt", [&] { return front.Delete("c.txt") == 207; }},
      {"SameFileAsHandle 9 d.txt", [&] { return front.SameFileAsHandle(9, "d.txt"); }},
      {"OpenStandardInput", [&] {
         return front.OpenStandardInput(&handle, &input) == 218 && handle == 44 &&
                input == InputKind::kSocket;
       }},
      {"Lookup e", [&] { return front.Lookup("e", &kind) == 208 && kind == EntryKind::kLink; }},
      {"ListFolder f", [&] {
         // The whole list is compared, so a front that adds names or loses them shows.
         return front.ListFolder("f", &names) == 209 &&
                names == std::vector<std::string>{"listed"};
       }},
      {"MakeFolder g", [&] { return front.MakeFolder("g") == 210; }},
      {"CreateNew h", [&] { return front.CreateNew("h", &handle) == 211 && handle == 43; }},
      {"Rename i j", [&] { return front.Rename("i", "j") == 212; }},
      {"RenameNew k l", [&] { return front.RenameNew("k", "l") == 213; }},
      {"Exchange m n", [&] { return front.Exchange("m", "n") == 214; }},
      {"RemoveTree o", [&] { return front.RemoveTree("o") == 215; }},
      {"RemoveFolder p", [&] { return front.RemoveFolder("p") == 219; }},
      {"CopyAttributes q r", [&] { return front.CopyAttributes("q", "r") == 220; }},
      {"Holds s 9", [&] { return front.Holds("s", 9, &holds) == 221 && holds; }},
      {"ConsoleWrite text", [&] { return front.ConsoleWrite("text"), true; }},
      {"ConsoleFlush", [&] { return front.ConsoleFlush(), true; }},
      {"ConsoleIsTerminal", [&] { return front.ConsoleIsTerminal(); }},
      {"ConsoleIsFile 9", [&] { return front.ConsoleIsFile(9); }},
  };
  std::string problems;
  for (const Call& call : calls) {
    // Emptied before each call, so that the comparison below sees this call alone. It asks for
    // exactly one note: a front that makes a further call beneath, or the same one twice, fails as
    // well.
    beneath.calls.clear();
    // Has to run before the notes are looked at, since this is what makes the call.
    const bool answered = call.answer_passed();
    if (beneath.calls != std::vector<std::string>{call.made})
      problems += call.made + ": not passed on as made\n";
    else if (!answered)
      problems += call.made + ": another answer came back\n";
  }
  return problems;
}

}  // namespace qh
