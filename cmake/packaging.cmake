# The Debian packages, made by `cpack -G DEB` in a build configured with
# -DCMAKE_INSTALL_PREFIX=/usr (scripts/package.sh does it all):
#   qhelp-tools   the three programs, their manual pages and the shell
#                 completions; Depends from dpkg-shlibdeps.
#   libqhelp-dev  the reading library for applications: its headers, static
#                 libraries, CMake package and pkg-config file.
# The library is split off as Debian splits its -dev packages: using it
# needs PCRE2's development files and pkg-config, which a user of the
# programs should not have to install.

set(CPACK_PACKAGE_NAME qhelp-tools)
set(CPACK_PACKAGE_VENDOR "The qhelp tools maintainers")
set(QH_PACKAGE_MAINTAINER "The qhelp tools maintainers <qhelp-tools@example.org>"
    CACHE STRING "The Maintainer field of the Debian packages")
set(CPACK_PACKAGE_CONTACT ${QH_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QH_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL tools dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME qhelp-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SHLIBDEPS ON)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
"compiler, decompiler and reader of DOS-era text-mode help files
qbuild, the help compiler, turns a help source (text in chapters begun by
form-feed lines) into a compiled help file (.HLX), and qunbuild, the
decompiler, turns it back into text; both write byte for byte what the
original DOS tools wrote.

qhelp reads the compiled files on today's terminals: it lists, shows and
searches their chapters, verifies them, builds and edits them as UTF-8
text, publishes them as a static web site and browses them full-screen.
Shell completion for bash, zsh and fish offers its commands, options,
files and the chapter names of the file on the line.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libqhelp-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# What find_package(qhelp) and the pkg-config file look for.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libpcre2-dev, pkg-config")
set(CPACK_COMPONENT_DEV_DESCRIPTION
"library for reading compiled help files (.HLX) - development files
The reading library of the qhelp tools opens a compiled help file of
qbuild and gives its chapters and lines, looks chapters up by name as qhelp
does, searches them with regular expressions and verifies the file.

This package holds its headers and static libraries, a CMake package
(find_package(qhelp) gives the target qhelp::reading) and a pkg-config
file (qhelp.pc).")

include(CPack)
