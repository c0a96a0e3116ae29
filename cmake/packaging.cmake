# Installation and the release packages: cmake --install puts the programs
# in bin/ of the prefix; cpack makes vesk-post-<version>-<system>-<cpu> as a
# .zip for Windows (with a short text for its users) or a .tar.gz.
foreach(program ${RECIO_PROGRAMS})
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION bin COMPONENT programs)
  endif()
endforeach()

if(WIN32)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-Windows.txt
                 ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION . COMPONENT programs)
  set(CPACK_GENERATOR ZIP)
  set(package_system windows)
else()
  set(CPACK_GENERATOR TGZ)
  string(TOLOWER ${CMAKE_SYSTEM_NAME} package_system)
endif()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(package_cpu x64)
else()
  string(TOLOWER ${CMAKE_SYSTEM_PROCESSOR} package_cpu)
endif()

set(CPACK_PACKAGE_NAME vesk-post)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME vesk-post-${PROJECT_VERSION}-${package_system}-${package_cpu})
set(CPACK_STRIP_FILES ON)
# The release packages hold the programs; the library's own package (its
# headers and CMake files) is for `cmake --install` alone.
set(CPACK_COMPONENTS_ALL programs)
include(CPack)
