/*
 * Runs qhelp on descriptors 1 and 2, flushing errors before exiting with its code.
 */
#include "platform/posix_platform.h"
#include "viewer/qhelp_driver.h"

int main(int argc, char** argv) {
  qh::PrepareProcess();
  qh::PosixPlatform os(1);
  qh::PosixPlatform errors(2);
  const int code = qh::RunQhelp(qh::CommandLine(argc, argv), os, errors);
  errors.ConsoleFlush();
  qh::ExitProgram(os, code);
}
