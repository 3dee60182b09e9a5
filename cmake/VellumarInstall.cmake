# Installation and the Debian package.
#
# The reader finds its database (and keeps its page folder) beside its executable, so it is
# installed as one self-contained folder, VELLUMAR_INSTALL_APPDIR (default /opt/vellumar): the
# reader, orx and Orrindex.orx. Small launchers in <prefix>/bin start the programs from there; the
# desktop entry, icons, AppStream metadata, man page and documentation go under <prefix>/share.
include(GNUInstallDirs)

set(VELLUMAR_INSTALL_APPDIR "/opt/vellumar" CACHE PATH
    "Folder for the reader, orx and the sample database (absolute, or relative to the prefix)")
if(IS_ABSOLUTE "${VELLUMAR_INSTALL_APPDIR}")
  set(VELLUMAR_APPDIR_RUNTIME "${VELLUMAR_INSTALL_APPDIR}")
else()
  set(VELLUMAR_APPDIR_RUNTIME "${CMAKE_INSTALL_PREFIX}/${VELLUMAR_INSTALL_APPDIR}")
endif()
set(VELLUMAR_APP_ID "org.example.vellumar")
set(VELLUMAR_INSTALL_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/vellumar")
set(packaging "${PROJECT_SOURCE_DIR}/packaging")
set(generated "${PROJECT_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${generated}")

# Launchers: one per program, each runs the copy in the application folder.
foreach(program vellumar orx)
  set(VELLUMAR_PROGRAM "${program}")
  configure_file("${packaging}/launcher.in" "${generated}/${program}" @ONLY)
endforeach()
configure_file("${packaging}/${VELLUMAR_APP_ID}.metainfo.xml" "${generated}/${VELLUMAR_APP_ID}.metainfo.xml" @ONLY)

# The icon is drawn once, as SVG; the PNG sizes are rendered from it at build time.
find_program(VELLUMAR_RSVG_CONVERT rsvg-convert)
set(VELLUMAR_ICON_SIZES 16 24 32 48 64 128 256)
set(icon_outputs "")
if(VELLUMAR_RSVG_CONVERT)
  foreach(size IN LISTS VELLUMAR_ICON_SIZES)
    set(png "${generated}/icons/${size}x${size}/${VELLUMAR_APP_ID}.png")
    add_custom_command(
      OUTPUT "${png}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${generated}/icons/${size}x${size}"
      COMMAND ${VELLUMAR_RSVG_CONVERT} -w ${size} -h ${size} -o "${png}" "${packaging}/vellumar.svg"
      DEPENDS "${packaging}/vellumar.svg"
      VERBATIM)
    list(APPEND icon_outputs "${png}")
    install(FILES "${png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
  endforeach()
  add_custom_target(vellumar_icons ALL DEPENDS ${icon_outputs})
else()
  message(WARNING "rsvg-convert (librsvg2-bin) not found: only the SVG icon is installed")
endif()

# The application folder.
if(TARGET vellumar)
  install(TARGETS vellumar RUNTIME DESTINATION "${VELLUMAR_INSTALL_APPDIR}")
  install(PROGRAMS "${generated}/vellumar" DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()
if(TARGET orx)
  install(TARGETS orx RUNTIME DESTINATION "${VELLUMAR_INSTALL_APPDIR}")
  install(PROGRAMS "${generated}/orx" DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()
if(VELLUMAR_BUILD_SAMPLE)
  install(FILES "${VELLUMAR_SAMPLE_DATABASE}" DESTINATION "${VELLUMAR_INSTALL_APPDIR}")
  # The dictionary's licence travels with the sample.
  install(FILES "${PROJECT_SOURCE_DIR}/sample/README.sample" DESTINATION "${VELLUMAR_INSTALL_DOCDIR}")
  install(FILES "${VELLUMAR_FOLDOC_COPYRIGHT}" DESTINATION "${VELLUMAR_INSTALL_DOCDIR}" RENAME copyright.foldoc)
  foreach(gfdl /usr/share/common-licenses/GFDL-1.3 /usr/share/common-licenses/GFDL)
    if(EXISTS "${gfdl}")
      install(FILES "${gfdl}" DESTINATION "${VELLUMAR_INSTALL_DOCDIR}" RENAME GFDL)
      break()
    endif()
  endforeach()
endif()

# Desktop integration.
install(FILES "${packaging}/${VELLUMAR_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
# The database files' type, so that the file manager opens them with the reader.
install(FILES "${packaging}/${VELLUMAR_APP_ID}.mime.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/mime/packages"
        RENAME "${VELLUMAR_APP_ID}.xml")
install(FILES "${generated}/${VELLUMAR_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${packaging}/vellumar.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${VELLUMAR_APP_ID}.svg")
if(EXISTS "${PROJECT_SOURCE_DIR}/docs/orx.1")
  install(FILES "${PROJECT_SOURCE_DIR}/docs/orx.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endif()
if(TARGET vellumar)
  install(FILES "${PROJECT_SOURCE_DIR}/docs/vellumar.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endif()
install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION "${VELLUMAR_INSTALL_DOCDIR}")

# cpack -G DEB in the build folder makes the Debian package.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "vellumar")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Vellumar developers")
set(CPACK_PACKAGE_CONTACT "Vellumar developers <vellumar@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Reader for an offline encyclopedia, with a computing dictionary")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Vellumar reads an offline encyclopedia kept in one database file. The package holds the reader, "
       "the orx tool and a sample encyclopedia made from the Free On-line Dictionary of Computing.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "text")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vellumar.example.org/")
set(CPACK_STRIP_FILES ON)
include(CPack)
