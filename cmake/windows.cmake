# The Windows build with mingw-w64: programs that run alone, and tests that
# run under wine when the build is a cross build.

# Each .exe carries the C and C++ runtimes and the threads library: no DLL
# needs to stand beside it.
add_link_options(-static)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)

# Each program carries a manifest that makes UTF-8 its code page, so that
# the system's file calls take names outside the system's own code page.
enable_language(RC)
set(VESK_PROGRAM_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/utf8_code_page.rc)

if(CMAKE_CROSSCOMPILING)
  # Header-only libraries of the host (fast_float) without the rest of the
  # host's headers, which belong to another C library.
  set(HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
  file(MAKE_DIRECTORY ${HOST_HEADERS})
  foreach(library fast_float)
    if(EXISTS /usr/include/${library} AND NOT EXISTS ${HOST_HEADERS}/${library})
      file(CREATE_LINK /usr/include/${library} ${HOST_HEADERS}/${library} SYMBOLIC)
    endif()
  endforeach()
  include_directories(SYSTEM ${HOST_HEADERS})
  # find_package(FastFloat) finds the same headers.
  if(EXISTS ${HOST_HEADERS}/fast_float)
    set(package_dir ${CMAKE_BINARY_DIR}/host-packages/FastFloat)
    file(WRITE ${package_dir}/FastFloatConfig.cmake
         "if(NOT TARGET FastFloat::fast_float)\n"
         "  add_library(FastFloat::fast_float INTERFACE IMPORTED)\n"
         "  set_target_properties(FastFloat::fast_float PROPERTIES\n"
         "                        INTERFACE_INCLUDE_DIRECTORIES ${HOST_HEADERS})\n"
         "endif()\n")
    # The host package's version file, so that the version check holds here too.
    foreach(version_file /usr/lib/cmake/FastFloat/FastFloatConfigVersion.cmake
                         /usr/share/cmake/FastFloat/FastFloatConfigVersion.cmake)
      if(EXISTS ${version_file})
        file(COPY ${version_file} DESTINATION ${package_dir})
        break()
      endif()
    endforeach()
    set(FastFloat_DIR ${package_dir} CACHE PATH "fast_float for the cross build" FORCE)
  endif()

  # Tests and the programs that tests start run under wine, headless, in a
  # wine prefix of this build tree (made on first use).
  find_program(WINE_PROGRAM wine)
  if(WINE_PROGRAM AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
    set(WINE_WITHOUT_HANDLES ${CMAKE_BINARY_DIR}/tests/e2e/without_handles.exe)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
    # The in-process test programs' launcher: wine-run, with one retry of a
    # run that wine failed before the program started.
    set(WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
    set(WINE_TEST_LAUNCHER ${CMAKE_BINARY_DIR}/wine-test)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-test.sh.in ${WINE_TEST_LAUNCHER} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endif()
