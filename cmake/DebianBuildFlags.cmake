# Sets the environment's CFLAGS, CXXFLAGS and LDFLAGS as debhelper sets them
# for the package build (debian/rules), and the build type None, before
# project() reads them: one place for the flags of both builds.

file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../debian/rules" maintOptions REGEX "^export DEB_BUILD_MAINT_OPTIONS *=")
string(REGEX REPLACE "^export DEB_BUILD_MAINT_OPTIONS *= *" "" maintOptions "${maintOptions}")
foreach(kind CFLAGS CXXFLAGS CPPFLAGS LDFLAGS)
  # dpkg-buildflags maps the folder it runs in to "." in the debug
  # information: the checkout, as in the package build.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DEB_BUILD_MAINT_OPTIONS=${maintOptions}"
                          dpkg-buildflags --get ${kind}
    WORKING_DIRECTORY "${CMAKE_CURRENT_LIST_DIR}/.."
    OUTPUT_VARIABLE debFlags_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# debhelper hands CMake the preprocessor flags with the compiler flags.
set(ENV{CFLAGS} "${debFlags_CFLAGS} ${debFlags_CPPFLAGS}")
set(ENV{CXXFLAGS} "${debFlags_CXXFLAGS} ${debFlags_CPPFLAGS}")
set(ENV{LDFLAGS} "${debFlags_LDFLAGS}")
set(CMAKE_BUILD_TYPE None CACHE STRING "Build type")
