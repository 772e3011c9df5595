# Writes one C++ source that embeds a text file as a character array and
# defines `std::string_view NAMESPACE::FUNCTION()` returning it (run with -P).
# Arguments: INPUT, CPP, HEADER (the include declaring the function),
# NAMESPACE, FUNCTION.
file(READ ${INPUT} hex HEX)
get_filename_component(input_name ${INPUT} NAME)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
set(body "// Generated from ${input_name} by cmake/EmbedText.cmake; do not edit.\n#include \"${HEADER}\"\n\nnamespace ${NAMESPACE} {\n\nstd::string_view ${FUNCTION}() {\n  static constexpr char bytes[] = {${bytes}'\\0'};\n  return {bytes, ${size}};\n}\n\n}  // namespace ${NAMESPACE}\n")
file(WRITE ${CPP}.tmp "${body}")
file(COPY_FILE ${CPP}.tmp ${CPP} ONLY_IF_DIFFERENT)
