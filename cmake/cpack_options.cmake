# The options of one package generator, read by cpack for each: the Debian
# package's files stand at their places under /, not in a folder named after
# the package as in the archives.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
