# Writes OUT: a C++ source that holds every file of server/defaults as text (see defaults.h).
function(hex_literal file out)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  file(SIZE ${file} size)
  set(${out} "std::string_view(\"${escaped}\", ${size})" PARENT_SCOPE)
endfunction()

file(GLOB files RELATIVE ${DEFAULTS_DIR}/files ${DEFAULTS_DIR}/files/*)
list(SORT files)
set(entries "")
foreach(name ${files})
  hex_literal(${DEFAULTS_DIR}/files/${name} text)
  string(APPEND entries "        {\"${name}\", ${text}},\n")
endforeach()
hex_literal(${DEFAULTS_DIR}/server.toml config)

file(WRITE ${OUT}.tmp "// Made at build time from server/defaults; edit those files instead.
#include \"server/defaults.h\"

namespace server {

const std::vector<DefaultFile>& DefaultFiles() {
    static const std::vector<DefaultFile> files = {
${entries}    };
    return files;
}

std::string_view DefaultConfigText() { return ${config}; }

}  // namespace server
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
