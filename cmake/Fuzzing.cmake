# Fuzz targets (VESK_FUZZ, clang only): libFuzzer drivers of a typed line, an imported file and a
# whole session, linked to a second copy of the core built with the same instrumentation and
# sanitizers; their seed corpus, generated from the transcript cases and the examples; and the
# check that the committed dictionary is the scanner's. Included by the top-level CMakeLists.txt.
include_guard(GLOBAL)

# The dictionary is checked in every build, so that a new keyword cannot leave it stale unseen.
add_test(NAME fuzz/dictionary-current
         COMMAND sh -c "command -v python3 >/dev/null || { echo 'skipped: no python3'; exit 77; }
                        exec python3 \"$0\" --check"
                 ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/make_dictionary.py)
set_tests_properties(fuzz/dictionary-current PROPERTIES SKIP_RETURN_CODE 77)

option(VESK_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(NOT VESK_FUZZ)
    return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VESK_FUZZ needs clang (libFuzzer): configure with "
                        "-DCMAKE_CXX_COMPILER=clang++")
endif()

# Abort on the first report of undefined behaviour, so that libFuzzer sees it as a crash.
set(VESK_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all
                         -fno-omit-frame-pointer)

# The core again, instrumented for coverage (fuzzer-no-link) but without libFuzzer's main. It
# takes the sources' own warning options from their properties, like vesk_core.
add_library(vesk_core_fuzz STATIC ${CORE_SOURCES} ${BISON_LineParser_OUTPUTS}
                                  ${FLEX_Scanner_OUTPUTS})
target_include_directories(vesk_core_fuzz PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src ${GENERATED_DIR})
target_compile_options(vesk_core_fuzz PUBLIC ${VESK_FUZZ_SANITIZERS} -fsanitize=fuzzer-no-link)
target_link_options(vesk_core_fuzz PUBLIC -fsanitize=address,undefined)
target_link_libraries(vesk_core_fuzz PUBLIC PkgConfig::LIBEDIT)

set(VESK_FUZZ_TARGETS "")
foreach(kind line import session)
    add_executable(vesk_fuzz_${kind} fuzz/${kind}_fuzzer.cpp fuzz/FuzzProcess.cpp)
    target_compile_options(vesk_fuzz_${kind} PRIVATE ${STRICT_WARNINGS})
    target_link_options(vesk_fuzz_${kind} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(vesk_fuzz_${kind} PRIVATE vesk_core_fuzz)
    list(APPEND VESK_FUZZ_TARGETS vesk_fuzz_${kind})
endforeach()

# Seeds: every line of the transcript cases for the line target, their program files and the
# examples for the import target, their whole sessions for the session target.
set(VESK_FUZZ_SEEDS ${CMAKE_CURRENT_BINARY_DIR}/fuzz/seeds)
file(GLOB VESK_FUZZ_SEED_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/tests/transcripts/*/cmd
     ${CMAKE_CURRENT_SOURCE_DIR}/tests/transcripts/*/*.vsk
     ${CMAKE_CURRENT_SOURCE_DIR}/examples/*.vsk)
add_custom_command(OUTPUT ${VESK_FUZZ_SEEDS}/stamp
                   COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/make_seeds.py
                           ${CMAKE_CURRENT_SOURCE_DIR} ${VESK_FUZZ_SEEDS}
                   COMMAND ${CMAKE_COMMAND} -E touch ${VESK_FUZZ_SEEDS}/stamp
                   DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/make_seeds.py ${VESK_FUZZ_SEED_SOURCES}
                   COMMENT "Writing the seed corpora of the fuzz targets"
                   VERBATIM)
add_custom_target(vesk_fuzz_seeds ALL DEPENDS ${VESK_FUZZ_SEEDS}/stamp)
add_custom_target(vesk_fuzz DEPENDS ${VESK_FUZZ_TARGETS} vesk_fuzz_seeds)
