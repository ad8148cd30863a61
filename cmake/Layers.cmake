# The layers of the code, kept by the compiler and the linker.
#
# Every include is written from the top of the repository ("platform/rtl/Classes.h",
# "module/lib/LibStrs.h"). A library does not get the whole repository as its include root: it
# gets a tree of links under the build folder holding only the folders (or single headers) it
# may use, and it passes that tree on to what links it. An include of a folder that a library
# does not depend on is "No such file or directory".
#
# kpa_expose(TARGET PATH...)   gives TARGET, and whatever links it, the folders or files PATH
#                              (relative to the top of the repository).
function(kpa_expose target)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  foreach(path IN LISTS ARGN)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${path})
      message(FATAL_ERROR "kpa_expose(${target}): ${path} does not exist")
    endif()
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# kpa_link_check(TARGET)       links every object of the static library TARGET into a shared
#                              object with nothing undefined, against the libraries TARGET
#                              declares only: a call into a layer it does not link fails the
#                              build here, even when the final programs would link.
set(KPA_EMPTY_SOURCE ${CMAKE_CURRENT_LIST_DIR}/Empty.cpp)
function(kpa_link_check target)
  add_library(${target}_linked SHARED ${KPA_EMPTY_SOURCE})
  target_link_libraries(${target}_linked PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
  target_link_options(${target}_linked PRIVATE -Wl,--no-undefined)
  set_target_properties(${target}_linked PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layers)
endfunction()
