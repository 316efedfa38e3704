# The release this source tree is, from the newest entry of debian/changelog:
# KORVANT_RELEASE_DATE (yyyy-MM-dd, for the AppStream file and the manual
# page) and KORVANT_RELEASE_YEAR (the copyright line of --version). Its
# version must be the one of project(): the test changelog_version says so.

set(KORVANT_CHANGELOG "${PROJECT_SOURCE_DIR}/debian/changelog")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${KORVANT_CHANGELOG}")
execute_process(COMMAND dpkg-parsechangelog -l "${KORVANT_CHANGELOG}" -S Timestamp
  OUTPUT_VARIABLE releaseStamp OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u -d "@${releaseStamp}" +%F
  OUTPUT_VARIABLE KORVANT_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(SUBSTRING "${KORVANT_RELEASE_DATE}" 0 4 KORVANT_RELEASE_YEAR)
