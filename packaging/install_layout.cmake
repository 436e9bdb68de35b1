# Run by `cmake --install` (and by cpack) before the files of each component: where
# they go, from the prefix given at install time, so that `--prefix P` stays in P.
#
#   prefix /usr (the .debs, or by hand): Debian's layout, the game in /usr/games
#                                        and the configuration in /etc
#   any other prefix P:                  everything below P (P/bin, P/etc)
#
# QV_STAGING_DIR (set before this script) is a folder of the build tree for the
# files that name their installed paths.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(QV_ETC_DIR /etc)
  set(QV_GAME_BIN_DIR games)
else()
  set(QV_ETC_DIR "${CMAKE_INSTALL_PREFIX}/etc")
  set(QV_GAME_BIN_DIR bin)
endif()
set(QV_BIN_DIR "${CMAKE_INSTALL_PREFIX}/bin")
set(QV_DOC_DIR "${CMAKE_INSTALL_PREFIX}/share/doc/quorvane-server")

# qv_install_configured(TEMPLATE DESTINATION NAME): installs TEMPLATE as
# DESTINATION/NAME with the @QV_..._DIR@ above filled in. Each prefix gets its own
# staged copy, so a cpack and an install elsewhere may run at the same time.
function(qv_install_configured template destination name)
  string(MD5 tag "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
  set(staged "${QV_STAGING_DIR}/${tag}/${name}")
  configure_file("${template}" "${staged}" @ONLY)
  file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${staged}")
endfunction()
