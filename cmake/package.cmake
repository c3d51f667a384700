# Debian packages (scripts/package): CPack's DEB generator over the install rules, one package
# for each install component, split as a technician installs them:
#   zemtab   the loader: zemtab, zemtab-cli, the desktop entry and the icon
#   kordo    the link dispatcher
#   unitsim  the simulated unit, for tests and demos
# Each package carries its programs' manual pages (docs/man) and, in /usr/share/doc/PACKAGE, the
# copyright file and the changelog (cmake/debian). Depends come from the programs' shared
# libraries (dpkg-shlibdeps), the architecture from dpkg.
include(GNUInstallDirs)

set(KIT_PACKAGES zemtab kordo unitsim)
set(KIT_MAINTAINER "Ortana field kit team <fieldkit@ortana.example>")

# The changelog's first entry names the version being packaged.
set(changelog ${CMAKE_CURRENT_LIST_DIR}/debian/changelog)
file(STRINGS ${changelog} changelog_top LIMIT_COUNT 1)
string(REPLACE "." "\\." version_pattern ${PROJECT_VERSION})
if(NOT changelog_top MATCHES "^[a-z0-9.+-]+ \\(${version_pattern}\\) ")
  message(FATAL_ERROR "${changelog}: the first entry is not version ${PROJECT_VERSION}")
endif()
set(changelog_out ${PROJECT_BINARY_DIR}/debian/changelog)
configure_file(${changelog} ${changelog_out} @ONLY)
add_custom_command(OUTPUT ${changelog_out}.gz
  COMMAND ${KIT_GZIP} -n -9 -c ${changelog_out} > ${changelog_out}.gz
  DEPENDS ${changelog_out} VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${changelog_out}.gz)

foreach(p ${KIT_PACKAGES})
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${changelog_out}.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${p} COMPONENT ${p})
endforeach()

# What the packages hold, for scripts/package to build without the tests.
add_custom_target(kit_packaged)
add_dependencies(kit_packaged zemtab zemtab-cli kordo unitsim man_pages package_changelog)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ortana-field-kit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KIT_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${KIT_PACKAGES})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KIT_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
find_program(KIT_DPKG dpkg)
if(KIT_DPKG)
  execute_process(COMMAND ${KIT_DPKG} --print-architecture
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()

set(CPACK_DEBIAN_ZEMTAB_PACKAGE_NAME zemtab)
# Qt's platform plugins (the window system's and the offscreen one) and its Russian translations
# are loaded at run time, so the library scan does not see them.
set(CPACK_DEBIAN_ZEMTAB_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_COMPONENT_ZEMTAB_DESCRIPTION
  "tank calibration table loader for the Ortana secondary unit
zemtab loads tank calibration tables into the secondary unit of the Ortana
tank level-gauge system over a serial line (the Sork protocol). It reads the
tables from form files, shows each beside a graph of its volume curve, lets
the operator check and correct them, writes them into the unit, reads them
back and compares them. zemtab-cli does the same work without a window, for
scripts and service laptops.")

set(CPACK_DEBIAN_KORDO_PACKAGE_NAME kordo)
set(CPACK_COMPONENT_KORDO_DESCRIPTION
  "Sork link dispatcher for Ortana level-gauge systems, in a terminal
kordo is a full-screen terminal program on a serial port. As a client it polls
an Ortana level-gauge system with the Sork protocol's data requests and shows
the decoded answers; as a server it answers those requests in place of the
system from a device model the operator edits. Every exchange is shown byte
by byte and can be appended to a report file.")

set(CPACK_DEBIAN_UNITSIM_PACKAGE_NAME unitsim)
set(CPACK_DEBIAN_UNITSIM_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_UNITSIM_DESCRIPTION
  "simulated Ortana secondary unit on a pseudo-terminal or serial line
unitsim answers the Sork protocol as a secondary unit of any row of the unit
version table does: identification, block transfers and the unit's memory,
with faults on request. It stands in for real equipment in tests and demos
of zemtab, zemtab-cli and kordo.")

include(CPack)
