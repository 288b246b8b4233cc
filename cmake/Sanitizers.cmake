# Instrumented builds. Both options apply to everything configured after this
# file is included: the core libraries, the tools, the tests and the UI.
#
#   QUORLIN_SANITIZE  AddressSanitizer + UndefinedBehaviorSanitizer with any
#                     compiler; undefined behaviour aborts, so it fails tests.
#   QUORLIN_FUZZ      the same plus libFuzzer coverage instrumentation; needs
#                     clang, and fuzz/ then builds the fuzz targets.
option(QUORLIN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QUORLIN_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(QUORLIN_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "QUORLIN_FUZZ needs clang: configure with CXX=clang++")
endif()

if(QUORLIN_SANITIZE OR QUORLIN_FUZZ)
  # float-cast-overflow is undefined behaviour too, but gcc leaves it out of
  # -fsanitize=undefined; a time-to-column conversion is where it would hide.
  set(quorlin_sanitizers -fsanitize=address,undefined,float-cast-overflow)
  add_compile_options(${quorlin_sanitizers} -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(${quorlin_sanitizers})
endif()

if(QUORLIN_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
