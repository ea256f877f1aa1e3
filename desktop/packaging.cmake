# The Debian package, built by "cpack -G DEB" in the build folder:
# sorvane-loader_<version>_<arch>.deb with the programs in /usr/bin, the install libraries in
# /usr/lib/sorvane-loader, and the desktop files, icons, metainfo, manual pages, shell completion
# and the documents (copyright, changelog, manual) under /usr/share.
# A package for the Debian archive is built with -DSORVANE_STATIC_CXX_RUNTIME=OFF: the archive
# wants every program on the shared C++ runtime, so that a fix to it reaches them all.
set(SORVANE_PACKAGE_MAINTAINER "Sorvane Song Loader maintainers <maintainers@sorvane.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorvane-loader)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${SORVANE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MIDI song loader for the Sorvane player on Palm OS handhelds")
# Lines of at most 79 characters, as the Description field wants them.
set(CPACK_PACKAGE_DESCRIPTION
    "Gathers MIDI songs and SysEx dumps into named collections, called Books,
and installs a Book on a Palm OS handheld: format 1 songs are merged into
one track, SysEx dumps are wrapped into MIDI files, and the Book's songs
are packed into two Palm databases queued for the next HotSync of the
chosen Palm user. The package holds the window (sorvane-loader), the
command-line tool (sorvane-tool) and the two install libraries that keep
the HotSync queues.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The first packaging of each version; debian/changelog names it.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SORVANE_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SORVANE_PACKAGE_MAINTAINER})
# The playing of songs is optional: it needs a software synthesizer.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fluidsynth, fluid-soundfont-gm, timidity")

# The run-time dependencies come from the libraries the programs link, which dpkg-shlibdeps
# reads from the binaries when the package is made (debian_depends.cmake). CPack's own reading
# of them is left off: it would also add ldconfig calls to the maintainer scripts, as it does
# for any shared object under /usr/lib, and the install libraries are private modules, loaded
# by path. Without dpkg-shlibdeps, the list those libraries come from.
set(deps "libc6, libstdc++6, libgcc-s1")
set(binaries $<TARGET_FILE:sorvane-tool> $<TARGET_FILE:CondMgr> $<TARGET_FILE:InstAide>)
if(TARGET sorvane-loader)
  string(APPEND deps ", libqt6core6, libqt6gui6, libqt6widgets6")
  list(APPEND binaries $<TARGET_FILE:sorvane-loader>)
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${deps})
set(CPACK_SORVANE_BINARIES_FILE ${PROJECT_BINARY_DIR}/package_binaries.cmake)
file(GENERATE OUTPUT ${CPACK_SORVANE_BINARIES_FILE}
     CONTENT "set(SORVANE_PACKAGE_BINARIES \"${binaries}\")\n")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/debian_depends.cmake)

include(CPack)
