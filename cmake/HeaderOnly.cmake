# Debian's header-only CLI11 (libcli11-dev) and nlohmann-json are plain C++
# that MinGW-w64 compiles. Only their own folders are linked into the build
# tree: adding /usr/include itself would put Linux's C headers before
# MinGW's. Target zentrova_header_only; used by the command-line program,
# the journal and their tests.
set(header_only ${CMAKE_BINARY_DIR}/header-only)
foreach(name CLI nlohmann)
  if(NOT EXISTS /usr/include/${name})
    message(FATAL_ERROR "/usr/include/${name} is missing: run scripts/deps.sh")
  endif()
  file(MAKE_DIRECTORY ${header_only})
  file(CREATE_LINK /usr/include/${name} ${header_only}/${name} SYMBOLIC)
endforeach()
add_library(zentrova_header_only INTERFACE)
target_include_directories(zentrova_header_only SYSTEM INTERFACE ${header_only})
