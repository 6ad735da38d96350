#include <cstring>
#include <string>

#include "platform/posix_platform.h"
#include "qhelp/pager.h"
#include "qhelp/qhelp_driver.h"
#include "qhelp/result_console.h"

int main(int argc, char** argv) {
  qh::PrepareProcess();
  qh::ResultConsole os(1);
  qh::PosixPlatform errors(2);
  qh::TerminalPager pager([&os] { os.ConsoleFlush(); });
  int code = qh::RunQhelp(qh::CommandLine(argc, argv), os, errors, &pager);
  os.ConsoleFlush();
  const std::string pager_trouble = pager.Finish();
  if (!pager_trouble.empty()) {
    errors.ConsoleWrite("qhelp: " + pager_trouble + "\n");
    code = qh::kQhelpTrouble;
  }
  if (os.error() != 0) {
    errors.ConsoleWrite(std::string("qhelp: cannot write the results: ") +
                        std::strerror(os.error()) + "\n");
    code = qh::kQhelpTrouble;
  }
  errors.ConsoleFlush();
  qh::ExitProgram(os, code);
}
