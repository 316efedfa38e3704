# Shared build settings of every Korvant target.

set(KORVANT_WARNINGS -Wall -Wextra -Wno-unused-parameter)

set(KORVANT_SANITIZER_FLAGS "")
if(KORVANT_ASAN)
  set(KORVANT_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
elseif(KORVANT_TSAN)
  set(KORVANT_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
endif()

function(korvant_apply_options target)
  target_compile_options(${target} PRIVATE ${KORVANT_WARNINGS} ${KORVANT_SANITIZER_FLAGS})
  target_link_options(${target} PRIVATE ${KORVANT_SANITIZER_FLAGS})
  target_compile_definitions(${target} PRIVATE QT_DEPRECATED_WARNINGS QT_NO_FOREACH)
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
  target_include_directories(korvant_${folder} PUBLIC "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}")
  target_link_libraries(korvant_${folder} PUBLIC ${L_DEPS})
  korvant_apply_options(korvant_${folder})
endfunction()
