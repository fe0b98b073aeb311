# Writes the build stamp (cmake -P): the compiler, the build type and the time of the build
# that compiled a change of the programs' sources. The header is written whole under a
# temporary name and renamed, so that a build killed meanwhile leaves the old one, older
# than the change, and the next build writes it again.
string(TIMESTAMP SUITE_BUILD_DATE "%Y-%m-%d %H:%M:%S")
configure_file(${STAMP_IN} ${STAMP_OUT}.tmp @ONLY)
file(RENAME ${STAMP_OUT}.tmp ${STAMP_OUT})
