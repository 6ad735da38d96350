#include <cstring>
#include <string>

#include "platform/posix_platform.h"
#include "qhelp/qhelp_driver.h"
#include "qhelp/result_console.h"

int main(int argc, char** argv) {
  qh::PrepareProcess();
  qh::ResultConsole os(1);
  qh::PosixPlatform errors(2);
  int code = qh::RunQhelp(qh::CommandLine(argc, argv), os, errors);
  os.ConsoleFlush();
  if (os.error() != 0) {
    errors.ConsoleWrite(std::string("qhelp: cannot write the results: ") +
                        std::strerror(os.error()) + "\n");
    code = qh::kQhelpTrouble;
  }
  errors.ConsoleFlush();
  qh::ExitProgram(os, code);
}
