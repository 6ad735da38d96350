# Writes the bytes of a file into a C++ source as the body of
# qh::KeyHelpFile().
#   cmake -DINPUT=file -DOUTPUT=source.cc -P embed_file.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('[^']*',){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Made by the build from the compiled key help; not edited by hand.
#include \"browser/key_help.h\"

namespace qh {

std::string_view KeyHelpFile() {
  static constexpr char kBytes[] = {
    ${bytes}};
  return std::string_view(kBytes, ${size});
}

}  // namespace qh
")
