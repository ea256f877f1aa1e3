# The Debian package, built by "cpack -G DEB" in the build folder:
# sorvane-loader_<version>_<arch>.deb with the programs in /usr/bin, the install libraries in
# /usr/lib/sorvane-loader, and the desktop files, icons, metainfo and manual under /usr/share.
# A package for the Debian archive is built with -DSORVANE_STATIC_CXX_RUNTIME=OFF: the archive
# wants every program on the shared C++ runtime, so that a fix to it reaches them all.
set(SORVANE_PACKAGE_MAINTAINER "Sorvane Song Loader maintainers <maintainers@sorvane.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorvane-loader)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${SORVANE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MIDI song loader for the Sorvane player on Palm OS handhelds")
set(CPACK_PACKAGE_DESCRIPTION
    "Gathers MIDI songs and SysEx dumps into named collections, called Books, and installs a
Book on a Palm OS handheld: format 1 songs are merged into one track, SysEx dumps are wrapped
into MIDI files, and the Book's songs are packed into two Palm databases queued for the next
HotSync of the chosen Palm user. The package holds the window (sorvane-loader), the
command-line tool (sorvane-tool) and the two install libraries that keep the HotSync queues.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SORVANE_PACKAGE_MAINTAINER})
# The playing of songs is optional: it needs a software synthesizer.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fluidsynth, fluid-soundfont-gm, timidity")

# The run-time dependencies come from the libraries the programs link (dpkg-shlibdeps reads
# them from the binaries); without dpkg-shlibdeps, the list those libraries come from.
find_program(SORVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(SORVANE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(deps "libc6, libstdc++6, libgcc-s1")
  if(TARGET sorvane-loader)
    string(APPEND deps ", libqt6core6, libqt6gui6, libqt6widgets6")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS ${deps})
endif()

include(CPack)
