# moc reads every header a moc'ed header includes that it can find on the
# include path. Given the folders of Qt and of the C++ library it read the
# whole of QtWidgets for each of the interface's headers: two seconds a
# header, eight minutes of a clean build on two cores. It needs none of
# them to write the meta-object code, and it passes over an include it
# cannot find, so every target's moc runs through a wrapper that keeps only
# this project's folders (cmake/moc_own_includes.sh). Call this after every
# target is defined.

function(_zelto_targets_below dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _zelto_targets_below("${sub}" below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(zelto_moc_own_includes)
  set(wrapper "${CMAKE_BINARY_DIR}/moc_own_includes")
  file(GENERATE OUTPUT "${wrapper}"
    CONTENT "#!/bin/sh\nexec \"${CMAKE_SOURCE_DIR}/cmake/moc_own_includes.sh\" \"$<TARGET_FILE:Qt6::moc>\" \"${CMAKE_SOURCE_DIR}\" \"${CMAKE_BINARY_DIR}\" \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  _zelto_targets_below("${CMAKE_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(automoc "${target}" AUTOMOC)
    if(automoc)
      set_target_properties("${target}" PROPERTIES AUTOMOC_EXECUTABLE "${wrapper}")
    endif()
  endforeach()
endfunction()
