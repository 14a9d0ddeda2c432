# The Debian package: `cpack -G DEB` in a build tree (the "package" presets
# make one) gives zqlog-tools_VERSION_ARCH.deb. The programs are stripped,
# the manual pages and the changelog gzipped as Debian installs them, and
# the copyright file is LICENSE in Debian's machine-readable form.

# gzip -9n: no name or time stamp in the file, so that two builds match.
find_program(ZQ_GZIP gzip REQUIRED)
function(zq_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${ZQ_GZIP} -9nc ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()

# Each manual page names every other program of the list under SEE ALSO,
# where its source holds @ZQ_SEE_ALSO@; the pages are made in man/ of the
# build tree.
set(zq_sorted ${zq_programs})
list(SORT zq_sorted)
foreach(program ${zq_programs})
  set(others)
  foreach(other ${zq_sorted})
    if(NOT other STREQUAL program)
      list(APPEND others ".Xr ${other} 1")
    endif()
  endforeach()
  list(JOIN others " ,\n" ZQ_SEE_ALSO)
  configure_file(${PROJECT_SOURCE_DIR}/man/${program}.1 ${CMAKE_BINARY_DIR}/man/${program}.1 @ONLY)
endforeach()

set(zq_packaged ${CMAKE_BINARY_DIR}/packaged)
file(MAKE_DIRECTORY ${zq_packaged}/man1)
set(zq_pages)
foreach(program ${zq_programs})
  zq_gzip(${CMAKE_BINARY_DIR}/man/${program}.1 ${zq_packaged}/man1/${program}.1.gz)
  list(APPEND zq_pages ${zq_packaged}/man1/${program}.1.gz)
endforeach()
zq_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${zq_packaged}/changelog.gz)
add_custom_target(packaged_files ALL DEPENDS ${zq_pages} ${zq_packaged}/changelog.gz)

# LICENSE as the copyright file's license paragraph: each line indented by
# a blank, an empty line as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE zq_license)
string(REGEX REPLACE "^MIT License\n\n" "" zq_license "${zq_license}")
string(REGEX REPLACE "\n$" "" zq_license "${zq_license}")
string(REPLACE "\n\n" "\n.\n" zq_license "${zq_license}")
string(REPLACE "\n" "\n " zq_license " ${zq_license}")
file(WRITE ${zq_packaged}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: ${PROJECT_NAME}\n"
  "\n"
  "Files: *\n"
  "Copyright: 2026 The zqlog-tools developers\n"
  "License: Expat\n"
  "${zq_license}\n")

install(FILES ${zq_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${zq_packaged}/copyright ${zq_packaged}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# bash-completion loads a command's completion from a file of its name: the
# one file, for the programs of the list, and a link to it for each.
list(JOIN zq_programs " " ZQ_PROGRAM_NAMES)
configure_file(${PROJECT_SOURCE_DIR}/completion/zqlog-tools.in ${CMAKE_BINARY_DIR}/completion/zqlog-tools @ONLY)
set(zq_completions ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${CMAKE_BINARY_DIR}/completion/zqlog-tools DESTINATION ${zq_completions})
foreach(program ${zq_programs})
  install(CODE "file(CREATE_LINK zqlog-tools \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${zq_completions}/${program}\" SYMBOLIC)")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "zqlog-tools developers <zqlog-tools@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tools for the binary logs of the ZQ contest logger")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "The command-line programs that contest operators run on the binary log\n"
  "files of the ZQ contest-logging program after a contest: ownpurge drops\n"
  "the QSOs marked with the station's own call, bandrule checks the\n"
  "band-change rules of a two-station log (and draws it as SVG), bandcut\n"
  "splits a log into six band logs, lift and sink convert a log between\n"
  "versions 7 and 8 in place, logdump shows a log as text, CSV, JSON, ADIF\n"
  "or Cabrillo, and logload builds a log from JSON, ADIF or Cabrillo.\n"
  "A log is only ever replaced by a complete new one, with a backup.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# logscore reads the country file and the check list that it installs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS hamradio-files)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)
set(CPACK_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/strip-comments.cmake)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
