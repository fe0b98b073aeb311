# Writes the build stamp (cmake -P): the compiler, the build type and the time of the build
# that compiled a change of the programs' sources.
string(TIMESTAMP SUITE_BUILD_DATE "%Y-%m-%d %H:%M:%S")
configure_file(${STAMP_IN} ${STAMP_OUT} @ONLY)
