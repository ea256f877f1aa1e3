# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE): for the Debian package,
# the Depends field from the libraries the package's binaries link, as dpkg-shlibdeps finds
# them with their least versions. Without dpkg-shlibdeps the field CPackConfig.cmake holds stays.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
find_program(SORVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT SORVANE_DPKG_SHLIBDEPS)
  return()
endif()
include(${CPACK_SORVANE_BINARIES_FILE})
# dpkg-shlibdeps runs in a source tree: a folder with an (empty) debian/control.
set(work ${CPACK_PACKAGE_DIRECTORY}/_depends)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/debian)
file(TOUCH ${work}/debian/control)
execute_process(COMMAND ${SORVANE_DPKG_SHLIBDEPS} -O ${SORVANE_PACKAGE_BINARIES}
                WORKING_DIRECTORY ${work}
                OUTPUT_VARIABLE substvars ERROR_VARIABLE error RESULT_VARIABLE status)
file(REMOVE_RECURSE ${work})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "dpkg-shlibdeps failed: ${error}")
endif()
if(NOT substvars MATCHES "shlibs:Depends=([^\n]*)")
  message(FATAL_ERROR "dpkg-shlibdeps named no dependency: ${substvars}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
