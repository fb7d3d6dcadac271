# Build step: copies the first existing font file of CANDIDATES to DEST, or stops the build
# naming the Debian package that provides it. Run with cmake -P.
string(REPLACE "|" ";" candidates "${CANDIDATES}")
foreach(f IN LISTS candidates)
  if(EXISTS "${f}")
    configure_file("${f}" "${DEST}" COPYONLY)
    return()
  endif()
endforeach()
message(FATAL_ERROR "${FAMILY} not found (looked for ${CANDIDATES}): install the Debian package ${PACKAGE} (apt-get install ${PACKAGE})")
