# Runs test programs with a temporary folder of their own and fails when
# anything is left in it afterwards: every test removes what it makes.
#   cmake -DTMP_ROOT=<folder> -DPROGRAMS=<program|program|...> -P CheckTempFolders.cmake
# A program whose own tests fail is reported by those tests, not here.
string(REPLACE "|" ";" programs "${PROGRAMS}")
if(NOT TMP_ROOT OR NOT programs)
  message(FATAL_ERROR "TMP_ROOT and PROGRAMS are needed")
endif()
file(REMOVE_RECURSE "${TMP_ROOT}")
file(MAKE_DIRECTORY "${TMP_ROOT}")
set(failures "")
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "TMPDIR=${TMP_ROOT}" ${program}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc MATCHES "^[0-9]+$")
    string(APPEND failures "${program} did not run: ${rc}\n")
    continue()
  endif()
  file(GLOB left RELATIVE "${TMP_ROOT}" "${TMP_ROOT}/*")
  # Without XDG_RUNTIME_DIR Qt makes its per-user runtime folder there
  # (runtime-<user>), once for the user and on purpose: not a test's leftover.
  list(FILTER left EXCLUDE REGEX "^runtime-")
  if(left)
    list(LENGTH left count)
    string(APPEND failures "${program} left ${count} in the temporary folder: ${left}\n")
    file(REMOVE_RECURSE "${TMP_ROOT}")
    file(MAKE_DIRECTORY "${TMP_ROOT}")
  else()
    message(STATUS "${program}: nothing left (exit status ${rc})")
  endif()
endforeach()
file(REMOVE_RECURSE "${TMP_ROOT}")
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
