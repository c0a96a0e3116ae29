# Installs the recio package from BUILD_DIR into SCRATCH/prefix, configures
# and builds the example in EXAMPLE_DIR against it, runs it on a copy of its
# sample run and compares the CSV bytes and the console with what they must
# be. Run by ctest with cmake -P.
foreach(name BUILD_DIR SCRATCH EXAMPLE_DIR GENERATOR CXX)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "example_test.cmake: ${name} is not set")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${command}\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE ${SCRATCH})
set(prefix ${SCRATCH}/prefix)
set(config_option)
if(CONFIG)
  set(config_option --config ${CONFIG})
endif()
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component recio
    ${config_option})

# The package holds the public headers only.
foreach(internal unit_table.h format_control.h edit_output.h platform.h)
  if(EXISTS ${prefix}/include/recio/${internal})
    message(FATAL_ERROR "an internal header is installed: ${internal}")
  endif()
endforeach()

set(build_type_option)
if(BUILD_TYPE)
  set(build_type_option -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
endif()
run(${CMAKE_COMMAND} -S ${EXAMPLE_DIR} -B ${SCRATCH}/build -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} ${build_type_option} -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run(${CMAKE_COMMAND} --build ${SCRATCH}/build ${config_option})

file(GLOB_RECURSE program ${SCRATCH}/build/reach_table ${SCRATCH}/build/reach_table.exe)
if(NOT program)
  message(FATAL_ERROR "the example built no program reach_table")
endif()
list(GET program 0 program)
file(COPY ${EXAMPLE_DIR}/sample/ DESTINATION ${SCRATCH}/run)
execute_process(COMMAND ${program} WORKING_DIRECTORY ${SCRATCH}/run RESULT_VARIABLE status
                OUTPUT_VARIABLE console ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT console STREQUAL "" OR NOT errors STREQUAL "")
  message(FATAL_ERROR "reach_table: exit ${status}\n${console}${errors}")
endif()

string(CONCAT expected "Reach,Length,Slope,Roughness\r\n"
                       "  1,  1250.0,  0.00120, 0.035\r\n"
                       "  2,   980.5,  0.00085, 0.030\r\n"
                       "  3,  2210.0,  0.00042, 0.028\r\n")
# Compared as bytes: a text read would drop the CRs.
file(READ ${SCRATCH}/run/SMPL_01_rch.csv csv HEX)
string(HEX "${expected}" expected_hex)
if(NOT csv STREQUAL expected_hex)
  message(FATAL_ERROR "SMPL_01_rch.csv differs, in hex:\n${csv}\nexpected:\n${expected_hex}")
endif()
message(STATUS "reach_table built against the installed package wrote SMPL_01_rch.csv")

# The arithmetic rule travels with the package: a program built against it
# with a setting that would fuse a multiply and an add does not.
if(CONTRACTION_DIR)
  run(${CMAKE_COMMAND} -S ${CONTRACTION_DIR} -B ${SCRATCH}/contraction -G ${GENERATOR}
      -DCMAKE_CXX_COMPILER=${CXX} ${build_type_option} -DCMAKE_PREFIX_PATH=${prefix}
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
  run(${CMAKE_COMMAND} --build ${SCRATCH}/contraction ${config_option})
  file(GLOB_RECURSE program ${SCRATCH}/contraction/contraction ${SCRATCH}/contraction/contraction.exe)
  execute_process(COMMAND ${program} RESULT_VARIABLE status OUTPUT_VARIABLE console)
  if(NOT status EQUAL 0 OR NOT console MATCHES "^1\r?\n$")
    message(FATAL_ERROR "a program built against the package fused a multiply and an add "
                        "(exit ${status}): ${console}")
  endif()
  message(STATUS "no fused multiply-add in a program built against the installed package")
endif()

# The codec alone: a program that parses, decodes and encodes on several
# threads links no code of the run, the units, the report or the console,
# and nothing of the library runs at its start (no start-up object of the
# units' platform layer); a malformed layout is a value it looks at.
if(CODEC_ONLY_DIR AND NM)
  run(${CMAKE_COMMAND} -S ${CODEC_ONLY_DIR} -B ${SCRATCH}/codec_only -G ${GENERATOR}
      -DCMAKE_CXX_COMPILER=${CXX} ${build_type_option} -DCMAKE_PREFIX_PATH=${prefix}
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
  run(${CMAKE_COMMAND} --build ${SCRATCH}/codec_only ${config_option})
  file(GLOB_RECURSE program ${SCRATCH}/codec_only/codec_only)
  execute_process(COMMAND ${program} RESULT_VARIABLE status OUTPUT_VARIABLE console
                  ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "codec_only: exit ${status}\n${console}${errors}")
  endif()
  execute_process(COMMAND ${NM} -C ${program} RESULT_VARIABLE status OUTPUT_VARIABLE symbols)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${program}")
  endif()
  string(REGEX MATCHALL "[^\n]*recio::[^\n]*" library "${symbols}")
  set(forbidden)
  foreach(symbol ${library})
    if(symbol MATCHES "recio::(Run|RunHolder|UnitFile|UnitTable|LineReader|ErrorLog|HeldReports|ReportHost|Statement|StatementReporter|TextUnit|LineWriter|LineFile|ReplacingFile|ProgramInfo|platform::|stopRun|reportRefusal|reportFieldDiagnostics|readFormatted|writeFormatted|readFree|writeFree|errorTable)")
      list(APPEND forbidden "${symbol}")
    endif()
  endforeach()
  # A static initializer of the library's (the run's holder, the platform
  # layer's standard streams) would run before main.
  string(REGEX MATCHALL "_GLOBAL__sub_I_[^\n]*recio[^\n]*" starts "${symbols}")
  list(APPEND forbidden ${starts})
  list(LENGTH library count)
  list(LENGTH forbidden bad)
  if(bad GREATER 0 OR count EQUAL 0)
    string(REPLACE ";" "\n" forbidden "${forbidden}")
    message(FATAL_ERROR "codec_only links ${bad} symbols of the run, the units, the report or "
                        "the console (of ${count} of the library):\n${forbidden}")
  endif()
  message(STATUS "codec_only: ${console}")
  message(STATUS "codec_only links ${count} symbols of the library, none of the run, the units, "
                 "the report or the console")
endif()
