# Installation and the release packages: cmake --install puts the programs
# in bin/ of the prefix; cpack makes vesk-post-<version>-<system>-<cpu> as a
# .zip for Windows (with a short text for its users) or a .tar.gz, and on
# Linux a Debian package, vesk-post_<version>_<arch>.deb.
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
  # The Debian package where dpkg is: the programs in /usr/bin, and the
  # shared libraries they link (the C and C++ run-times) declared as its
  # dependencies by dpkg-shlibdeps, so that apt-get installs what is missing.
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(DPKG_SHLIBDEPS)
    list(APPEND CPACK_GENERATOR DEB)
  endif()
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
# Archives take that one component only when they are made per component;
# the archive then keeps the package's name and its top folder.
set(CPACK_COMPONENTS_ALL programs)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_ARCHIVE_PROGRAMS_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})

set(CPACK_PACKAGE_CONTACT "VESK post-processing tools <vesk-post@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "post-processing tools of the VESK river model: its results as CSV tables and one page of charts")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME vesk-post)
set(CPACK_DEBIAN_PROGRAMS_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
string(CONCAT CPACK_DEBIAN_PROGRAMS_DESCRIPTION
       "flowcsv, qualcsv and ecocsv copy a VESK run's hydraulics, water quality,\n"
       "biology and ecology into CSV tables; met merges the meteorology column\n"
       "files into temp.met; layoutcsv copies any fixed-column file into a CSV\n"
       "table and csvlayout a CSV table into fixed columns; runview draws a\n"
       "run's tables as one page of charts that opens from disk; runstats\n"
       "rates a run against observations, counts its violations of standards\n"
       "and compares it with a baseline run. The Python package recio reads\n"
       "and writes fixed-column files as numpy arrays and pandas DataFrames,\n"
       "and a run's results as DataFrames or xarray Datasets.")
# The Python package recio travels in the same package (the installation
# puts it in the Python's dist-packages, python/CMakeLists.txt); it is built
# for one Python version, and numpy and pandas are what it runs on.
if(RECIO_PYTHON_BUILT)
  string(REPLACE "." ";" python_parts ${RECIO_PYTHON_VERSION})
  list(GET python_parts 0 python_major)
  list(GET python_parts 1 python_minor)
  math(EXPR python_next "${python_minor} + 1")
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS
      "python3 (>= ${RECIO_PYTHON_VERSION}), python3 (<< ${python_major}.${python_next}), python3-numpy, python3-pandas")
  # read_run's Dataset and its NetCDF file, and ensembles on Dask.
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SUGGESTS "python3-xarray, python3-netcdf4, python3-distributed")
endif()
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_options.cmake)
include(CPack)
