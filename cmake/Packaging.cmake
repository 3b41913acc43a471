# Installation (binary, compressed man page, example programs), the Debian package made by CPack,
# and the tests of both. Included at the end of the top-level CMakeLists.txt.
include_guard(GLOBAL)

# Debian and the man page look for the documentation under the package's name, which is lower
# case; GNUInstallDirs would take the project's name "Vesk". A value given on the command line
# still wins.
set(CMAKE_INSTALL_DOCDIR "share/doc/vesk" CACHE PATH "Documentation root (DATAROOTDIR/doc/vesk)")
include(GNUInstallDirs)

install(TARGETS vesk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The man page is compressed at build time with -n, so that the archive holds no file name or
# time stamp and two builds of the same source give the same bytes.
find_program(VESK_GZIP gzip REQUIRED)
set(VESK_MAN_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/man/vesk.1)
set(VESK_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/man/vesk.1.gz)
add_custom_command(OUTPUT ${VESK_MAN_PAGE}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
                   COMMAND ${VESK_GZIP} -9n -c ${VESK_MAN_SOURCE} > ${VESK_MAN_PAGE}
                   DEPENDS ${VESK_MAN_SOURCE}
                   COMMENT "Compressing the man page vesk.1"
                   VERBATIM)
add_custom_target(vesk_man_page ALL DEPENDS ${VESK_MAN_PAGE})
install(FILES ${VESK_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/examples/
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILES_MATCHING PATTERN "*.vsk")

# The package's version is the interpreter's own: the constant its banner prints, or the number
# written in the banner's text.
file(GLOB VESK_SHELL_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/src/shell/*.cpp
                             ${CMAKE_CURRENT_SOURCE_DIR}/src/shell/*.h)
set(VESK_VERSION_PATTERN "(INTERPRETER_VERSION *= *\"|Interpreter for Vesk, version )([0-9]+[.][0-9.]*)")
set(VESK_PACKAGE_VERSION "")
foreach(source ${VESK_SHELL_SOURCES})
    file(STRINGS ${source} version_line REGEX "${VESK_VERSION_PATTERN}")
    if(version_line)
        string(REGEX MATCH "${VESK_VERSION_PATTERN}" version_text "${version_line}")
        set(VESK_PACKAGE_VERSION "${CMAKE_MATCH_2}")
        break()
    endif()
endforeach()
if(NOT VESK_PACKAGE_VERSION)
    message(WARNING "The interpreter's version was not found in src/shell; the package says 0.0")
    set(VESK_PACKAGE_VERSION "0.0")
endif()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "vesk")
set(CPACK_PACKAGE_VERSION "${VESK_PACKAGE_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Vesk engineers")
set(CPACK_PACKAGE_CONTACT "The Vesk engineers <vesk@vesk.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "interactive interpreter for a rule language over a four-valued logic")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "interpreters")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vesk.example.org")
# The extended description; CPack puts the summary above it as the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vesk reads programs of modules (domains, relations, facts, rules and
constraints; groups; beliefs; actions; planning problems) in which every
statement is true, false, unknown or inconsistent, and answers queries
about them at a prompt. It also runs a depth-first planner over the
worlds of a problem's beliefs. Example programs are included.")
# dpkg-shlibdeps (package dpkg-dev) computes the Depends line from the libraries the binary uses.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

# Tests of the installed tree and of the package. A tool they need that is missing makes them
# skip (status 77) rather than fail.
add_test(NAME packaging/install
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/packaging/install_test.sh
                 ${CMAKE_COMMAND} ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
add_test(NAME packaging/man-page
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/packaging/man_page_test.sh ${VESK_MAN_SOURCE})
add_test(NAME packaging/deb
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/packaging/deb_test.sh
                 ${CMAKE_CPACK_COMMAND} ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
set_tests_properties(packaging/install packaging/man-page packaging/deb
                     PROPERTIES SKIP_RETURN_CODE 77)

# Editor syntax files: the committed ones must be what editors/generate.py makes from the
# scanner's keywords, and they must highlight a sample as expected in Vim and by the TextMate
# grammar's rules.
set(VESK_PYTHON_OR_SKIP
    "command -v python3 >/dev/null || { echo 'skipped: python3 is not installed'; exit 77; }")
add_test(NAME editors/generated-files-current
         COMMAND sh -c "${VESK_PYTHON_OR_SKIP}; exec python3 \"$0\" --check"
                 ${CMAKE_CURRENT_SOURCE_DIR}/editors/generate.py)
add_test(NAME editors/textmate-highlighting
         COMMAND sh -c "${VESK_PYTHON_OR_SKIP}; exec python3 \"$0\" \"$1\""
                 ${CMAKE_CURRENT_SOURCE_DIR}/tests/editors/textmate_test.py
                 ${CMAKE_CURRENT_SOURCE_DIR})
add_test(NAME editors/vim-highlighting
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/editors/vim_syntax_test.sh
                 ${CMAKE_CURRENT_SOURCE_DIR})
set_tests_properties(editors/generated-files-current editors/textmate-highlighting
                     editors/vim-highlighting PROPERTIES SKIP_RETURN_CODE 77)

# Every program of examples/ (installed as documentation above) runs in a transcript case from an
# identical copy.
add_test(NAME examples/transcript-copies
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/examples_test.sh ${CMAKE_CURRENT_SOURCE_DIR})

# The tour of README.md answers as shown when run against examples/family.vsk.
add_test(NAME examples/readme-tour
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/readme_tour_test.sh $<TARGET_FILE:vesk>
                 ${CMAKE_CURRENT_SOURCE_DIR})
