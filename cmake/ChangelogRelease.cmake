# The releases of this source tree, from debian/changelog, read by
# packaging/appstreamreleases.py, so no Debian tool is needed to configure:
# KORVANT_APPSTREAM_RELEASES (the <releases> of the AppStream file), and of
# the newest release KORVANT_RELEASE_DATE (yyyy-MM-dd, for the AppStream
# file and the manual page) and KORVANT_RELEASE_YEAR (the copyright line of
# --version). The version is the one of project(); the test
# changelog_version keeps the changelog's newest the same.

set(KORVANT_PYTHON /usr/bin/python3 CACHE FILEPATH "Python interpreter of the build-time generators")
set(KORVANT_CHANGELOG "${PROJECT_SOURCE_DIR}/debian/changelog")
set(releasesXml "${PROJECT_BINARY_DIR}/packaging/releases.xml")
file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/packaging")
execute_process(COMMAND "${KORVANT_PYTHON}" "${PROJECT_SOURCE_DIR}/packaging/appstreamreleases.py"
                        "${KORVANT_CHANGELOG}" "${releasesXml}"
  COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${KORVANT_CHANGELOG}" "${PROJECT_SOURCE_DIR}/packaging/appstreamreleases.py")
file(READ "${releasesXml}" KORVANT_APPSTREAM_RELEASES)
if(NOT KORVANT_APPSTREAM_RELEASES MATCHES "<release version=\"[^\"]*\" date=\"(([0-9][0-9][0-9][0-9])-[0-9][0-9]-[0-9][0-9])\"")
  message(FATAL_ERROR "${KORVANT_CHANGELOG}: no release with a date")
endif()
set(KORVANT_RELEASE_DATE "${CMAKE_MATCH_1}")
set(KORVANT_RELEASE_YEAR "${CMAKE_MATCH_2}")
