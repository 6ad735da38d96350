#include <string>

#include "cli/message_lines.h"
#include "cli/pager.h"
#include "cli/qhelp_driver.h"
#include "platform/console.h"
#include "platform/posix_platform.h"

int main(int argc, char** argv) {
  const unsigned closed = qh::PrepareProcess();
  // Unlike the console of the two DOS tools, whose failures change nothing,
  // results that cannot be written make qhelp fail: a full disk under
  // "qhelp list x > out" would otherwise leave a cut listing and exit 0,
  // and so would a closed standard output, which /dev/null now stands in
  // for: the results then go to no descriptor, and their first write
  // fails as on a closed one.
  qh::FdConsole results((closed & qh::kOutputWasClosed) != 0 ? -1 : 1, 64 * 1024);
  qh::FdConsole messages(2);
  qh::PosixPlatform os(results);
  qh::PosixPlatform errors(messages);
  qh::TerminalPager pager([&os, &errors] {
    os.ConsoleFlush();
    errors.ConsoleFlush();
  });
  int code = qh::RunQhelp(qh::CommandLine(argc, argv), os, errors, &pager);
  os.ConsoleFlush();
  const std::string pager_trouble = pager.Finish();
  if (!pager_trouble.empty()) {
    qh::WriteMessageLines(errors, "qhelp: " + pager_trouble);
    code = qh::kQhelpTrouble;
  }
  if (results.error() != 0) {
    qh::WriteMessageLines(errors,
                          "qhelp: cannot write the results: " + qh::ErrorText(results.error()));
    code = qh::kQhelpTrouble;
  }
  errors.ConsoleFlush();
  qh::ExitProgram(os, code);
}
