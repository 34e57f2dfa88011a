# What the install and the package take.
#
# `installables` builds every file the install rules copy: the programs and
# the generated pages. scripts/run builds it, so the README's install and
# package steps work straight after it.

add_custom_target(installables)
add_dependencies(installables tarn tarn-passwd compressed-docs)
