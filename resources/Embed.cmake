# Writes one resource's bytes as a C++ array: cmake -DINPUT= -DOUTPUT= -DNAME= -DTYPE= -DSYMBOL=
file(READ "${INPUT}" content HEX)
string(LENGTH "${content}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"#include \"resources/Resources.h\"

namespace resources {
namespace {
const uint8_t kBytes[] = {
${bytes}0};
}  // namespace
extern const Resource ${SYMBOL} = {\"${NAME}\", \"${TYPE}\", kBytes, ${size}};
}  // namespace resources
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
