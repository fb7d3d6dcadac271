# The Debian package of the installed program (cpack -G DEB in the build folder): bin/guzheng, its
# resources in share/guzheng, the menu entry and the icon; the library packages it needs are found
# by dpkg-shlibdeps from what the program links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME guzheng)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Virtual guzheng, the 21-string Chinese zither")
set(CPACK_PACKAGE_DESCRIPTION "Play the guzheng with the mouse, a touch screen or the keyboard, learn songs
with the teaching modes, and record what you play as a sound file and a score.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Guzheng developers <guzheng@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
