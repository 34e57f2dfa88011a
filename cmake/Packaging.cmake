# The Debian package, built with `cpack -G DEB` from a configured build
# folder. It holds whatever the install rules put under the prefix; its
# library dependencies are worked out by dpkg-shlibdeps from the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarn)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "TARN developers")
set(CPACK_PACKAGE_CONTACT "TARN developers <tarn@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "operator console of the Halvorn anti-spam service")
set(CPACK_PACKAGE_DESCRIPTION
    "TARN shows the operator the anti-spam service at a glance: the probe network\n"
    "that catches spam, the operations centre that turns it into filtering rules,\n"
    "and the rule updates sent to the spam wall in front of a customer's mail\n"
    "server. From it the operator reviews the current spam attacks and writes\n"
    "rules for them, approves pending rules, looks at probe statistics and\n"
    "traceroutes, and watches the alert daemon and the spam wall.\n"
    "\n"
    "The package also holds tarn-passwd, which sets the console's password.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "TARN developers <tarn@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tarn.example.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not a library dependency, so dpkg-shlibdeps cannot find it: the face the
# windows were laid out for.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)

include(CPack)
