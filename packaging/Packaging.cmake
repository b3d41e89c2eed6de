# What an installation holds, and the Debian package made of it (scripts/package):
# the two programs, the menu entry and its icon, the manual pages, the country
# table and the documentation.
include(GNUInstallDirs)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS pivaro pivaro-initdb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/insee-countries.csv DESTINATION ${CMAKE_INSTALL_DATADIR}/pivaro)

if(NOT UNIX OR APPLE)
  return()
endif()

set(PIVARO_PACKAGE_MAINTAINER "Équipe Pivaro <pivaro@example.org>"
    CACHE STRING "Maintainer of the Debian package: name <e-mail>")

# The changelog's latest entry names the version being packaged and dates the manual pages.
set(PIVARO_CHANGELOG ${CMAKE_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${PIVARO_CHANGELOG} changelog_top LIMIT_COUNT 1 ENCODING UTF-8)
if(NOT changelog_top MATCHES "^pivaro \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog must begin with an entry for version ${PROJECT_VERSION}")
endif()
file(STRINGS ${PIVARO_CHANGELOG} changelog_trailer REGEX "^ -- " LIMIT_COUNT 1 ENCODING UTF-8)
if(NOT changelog_trailer MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/changelog: no date in the latest entry")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
if(month LESS 10)
  set(month 0${month})
endif()
if(day LESS 10)
  set(day 0${day})
endif()
set(PIVARO_MANUAL_DATE ${year}-${month}-${day})

# Debian wants manual pages and the changelog compressed, without a time stamp.
find_program(GZIP gzip REQUIRED)
set(packaging_dir ${CMAKE_BINARY_DIR}/packaging)
function(pivaro_gzip source target)
  configure_file(${source} ${packaging_dir}/${target} ${ARGN})
  execute_process(COMMAND ${GZIP} -9nf ${packaging_dir}/${target} COMMAND_ERROR_IS_FATAL ANY)
endfunction()
pivaro_gzip(${CMAKE_SOURCE_DIR}/packaging/pivaro.1 pivaro.1 @ONLY)
pivaro_gzip(${CMAKE_SOURCE_DIR}/packaging/pivaro-initdb.1 pivaro-initdb.1 @ONLY)
pivaro_gzip(${PIVARO_CHANGELOG} changelog COPYONLY)

# The pages are French, the program's only language: they serve every locale.
foreach(man_dir ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_MANDIR}/fr/man1)
  install(FILES ${packaging_dir}/pivaro.1.gz ${packaging_dir}/pivaro-initdb.1.gz DESTINATION ${man_dir})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/pivaro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/pivaro.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/data/icons/pivaro-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME pivaro.png)
endforeach()
# A package built from the project's own tree is a native one: its changelog is changelog.gz.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_SOURCE_DIR}/doc/licences.txt ${packaging_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The user guide, which the menu's help button opens there.
set(PIVARO_USER_GUIDE_FILES ${CMAKE_SOURCE_DIR}/doc/pivaro.html)
if(PIVARO_USER_GUIDE_FILES)
  install(FILES ${PIVARO_USER_GUIDE_FILES} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pivaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PIVARO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "conversion des relevés de carte achat en fichiers PES Facture")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Pivaro convertit les relevés de carte achat des collectivités (fichiers CSV
aux formats AMEX et BNP Paribas) en fichiers XML PES Facture. Il tient un petit
référentiel (émetteur de la carte, collectivité, centres financiers,
fournisseurs, paramètres, pays) et écrit un rapport daté de chaque conversion.
Il s'utilise par ses fenêtres ou en conversion par lots planifiée.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs (the folder selection) in French; the libraries' dependencies are added to it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
# xdg-open opens the reports; sqlite3 completes the reference data by hand.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "sqlite3")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
