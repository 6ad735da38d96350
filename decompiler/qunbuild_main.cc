/*
 * Runs RunQunbuild on the command line, with POSIX as its platform.
 */
#include "decompiler/qunbuild_driver.h"
#include "platform/posix_platform.h"

int main(int argc, char** argv) {
  qh::PrepareProcess();
  qh::PosixPlatform os;
  qh::ExitProgram(os, qh::RunQunbuild(qh::CommandLine(argc, argv), os));
}
