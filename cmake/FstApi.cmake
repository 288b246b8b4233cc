# FST's reference reader (fstapi.c with its LZ4 and FastLZ codecs, MIT
# licensed) as a small static library, built from the copy that Debian's
# verilator package installs; the sources are not kept in this repository.
#
# The reader ends the program with exit() when a block does not decompress.
# Here exit is renamed to QuorlinFstReaderAbort (src/database/fst_reader.cpp),
# which returns to the call that entered the reader, so a damaged file is a
# failed load and not the end of the viewer.
set(QUORLIN_FSTAPI_DIR "" CACHE PATH "Folder holding fstapi.c, fstapi.h, lz4.c and fastlz.c")
find_path(quorlin_fstapi_dir fstapi.c
  HINTS ${QUORLIN_FSTAPI_DIR}
  PATHS /usr/share/verilator/include/gtkwave /usr/local/share/verilator/include/gtkwave
  NO_CACHE)
if(NOT quorlin_fstapi_dir)
  message(FATAL_ERROR "fstapi.c not found: install Debian's verilator package "
                      "(scripts/setup.sh does) or set QUORLIN_FSTAPI_DIR")
endif()
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
# The C compiler matches the C++ one, so instrumented builds (clang's
# -fsanitize=fuzzer-no-link) apply to the reader as well.
if(NOT CMAKE_C_COMPILER AND NOT DEFINED ENV{CC} AND CMAKE_CXX_COMPILER MATCHES "clang\\+\\+")
  string(REGEX REPLACE "clang\\+\\+" "clang" CMAKE_C_COMPILER "${CMAKE_CXX_COMPILER}")
endif()
enable_language(C)

add_library(quorlin_fstapi STATIC
  ${quorlin_fstapi_dir}/fstapi.c ${quorlin_fstapi_dir}/lz4.c ${quorlin_fstapi_dir}/fastlz.c)
target_include_directories(quorlin_fstapi SYSTEM PUBLIC ${quorlin_fstapi_dir})
target_compile_definitions(quorlin_fstapi PRIVATE
  FST_CONFIG_INCLUDE="fst_config.h" exit=QuorlinFstReaderAbort)
# Not our code: its warnings are not ours to fix. Its LZ4 decoder adds 0 to
# a null dictionary pointer on every call, which clang's sanitizer reports,
# and its writer (which the tests use to lay out blocks) stores 32-bit
# numbers at odd addresses.
target_compile_options(quorlin_fstapi PRIVATE -w)
if(QUORLIN_SANITIZE OR QUORLIN_FUZZ)
  target_compile_options(quorlin_fstapi PRIVATE -fno-sanitize=pointer-overflow,alignment)
endif()
set_target_properties(quorlin_fstapi PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(quorlin_fstapi PUBLIC ZLIB::ZLIB Threads::Threads)
