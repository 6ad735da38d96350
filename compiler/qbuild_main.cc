/*
 * Passes what RunQbuild returns for the command line to ExitProgram.
 */
#include "compiler/qbuild_driver.h"
#include "platform/posix_platform.h"

int main(int argc, char** argv) {
  qh::PrepareProcess();
  qh::PosixPlatform os;
  qh::ExitProgram(os, qh::RunQbuild(qh::CommandLine(argc, argv), os));
}
