# Runs zorvex-expand on one fixture, NAME.rs, and checks it against the
# expectations the fixture states in its first lines:
#   // exit: N      the exit status
#   // outputs: N   how many lines --raw prints (one per derive output, one
#                   per `// FILE` line)
# and, when NAME.stderr exists, the exact diagnostics; when NAME.stdout
# exists, the exact --raw output. NAME.args, if present, holds more arguments,
# one a line, that go before NAME.rs (an edition, other files). The fixture is
# run from its own directory so diagnostics name it as NAME.rs. Without --raw
# the status and diagnostics must be the same. EMULATOR, if set, is the
# command that runs the tool (a cross build's qemu-user or wine).
cmake_minimum_required(VERSION 3.16)

get_filename_component(dir "${FIXTURE}" DIRECTORY)
get_filename_component(file "${FIXTURE}" NAME)
get_filename_component(name "${FIXTURE}" NAME_WE)

file(STRINGS "${FIXTURE}" header REGEX "^// (exit|outputs): [0-9]+$")
set(want_exit "")
set(want_outputs "")
foreach(line IN LISTS header)
  if(line MATCHES "^// exit: ([0-9]+)$")
    set(want_exit "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^// outputs: ([0-9]+)$")
    set(want_outputs "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(want_exit STREQUAL "" OR want_outputs STREQUAL "")
  message(FATAL_ERROR "${file}: needs `// exit: N` and `// outputs: N` lines")
endif()

set(want_stderr "")
if(EXISTS "${dir}/${name}.stderr")
  file(READ "${dir}/${name}.stderr" want_stderr)
endif()
set(extra_args "")
if(EXISTS "${dir}/${name}.args")
  file(STRINGS "${dir}/${name}.args" extra_args)
endif()

set(failures "")
foreach(mode raw formatted)
  if(mode STREQUAL "raw")
    set(args --raw ${extra_args} "${file}")
  else()
    set(args ${extra_args} "${file}")
  endif()
  execute_process(COMMAND ${EMULATOR} "${TOOL}" ${args}
    WORKING_DIRECTORY "${dir}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  if(NOT status STREQUAL want_exit)
    string(APPEND failures "${mode}: exit status ${status}, expected ${want_exit}\n")
  endif()
  if(NOT err STREQUAL want_stderr)
    string(APPEND failures "${mode}: diagnostics differ\n--- got:\n${err}--- expected:\n${want_stderr}")
  endif()
  if(mode STREQUAL "raw")
    string(REGEX MATCHALL "\n" newlines "${out}")
    list(LENGTH newlines outputs)
    if(NOT outputs EQUAL want_outputs)
      string(APPEND failures "raw: ${outputs} outputs, expected ${want_outputs}\n${out}")
    endif()
    if(EXISTS "${dir}/${name}.stdout")
      file(READ "${dir}/${name}.stdout" want_stdout)
      if(NOT out STREQUAL want_stdout)
        string(APPEND failures "raw: output differs\n--- got:\n${out}--- expected:\n${want_stdout}")
      endif()
    endif()
  endif()
endforeach()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${file}:\n${failures}")
endif()
