# The packaging stage: validators for the desktop entry and the metainfo,
# dpkg-shlibdeps for the package's dependencies, file to check the programs,
# groff to check the man pages, lintian for what Debian asks of a package.
TEST_PACKAGES="$TEST_PACKAGES desktop-file-utils appstream dpkg-dev file groff-base lintian"
