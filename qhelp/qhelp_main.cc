#include <string>

#include "platform/console.h"
#include "platform/posix_platform.h"
#include "qhelp/qhelp_driver.h"

int main(int argc, char** argv) {
  qh::PrepareProcess();
  // Unlike the console of the two DOS tools, whose failures change nothing,
  // results that cannot be written make qhelp fail: a full disk under
  // "qhelp list x > out" would otherwise leave a cut listing and exit 0.
  qh::FdConsole results(1, 64 * 1024);
  qh::FdConsole messages(2);
  qh::PosixPlatform os(results);
  qh::PosixPlatform errors(messages);
  int code = qh::RunQhelp(qh::CommandLine(argc, argv), os, errors);
  os.ConsoleFlush();
  if (results.error() != 0) {
    errors.ConsoleWrite("qhelp: cannot write the results: " + qh::ErrorText(results.error()) +
                        "\n");
    code = qh::kQhelpTrouble;
  }
  errors.ConsoleFlush();
  qh::ExitProgram(os, code);
}
