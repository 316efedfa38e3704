# Shared build settings of every Korvant target.

set(KORVANT_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# lld links the two hundred test and benchmark executables, each with the
# whole program's debug information, in under half the time of ld.bfd.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" KORVANT_HAVE_LLD)
if(KORVANT_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Sanitizer builds: the flags, and the run-time options every test and the
# processes it starts inherit (KORVANT_SANITIZER_ENV, a list of VAR=value).
set(KORVANT_SANITIZER_DIR "${CMAKE_CURRENT_LIST_DIR}/sanitizers")
set(KORVANT_SANITIZER_FLAGS "")
set(KORVANT_SANITIZER_ENV "")
if(KORVANT_ASAN)
  set(KORVANT_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  set(KORVANT_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
    "LSAN_OPTIONS=suppressions=${KORVANT_SANITIZER_DIR}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1")
elseif(KORVANT_TSAN)
  set(KORVANT_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
  set(KORVANT_SANITIZER_ENV
    "TSAN_OPTIONS=suppressions=${KORVANT_SANITIZER_DIR}/tsan.supp:second_deadlock_stack=1")
endif()

# A sanitizer build runs every step several times slower: tests wait longer
# (KORVANT_SANITIZED_BUILD) and CTest gives them this many times their time.
set(KORVANT_SANITIZER_TIME_FACTOR 1)
if(KORVANT_TSAN)
  set(KORVANT_SANITIZER_TIME_FACTOR 4)
elseif(KORVANT_ASAN)
  set(KORVANT_SANITIZER_TIME_FACTOR 2)
endif()

function(korvant_apply_options target)
  target_compile_options(${target} PRIVATE ${KORVANT_WARNINGS} ${KORVANT_SANITIZER_FLAGS})
  target_link_options(${target} PRIVATE ${KORVANT_SANITIZER_FLAGS})
  target_compile_definitions(${target} PRIVATE QT_DEPRECATED_WARNINGS QT_NO_FOREACH)
  if(KORVANT_ASAN OR KORVANT_TSAN)
    target_compile_definitions(${target} PRIVATE KORVANT_SANITIZED_BUILD)
  endif()
  # Test and benchmark code keeps line tables only, enough for a backtrace,
  # and compiles a fifth faster; the program's libraries keep their full
  # debug information.
  file(RELATIVE_PATH relDir "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  if(relDir MATCHES "^(tests|bench)(/|$)")
    target_compile_options(${target} PRIVATE $<$<CONFIG:None,RelWithDebInfo>:-g1>)
  endif()
  get_target_property(type ${target} TYPE)
  if(KORVANT_TSAN AND type STREQUAL "EXECUTABLE")
    # Lets ThreadSanitizer see Qt's locks (Qt itself is not instrumented).
    target_sources(${target} PRIVATE "${KORVANT_SANITIZER_DIR}/tsanqtsync.cpp")
    target_link_libraries(${target} PRIVATE Qt5::Core ${CMAKE_DL_LIBS})
  endif()
endfunction()

# korvant_track_headers(<target> <headers>...)
# The re-glob of CONFIGURE_DEPENDS adds a new header to the target, but an
# incremental Ninja build does not run moc for it: moc's dependency file
# lists only the files it has seen, so a new Q_OBJECT class is left without
# its meta-object (undefined vtable at link). A generated file naming the
# headers, rewritten only when that list changes, is among those files.
function(korvant_track_headers target)
  set(hdrList "${CMAKE_CURRENT_BINARY_DIR}/${target}_headers.h")
  list(JOIN ARGN "\n// " hdrText)
  file(CONFIGURE OUTPUT "${hdrList}" CONTENT "// ${hdrText}\n")
  target_sources(${target} PRIVATE "${hdrList}")
endfunction()

# korvant_library(<folder> [DEPS <targets>...] [EXCLUDE <files>...])
# Builds the static library korvant_<folder> from every source of the folder
# (subfolders included). The project root is the include root, so headers are
# included as "app/msgtable.h".
function(korvant_library folder)
  cmake_parse_arguments(L "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  foreach(ex IN LISTS L_EXCLUDE)
    list(REMOVE_ITEM srcs "${CMAKE_CURRENT_SOURCE_DIR}/${ex}")
  endforeach()
  if(NOT srcs)
    # A folder whose classes have not arrived yet still passes its dependencies on.
    add_library(korvant_${folder} INTERFACE)
    target_include_directories(korvant_${folder} INTERFACE "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}")
    target_link_libraries(korvant_${folder} INTERFACE ${L_DEPS})
    return()
  endif()
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(korvant_${folder} STATIC ${srcs} ${hdrs})
  korvant_track_headers(korvant_${folder} ${hdrs})
  target_include_directories(korvant_${folder} PUBLIC "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}")
  target_link_libraries(korvant_${folder} PUBLIC ${L_DEPS})
  korvant_apply_options(korvant_${folder})
endfunction()

# korvant_moc_sources(<target> <sources>...)
# The meta-objects of a test or benchmark executable from its own files: the
# .moc a source includes, the moc_*.cpp of a header that declares a QObject.
# One moc run each, in place of the automatic scan, its compiler-macro probe
# and its separately compiled collection file for every executable.
function(korvant_moc_sources target)
  # An executable of one source gains nothing from a batch.
  set_target_properties(${target} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  set(mocDir "${CMAKE_CURRENT_BINARY_DIR}/${target}_moc")
  foreach(src IN LISTS ARGN)
    get_filename_component(abs "${src}" ABSOLUTE)
    get_filename_component(base "${src}" NAME_WE)
    get_filename_component(ext "${src}" EXT)
    if(ext STREQUAL ".cpp")
      file(STRINGS "${abs}" mocIncludes REGEX "^#include \"${base}\\.moc\"")
      if(mocIncludes)
        qt5_generate_moc("${abs}" "${mocDir}/${base}.moc" TARGET ${target})
        target_sources(${target} PRIVATE "${mocDir}/${base}.moc")
      endif()
    elseif(ext STREQUAL ".h")
      file(STRINGS "${abs}" qobjects REGEX "Q_OBJECT|Q_GADGET")
      if(qobjects)
        qt5_wrap_cpp(mocSrcs "${abs}" TARGET ${target})
        target_sources(${target} PRIVATE ${mocSrcs})
      endif()
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE "${mocDir}")
endfunction()
