# The one way a test is registered: tetrad_add_test, and tetrad_test for a
# GoogleTest program (tests/README.md shows both). The top-level
# CMakeLists.txt includes this before any folder registers a test.
#
#   tetrad_add_test(NAME name LABEL kind [QUICK] [TIMEOUT seconds]
#                   [DISPLAY kind [runner argument...]]
#                   [SANITIZER X_LIBRARIES|FULL_STACKS|OWN_REPORTS...]
#                   [ENVIRONMENT VARIABLE=value...] [PROPERTIES name value...]
#                   COMMAND command [argument...])
#
# LABEL, the kind of test, is one of TETRAD_TEST_LABELS; QUICK adds the label
# quick, the developer's loop. DISPLAY is what the command runs on:
#   none (or no DISPLAY)  nothing: the command needs no display, or picks its own;
#   offscreen [option]    Qt's offscreen platform (QT_QPA_PLATFORM), options
#                         such as configfile=FILE after a colon;
#   xvfb, weston, orca    the command under the runner of a private Xvfb,
#                         Weston or Xvfb with Orca (tests/x11/run_on_xvfb.py,
#                         tests/wayland/run_on_weston.py,
#                         tests/screen_reader/run_with_orca.py), given the
#                         runner's own arguments (--timeout, --atspi...);
#   gnome, kwin, xfce     the command in that desktop's session
#                         (tests/desktops/run_desktop.py), likewise.
# SANITIZER is what the test needs in the sanitizer build beyond what every
# test gets there (below); nothing without the sanitizers:
#   X_LIBRARIES   asan.supp, for the system libraries only a real X server reaches;
#   FULL_STACKS   whole stacks at each allocation, which the leak
#                 suppressions of libraries that Qt's Wayland platform or a
#                 screen reader brings in are matched on;
#   OWN_REPORTS   the sanitizers' reports left to the command (libFuzzer reads
#                 them itself) instead of to sanitizer_log.py.

set(TETRAD_TESTS ${CMAKE_CURRENT_LIST_DIR})
# Debian's own Python, whose packages (python3-xlib, pyatspi, PIL) the tests
# import.
set(TETRAD_PYTHON /usr/bin/python3)
set(TETRAD_TEST_LABELS rules widgets sound program x11 wayland desktop screen_reader package)

# --- the sanitizer build: every test's command runs under sanitizer_log.py,
# which sends the sanitizers' reports to files, prints them after the test's
# own output, and fails the test where a leak suppression (lsan.supp) matched
# more than lsan-matches records for it.
set(TETRAD_LSAN_SUPPRESSIONS ${TETRAD_TESTS}/lsan.supp)
set(TETRAD_LSAN_MATCHES ${TETRAD_TESTS}/lsan-matches)
set(TETRAD_ASAN_X_SUPPRESSIONS ${TETRAD_TESTS}/asan.supp)
set(TETRAD_SANITIZED OFF)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[a-z,]*address")
  set(TETRAD_SANITIZED ON)
  # The leak suppressions name functions, and only a symbolized stack has
  # names: without a symbolizer they would match nothing and a known leak
  # of a system library would fail a test at random.
  find_program(TETRAD_SYMBOLIZER NAMES llvm-symbolizer)
  if(NOT TETRAD_SYMBOLIZER)
    message(FATAL_ERROR "no llvm-symbolizer: the sanitizer build's leak suppressions need "
                        "named frames; install Debian's llvm (scripts/setup does)")
  endif()
endif()

set(TETRAD_DISPLAY_RUNNER_xvfb ${TETRAD_TESTS}/x11/run_on_xvfb.py)
set(TETRAD_DISPLAY_RUNNER_weston ${TETRAD_TESTS}/wayland/run_on_weston.py)
set(TETRAD_DISPLAY_RUNNER_orca ${TETRAD_TESTS}/screen_reader/run_with_orca.py)
foreach(desktop gnome kwin xfce)
  set(TETRAD_DISPLAY_RUNNER_${desktop} ${TETRAD_TESTS}/desktops/run_desktop.py ${desktop})
endforeach()

set(TETRAD_TEST_OPTIONS QUICK)
set(TETRAD_TEST_VALUES LABEL TIMEOUT)
set(TETRAD_TEST_LISTS DISPLAY SANITIZER ENVIRONMENT PROPERTIES)

function(tetrad_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "${TETRAD_TEST_OPTIONS}" "NAME;${TETRAD_TEST_VALUES}"
                        "${TETRAD_TEST_LISTS};COMMAND")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tetrad_add_test(${arg_NAME}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_NAME OR NOT arg_COMMAND)
    message(FATAL_ERROR "tetrad_add_test: a test needs a NAME and a COMMAND")
  endif()
  if(NOT arg_LABEL IN_LIST TETRAD_TEST_LABELS)
    message(FATAL_ERROR "tetrad_add_test(${arg_NAME}): LABEL '${arg_LABEL}' is none of "
                        "${TETRAD_TEST_LABELS}")
  endif()

  set(command ${arg_COMMAND})
  list(POP_FRONT command first)
  # A target's name stands for its file, as add_test takes it.
  if(TARGET ${first})
    set(first $<TARGET_FILE:${first}>)
  endif()
  set(command ${first} ${command})

  set(environment ${arg_ENVIRONMENT})
  list(POP_FRONT arg_DISPLAY display)
  if(display STREQUAL "offscreen")
    string(JOIN ":" platform offscreen ${arg_DISPLAY})
    list(APPEND environment "QT_QPA_PLATFORM=${platform}")
  elseif(DEFINED TETRAD_DISPLAY_RUNNER_${display})
    set(command ${TETRAD_PYTHON} ${TETRAD_DISPLAY_RUNNER_${display}} ${arg_DISPLAY} -- ${command})
  elseif(display AND NOT display STREQUAL "none")
    message(FATAL_ERROR "tetrad_add_test(${arg_NAME}): DISPLAY '${display}' is none of none, "
                        "offscreen, xvfb, weston, orca, gnome, kwin, xfce")
  endif()

  # Every test may import the tests' Python package `support`; nothing of
  # it is compiled into the source tree.
  set(modifications "PYTHONPATH=set:${TETRAD_TESTS}" "PYTHONDONTWRITEBYTECODE=set:1")
  set(asan_options)
  foreach(option IN LISTS arg_SANITIZER)
    if(option STREQUAL "X_LIBRARIES")
      list(APPEND asan_options "suppressions=${TETRAD_ASAN_X_SUPPRESSIONS}")
    elseif(option STREQUAL "FULL_STACKS")
      list(APPEND asan_options "fast_unwind_on_malloc=0")
    elseif(NOT option STREQUAL "OWN_REPORTS")
      message(FATAL_ERROR "tetrad_add_test(${arg_NAME}): SANITIZER '${option}' is none of "
                          "X_LIBRARIES, FULL_STACKS, OWN_REPORTS")
    endif()
  endforeach()
  if(TETRAD_SANITIZED)
    list(APPEND modifications "LSAN_OPTIONS=string_append::suppressions=${TETRAD_LSAN_SUPPRESSIONS}")
    if(asan_options)
      string(JOIN ":" asan_options ${asan_options})
      list(APPEND modifications "ASAN_OPTIONS=string_append::${asan_options}")
    endif()
    if(NOT "OWN_REPORTS" IN_LIST arg_SANITIZER)
      set(command ${TETRAD_PYTHON} ${TETRAD_TESTS}/sanitizer_log.py ${TETRAD_LSAN_MATCHES}
                  ${arg_NAME} -- ${command})
    endif()
  endif()

  add_test(NAME ${arg_NAME} COMMAND ${command})
  set(labels ${arg_LABEL})
  if(arg_QUICK)
    list(APPEND labels quick)
  endif()
  set_tests_properties(${arg_NAME} PROPERTIES LABELS "${labels}"
                       ENVIRONMENT_MODIFICATION "${modifications}")
  if(environment)
    set_tests_properties(${arg_NAME} PROPERTIES ENVIRONMENT "${environment}")
  endif()
  if(arg_TIMEOUT)
    set_tests_properties(${arg_NAME} PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
  if(arg_PROPERTIES)
    set_tests_properties(${arg_NAME} PROPERTIES ${arg_PROPERTIES})
  endif()
endfunction()

# A GoogleTest program of SOURCES linked with LIBS, registered as one test
# (GoogleTest reports the cases inside it) under the same name; every other
# argument is tetrad_add_test's.
function(tetrad_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "${TETRAD_TEST_OPTIONS}" "${TETRAD_TEST_VALUES}"
                        "SOURCES;LIBS;${TETRAD_TEST_LISTS}")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tetrad_test(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${arg_SOURCES})
  # The files the kinds of test share lie in tests/ itself.
  target_include_directories(${name} PRIVATE ${TETRAD_TESTS})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gmock tetrad_warnings)
  set(forwarded)
  foreach(option IN LISTS TETRAD_TEST_OPTIONS)
    if(arg_${option})
      list(APPEND forwarded ${option})
    endif()
  endforeach()
  foreach(keyword IN LISTS TETRAD_TEST_VALUES TETRAD_TEST_LISTS)
    if(DEFINED arg_${keyword})
      list(APPEND forwarded ${keyword} ${arg_${keyword}})
    endif()
  endforeach()
  tetrad_add_test(NAME ${name} ${forwarded} COMMAND ${name} --gtest_brief=1)
endfunction()
