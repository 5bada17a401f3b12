# Helpers shared by the folders.

# wem_sources(file...): adds the listed files of the calling folder to the library.
function(wem_sources)
  set(files)
  foreach(f IN LISTS ARGN)
    list(APPEND files ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  target_sources(wemlib PRIVATE ${files})
endfunction()
