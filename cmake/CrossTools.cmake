# Cross builds (CMAKE_CROSSCOMPILING): the resource generators run as the host build's own tools,
# and tests that start a program themselves get a launcher that runs it under the emulator.
if(CMAKE_CROSSCOMPILING)
  set(GZ_HOST_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH "native build whose resource generators the cross build runs")
endif()

# gz_use_host_generators(target...): each generator target, when named as a custom command's
# COMMAND, runs the host build's program of the same name and place instead of the cross-built one.
function(gz_use_host_generators)
  if(NOT CMAKE_CROSSCOMPILING)
    return()
  endif()
  foreach(tool ${ARGN})
    if(NOT TARGET ${tool})
      continue()
    endif()
    get_target_property(dir ${tool} BINARY_DIR)
    file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${dir})
    set(host ${GZ_HOST_BUILD}/${rel}/${tool})
    if(NOT EXISTS ${host})
      message(FATAL_ERROR "host tool ${host} not found: build the native tree in ${GZ_HOST_BUILD} first "
                          "(or set GZ_HOST_BUILD)")
    endif()
    set_property(TARGET ${tool} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/cmake/run-host-tool.sh ${host})
    set_property(TARGET ${tool} PROPERTY GZ_HOST_PROGRAM ${host})
  endforeach()
endfunction()

# gz_generator(var target): the program that made the build's resources with `target`: the
# target's own file, or in a cross build the host build's program that stands in for it.
function(gz_generator var target)
  set(path "$<TARGET_FILE:${target}>")
  if(CMAKE_CROSSCOMPILING)
    get_target_property(host ${target} GZ_HOST_PROGRAM)
    if(host)
      set(path ${host})
    endif()
  endif()
  set(${var} ${path} PARENT_SCOPE)
endfunction()

# gz_runnable(var target): a path that runs `target` from a shell: the program itself, or in a
# cross build a script that starts it under CMAKE_CROSSCOMPILING_EMULATOR.
function(gz_runnable var target)
  if(NOT CMAKE_CROSSCOMPILING)
    set(${var} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
    return()
  endif()
  set(launcher ${CMAKE_BINARY_DIR}/emulated/${target})
  string(REPLACE ";" " " emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  file(GENERATE OUTPUT ${launcher}
       CONTENT "#!/bin/sh\n# ${target} under the emulator\nexec ${emulator} \"$<TARGET_FILE:${target}>\" \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(${var} ${launcher} PARENT_SCOPE)
endfunction()
